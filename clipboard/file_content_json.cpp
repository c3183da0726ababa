#include "clipboard/file_content_json.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace velqa::clipboard {

namespace {

// The two-character escapes JSON has; every other control code is written as \u00XX.
QString short_escape(QChar c)
{
    switch (c.unicode()) {
    case 0x08:
        return QStringLiteral("\\b");
    case 0x09:
        return QStringLiteral("\\t");
    case 0x0A:
        return QStringLiteral("\\n");
    case 0x0C:
        return QStringLiteral("\\f");
    case 0x0D:
        return QStringLiteral("\\r");
    case u'"':
        return QStringLiteral("\\\"");
    case u'\\':
        return QStringLiteral("\\\\");
    default:
        return {};
    }
}

// The JSON tokens QJsonDocument would refuse but a bare path must not be mistaken for.
bool is_non_finite_word(const QString& text)
{
    return text == u"NaN" || text == u"Infinity" || text == u"-Infinity";
}

QString path_of_files_member(const QJsonValue& files)
{
    if (files.isArray()) {
        const QJsonArray list = files.toArray();
        return list.isEmpty() ? QString() : normalize_file_path(list.first().toString());
    }
    // Nothing the program writes has a single string here; read it as the one path it names.
    if (files.isString()) {
        return normalize_file_path(files.toString());
    }
    return {};
}

} // namespace

QString normalize_file_path(const QString& text)
{
    return QDir::toNativeSeparators(QDir::cleanPath(text.trimmed()));
}

QString json_quote(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (const QChar c : text) {
        if (const QString escape = short_escape(c); !escape.isEmpty()) {
            out += escape;
        } else if (c.unicode() < 0x20) {
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    out += u'"';
    return out;
}

QString file_content_json(const QString& path)
{
    return QStringLiteral("{\"files\": [") + json_quote(normalize_file_path(path)) + QStringLiteral("]}");
}

QString first_file_path(const std::optional<QString>& content)
{
    if (!content) {
        return {};
    }
    const QString trimmed = content->trimmed();
    if (trimmed.isEmpty() || is_non_finite_word(trimmed)) {
        return {};
    }
    // The brackets let a bare value (a string, a number) parse as well as an object.
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson((u'[' + trimmed + u']').toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1) {
        return normalize_file_path(trimmed);
    }
    const QJsonValue only = doc.array().first();
    if (!only.isObject()) {
        return {};
    }
    return path_of_files_member(only.toObject().value(QStringLiteral("files")));
}

} // namespace velqa::clipboard
