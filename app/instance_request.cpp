#include "app/instance_request.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <climits>
#include <cmath>

namespace velqa {

namespace {

constexpr qsizetype MIN_PIN_PATH_LENGTH = 3;
constexpr qsizetype MAX_PIN_PATH_LENGTH = 32767;

bool has_forbidden_pin_character(const QString& path)
{
    for (const QChar c : path) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == u'"')
            return true;
    }
    return false;
}

bool is_drive_absolute(const QString& path)
{
    const QChar letter = path.at(0);
    const bool ascii_letter = (letter >= u'a' && letter <= u'z') || (letter >= u'A' && letter <= u'Z');
    return ascii_letter && path.at(1) == u':' && (path.at(2) == u'\\' || path.at(2) == u'/');
}

bool is_unc_or_device(const QString& path)
{
    return path.startsWith(QLatin1String("\\\\")) && path.at(2) != u'\\';
}

bool has_pin_path_shape(const QString& path)
{
    return path.size() >= MIN_PIN_PATH_LENGTH && path.size() <= MAX_PIN_PATH_LENGTH &&
           !has_forbidden_pin_character(path);
}

QJsonValue capture_to_json(const CaptureRequest& capture)
{
    QJsonObject object;
    if (!capture.action.isEmpty())
        object.insert("action", capture.action);
    if (capture.area == CaptureArea::full)
        object.insert("area", "full");
    if (capture.area == CaptureArea::region) {
        object.insert("area", "region");
        const QRect& r = capture.region;
        // Width and height from the edges in 64 bits: a full-range rectangle stays exact.
        const qint64 width = qint64(r.right()) - r.left() + 1;
        const qint64 height = qint64(r.bottom()) - r.top() + 1;
        object.insert("region", QJsonArray{r.left(), r.top(), width, height});
    }
    if (capture.delay != 0)
        object.insert("delay", capture.delay);
    if (object.isEmpty())
        return true;
    return object;
}

std::optional<CaptureArea> read_area(const QJsonValue& value)
{
    if (!value.isString())
        return CaptureArea::select;
    const QString area = value.toString();
    if (area == QLatin1String("full"))
        return CaptureArea::full;
    if (area == QLatin1String("region"))
        return CaptureArea::region;
    if (area == QLatin1String("select"))
        return CaptureArea::select;
    return std::nullopt;
}

std::optional<InstanceRequest::Payload> read_request_payload(const QJsonObject& object)
{
    const bool has_files = object.contains("files");
    const bool has_capture = object.contains("capture");
    const bool has_clipboard = object.contains("pin_clipboard");
    if (int(has_files) + int(has_capture) + int(has_clipboard) != 1)
        return std::nullopt;
    if (has_files) {
        if (auto files = read_files_json(object.value("files")))
            return InstanceRequest::Payload(std::move(*files));
        return std::nullopt;
    }
    if (has_clipboard) {
        const QJsonValue value = object.value("pin_clipboard");
        if (value.isBool() && value.toBool())
            return InstanceRequest::Payload(PinClipboardRequest{});
        return std::nullopt;
    }
    if (auto capture = read_capture_json(object.value("capture")))
        return InstanceRequest::Payload(std::move(*capture));
    return std::nullopt;
}

} // namespace

const QStringList& capture_actions()
{
    static const QStringList actions{"copy",      "pin",       "copy_pin",        "quick_save", "ocr",
                                     "translate", "scan_code", "long_screenshot", "record",     "edit"};
    return actions;
}

bool ends_without_reading_text(const InstanceRequest& request)
{
    const auto* capture = std::get_if<CaptureRequest>(&request.payload);
    if (!capture || capture->area == CaptureArea::select)
        return false;
    // With an area given, no action is a copy.
    return capture->action.isEmpty() || capture->action == QLatin1String("copy") ||
           capture->action == QLatin1String("quick_save");
}

QString new_uuid_string()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

bool is_valid_windows_pin_path(const QString& path)
{
    return has_pin_path_shape(path) && (is_drive_absolute(path) || is_unc_or_device(path));
}

bool is_valid_pin_path(const QString& path)
{
    if (is_valid_windows_pin_path(path))
        return true;
#ifndef Q_OS_WIN
    return has_pin_path_shape(path) && path.startsWith(u'/');
#else
    return false;
#endif
}

std::optional<QRect> rect_from_origin_size(qint64 x, qint64 y, qint64 width, qint64 height)
{
    if (x < INT_MIN || x > INT_MAX || y < INT_MIN || y > INT_MAX || width < 1 || height < 1)
        return std::nullopt;
    const qint64 right = x + width - 1;
    const qint64 bottom = y + height - 1;
    if (right > INT_MAX || bottom > INT_MAX)
        return std::nullopt;
    return QRect(QPoint(int(x), int(y)), QPoint(int(right), int(bottom)));
}

QByteArray instance_request_to_json(const InstanceRequest& request)
{
    QJsonObject object;
    object.insert("id", request.id);
    if (request.awaits_outcome)
        object.insert("await", true);
    if (const auto* files = std::get_if<QStringList>(&request.payload))
        object.insert("files", QJsonArray::fromStringList(*files));
    else if (const auto* capture = std::get_if<CaptureRequest>(&request.payload))
        object.insert("capture", capture_to_json(*capture));
    else
        object.insert("pin_clipboard", true);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<InstanceRequest> instance_request_from_json(const QByteArray& bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue id = object.value("id");
    if (!id.isString() || id.toString().isEmpty() || id.toString().size() > MAX_REQUEST_ID_LENGTH)
        return std::nullopt;
    auto payload = read_request_payload(object);
    if (!payload)
        return std::nullopt;
    InstanceRequest request{id.toString(), std::move(*payload)};
    request.awaits_outcome = object.value("await") == QJsonValue(true);
    return request;
}

bool is_integral_json(const QJsonValue& value)
{
    if (!value.isDouble())
        return false;
    const double d = value.toDouble();
    return d >= double(INT_MIN) && d <= double(INT_MAX) && std::trunc(d) == d;
}

std::optional<QStringList> read_files_json(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    if (array.isEmpty() || array.size() > MAX_REQUEST_FILES)
        return std::nullopt;
    QStringList files;
    files.reserve(array.size());
    for (const QJsonValue& element : array) {
        if (!element.isString() || !is_valid_pin_path(element.toString()))
            return std::nullopt;
        files.append(element.toString());
    }
    return files;
}

std::optional<CaptureRequest> read_capture_json(const QJsonValue& value)
{
    CaptureRequest capture;
    if (value.isBool() && value.toBool())
        return capture;
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();

    if (object.contains("action")) {
        const QJsonValue action = object.value("action");
        if (!action.isString())
            return std::nullopt;
        if (!action.toString().isEmpty() && !capture_actions().contains(action.toString()))
            return std::nullopt;
        capture.action = action.toString();
    }

    const auto area = read_area(object.value("area"));
    if (!area)
        return std::nullopt;
    capture.area = *area;

    const bool has_region = object.contains("region");
    if (has_region != (capture.area == CaptureArea::region))
        return std::nullopt;
    if (has_region) {
        const QJsonArray parts = object.value("region").toArray();
        if (!object.value("region").isArray() || parts.size() != 4)
            return std::nullopt;
        for (const QJsonValue& part : parts) {
            if (!is_integral_json(part))
                return std::nullopt;
        }
        const auto rect = rect_from_origin_size(parts[0].toInteger(), parts[1].toInteger(), parts[2].toInteger(),
                                                parts[3].toInteger());
        if (!rect)
            return std::nullopt;
        capture.region = *rect;
    }

    if (object.contains("delay")) {
        const QJsonValue delay = object.value("delay");
        if (!is_integral_json(delay) || delay.toInt() < 0 || delay.toInt() > MAX_CAPTURE_DELAY)
            return std::nullopt;
        capture.delay = delay.toInt();
    }
    return capture;
}

} // namespace velqa
