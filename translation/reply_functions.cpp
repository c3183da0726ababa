#include "translation/reply_functions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace velqa {

std::optional<QJsonValue> parse_json_reply(const QByteArray& body)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError) {
        return std::nullopt;
    }
    if (document.isArray()) {
        return QJsonValue(document.array());
    }
    if (document.isObject()) {
        return QJsonValue(document.object());
    }
    return std::nullopt;
}

QString json_value_text(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("True") : QString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        if (number == 0) {
            return {};
        }
        if (std::isfinite(number) && std::fabs(number) < 9.2e18 &&
            number == static_cast<double>(static_cast<qint64>(number))) {
            return QString::number(static_cast<qint64>(number));
        }
        return QString::number(number, 'g', 6);
    }
    default:
        return {};
    }
}

bool json_value_truthy(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double:
        return value.toDouble() != 0;
    case QJsonValue::String:
        return !value.toString().isEmpty();
    case QJsonValue::Array:
        return !value.toArray().isEmpty();
    case QJsonValue::Object:
        return !value.toObject().isEmpty();
    default:
        return false;
    }
}

QString first_json_text(std::initializer_list<QJsonValue> values, const QString& fallback)
{
    for (const QJsonValue& value : values) {
        if (value.isNull() || value.isUndefined()) {
            continue;
        }
        if (json_value_truthy(value)) {
            return json_value_text(value);
        }
    }
    return fallback;
}

BatchTranslationResult to_batch_failure(const TranslationResult& result)
{
    return BatchTranslationResult::failure(result.error_kind.value_or(TranslationErrorKind::Other), result.error);
}

} // namespace velqa
