/*
 * Keeps enumerated settings on their option lists, and holds two small text rules for save paths
 * and clipboard pick keys.
 */
#include "settings/enumerated_settings.h"

#include <QHash>

namespace velqa {

QString normalize_option_for_write(const QString& requested, const QVariant& fallback, const QStringList& options)
{
    // No trimming: " hdr" is not "hdr", so a hand-edited blank is not silently accepted.
    const QString lowered = requested.toLower();
    // Only the request is lower-cased, so options has to be in lower case: "HDR" matches "hdr",
    // but an entry "PNG" could never match. The fallback is returned without a check against the
    // list.
    return options.contains(lowered) ? lowered : fallback.toString();
}

QString normalize_option_value(const QVariant& stored, const QVariant& fallback, const QStringList& options)
{
    return normalize_option_for_write(stored.toString(), fallback, options);
}

bool is_absolute_save_path(const QString& path)
{
    const auto is_separator = [](QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); };
    if (path.isEmpty())
        return false;
    if (is_separator(path.front()))
        return true;
    // The third character matters: "C:/shots" is absolute, while "C:" and "C:shots" are not.
    return path.size() >= 3 && path[1] == QLatin1Char(':') && is_separator(path[2]);
}

QString clipboard_pick_key_alphabet(const QString& mode)
{
    static const QHash<QString, QString> alphabets = {
        {QStringLiteral("both"), QStringLiteral("123456789abcdefghijklmnopqrstuvwxyz")},
        {QStringLiteral("letters"), QStringLiteral("abcdefghijklmnopqrstuvwxyz")},
        {QStringLiteral("digits"), QStringLiteral("123456789")},
    };
    // Zero is in none of the alphabets, so digit picks start at 1.
    return alphabets.value(mode, alphabets.value(QStringLiteral("both")));
}

} // namespace velqa
