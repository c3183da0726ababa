#include "app/core/global_constants.h"

#include <QMutex>
#include <QMutexLocker>

namespace velqa {

namespace {

struct LanguageCode {
    QMutex mutex;
    QString code = QStringLiteral("ja");
};

LanguageCode& language_code()
{
    static LanguageCode instance;
    return instance;
}

}  // namespace

QString normalized_choice(const QString& stored, const QStringList& choices, const QString& fallback)
{
    const QString lowered = stored.toLower();
    return choices.contains(lowered) ? lowered : fallback;
}

QString current_language_code()
{
    LanguageCode& state = language_code();
    QMutexLocker lock(&state.mutex);
    return state.code;
}

void set_current_language_code(const QString& code)
{
    LanguageCode& state = language_code();
    QMutexLocker lock(&state.mutex);
    state.code = code;
}

}  // namespace velqa
