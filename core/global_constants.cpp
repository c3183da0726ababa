/*
 * Holds the interface language code in a locked process-wide value and checks stored setting words
 * against their allowed lists.
 */
#include "core/global_constants.h"

namespace velqa {

namespace {

ProcessValue<QString>& language_code()
{
    static ProcessValue<QString> code(QStringLiteral("ja"));
    return code;
}

} // namespace

QString normalized_choice(const QString& stored, const QStringList& choices, const QString& fallback)
{
    // The entries of choices must be lower case themselves, or they never match.
    const QString lowered = stored.toLower();
    return choices.contains(lowered) ? lowered : fallback;
}

QString current_language_code()
{
    return language_code().get();
}

void set_current_language_code(const QString& code)
{
    language_code().set(code);
}

} // namespace velqa
