/*
 * Converts texts between Qt and the engine library's C interface, and takes over the release of
 * the JSON texts the library returns.
 */
#include "ocr/engine_text.h"

#include "engine_common.h"

#include <QDir>

#include <cstring>

namespace velqa {

QByteArray native_path_utf8(const QString& path)
{
    return QDir::toNativeSeparators(path).toUtf8();
}

QJsonDocument take_engine_json(char* text)
{
    if (!text)
        return {};
    // QByteArray copies the text, so it can be freed right after. Text that is not valid JSON
    // gives a null document.
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text));
    engine_string_free(text);
    return document;
}

QString error_text(const char* buffer, std::size_t length)
{
    // The length bounds the search, so a buffer filled without a NUL is not read past its end.
    return QString::fromUtf8(buffer, qsizetype(strnlen(buffer, length)));
}

} // namespace velqa
