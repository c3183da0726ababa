/*
 * Converts texts between Qt and the engine's C interface and logs failed calls; the run template
 * passes its error buffer through error_text to log_failure.
 */
#include "clipboard/store_call.h"

#include "clipboard/clipboard_manager.h"
#include "core/logger.h"
#include "engine_common.h"

#include <QJsonDocument>

#include <cstring>

namespace velqa::clipboard::store_call {

QString error_text(const char* buffer, std::size_t size)
{
    // The search stops at size, so a full buffer without a NUL is not read past its end.
    const void* end = std::memchr(buffer, '\0', size);
    const std::size_t length = end ? static_cast<std::size_t>(static_cast<const char*>(end) - buffer) : size;
    return QString::fromUtf8(buffer, static_cast<qsizetype>(length));
}

// A null QString inside the optional still counts as present and yields an empty text, not a null
// pointer.
Utf8Argument::Utf8Argument(const std::optional<QString>& text) : present_(text.has_value())
{
    if (text)
        bytes_ = text->toUtf8();
}

std::optional<QByteArray> take_text(char* text)
{
    if (!text)
        return std::nullopt;
    // The copy must come before the free, after which text may no longer be read.
    QByteArray copy(text);
    engine_string_free(text);
    return copy;
}

QJsonArray json_array(const std::optional<QByteArray>& text)
{
    if (!text)
        return {};
    return QJsonDocument::fromJson(*text).array();
}

void log_failure(const char* failure_text, std::int32_t status, const QString& error)
{
    log_error(LogMessage(failure_text, {{QStringLiteral("e"), store_log_reason(status, error)}}),
              QStringLiteral("Clipboard"));
}

} // namespace velqa::clipboard::store_call
