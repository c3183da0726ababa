/*
 * Cuts the worker's output into lines and turns each line into an event. EventLineBuffer keeps an
 * unfinished line between calls, parse_event_line checks the common envelope, and the two
 * remaining functions read single fields from an event's data.
 */
#include "video/event_reader.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace velqa::video {

EventLineBuffer::Lines EventLineBuffer::append(const QByteArray& bytes)
{
    Lines result;
    pending_ += bytes;
    for (qsizetype end = pending_.indexOf('\n'); end >= 0; end = pending_.indexOf('\n')) {
        // The length excludes the line feed but includes carriage returns: 16384 bytes pass, 16385
        // do not. Lines cut earlier in this call are still returned.
        if (end > kLongestEventBytes) {
            pending_.clear();
            result.oversized = true;
            return result;
        }
        QByteArray line = pending_.left(end);
        pending_.remove(0, end + 1);
        while (line.endsWith('\r'))
            line.chop(1);
        result.lines.push_back(std::move(line));
    }
    // Bounds a line whose end has not come yet, so output without line feeds cannot grow the
    // buffer without limit.
    if (pending_.size() > kLongestEventBytes) {
        pending_.clear();
        result.oversized = true;
    }
    return result;
}

std::optional<WorkerEvent> parse_event_line(const QByteArray& line)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue protocol = object.value("protocol");
    // The string "1" and the value true are refused, since neither is a JSON number.
    if (!protocol.isDouble() || protocol.toDouble() != 1.0)
        return std::nullopt;
    const QJsonValue data = object.value("data");
    // A null "data" is refused; a missing one becomes an empty object below.
    if (!data.isUndefined() && !data.isObject())
        return std::nullopt;
    const QJsonValue name = object.value("event");
    if (name.isUndefined())
        return std::nullopt;
    // A name that is no string names no known event and is rejected with the unknown ones.
    return WorkerEvent{name.isString() ? name.toString() : QStringLiteral("\n"), data.toObject()};
}

std::optional<double> elapsed_ms(const QJsonObject& data)
{
    const QJsonValue value = data.value("elapsed_ms");
    if (!value.isDouble() || !std::isfinite(value.toDouble()) || value.toDouble() < 0.0)
        return std::nullopt;
    return value.toDouble();
}

QString json_value_text(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Below 10^15 a double holds every whole number exactly and fits qint64. So 30.0 gives
        // "30" and 2.5 gives "2.5", while 1e15 itself gives "1e+15".
        if (std::trunc(number) == number && std::fabs(number) < 1e15)
            return QString::number(static_cast<qint64>(number));
        return QString::number(number, 'g', 6);
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("None");
}

} // namespace velqa::video
