#pragma once
// The JSON reading and hashing functions the web providers share, so that the same JSON value
// reads the same way in every provider's messages.
// Threads: pure functions; any thread.

#include "http/sigv4.h"
#include "translation/translation_provider.h"

#include <QJsonValue>

#include <initializer_list>
#include <optional>

namespace velqa {

std::optional<QJsonValue> parse_json_reply(const QByteArray& body);
QString json_value_text(const QJsonValue& value);
bool json_value_truthy(const QJsonValue& value);
QString first_json_text(std::initializer_list<QJsonValue> values, const QString& fallback);
BatchTranslationResult to_batch_failure(const TranslationResult& result);

} // namespace velqa
