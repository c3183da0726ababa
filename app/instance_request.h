#pragma once
// The start request of the application role: what a start with capture, pin or pin-clipboard
// options asks for, and its compact JSON form on the single-instance channel.

#include <QByteArray>
#include <QJsonValue>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <variant>

namespace velqa {

class RequestOutcome;

enum class CaptureArea : qint32 { select = 0, full = 1, region = 2 };

struct CaptureRequest {
    QString action; // empty (the default action) or one of capture_actions()
    CaptureArea area = CaptureArea::select;
    QRect region;     // null unless area is region
    int delay = 0;    // seconds, 0 to 60
    QString save_dir; // absolute, native separators; never serialised
};

struct PinClipboardRequest {};

struct InstanceRequest {
    // Kind numbers are the alternative's index: 0 files, 1 capture, 2 pin clipboard.
    using Payload = std::variant<QStringList, CaptureRequest, PinClipboardRequest>;
    QString id;
    Payload payload;
    // The sender waits for the outcome of the job ("await": true on the wire); a receiver that
    // can keep it waiting holds outcome, never serialised, while the job runs.
    bool awaits_outcome = false;
    std::shared_ptr<RequestOutcome> outcome{};

    int kind() const { return static_cast<int>(payload.index()); }
};

inline constexpr qsizetype MAX_REQUEST_ID_LENGTH = 64;
inline constexpr qsizetype MAX_REQUEST_FILES = 4096;
inline constexpr int MAX_CAPTURE_DELAY = 60;

// The ten action names, in their fixed order (built once).
const QStringList& capture_actions();

// Whether a one-shot run of this request hands its image over and ends without any window that
// could read text: a copy or a save of a given area (the whole screen or a region).
bool ends_without_reading_text(const InstanceRequest& request);

// A new random UUID: 36 lower-case characters with hyphens, no braces.
QString new_uuid_string();

// Windows forms (drive-absolute, UNC, "\\?\"), and on this platform also POSIX absolute paths.
bool is_valid_pin_path(const QString& path);
// The Windows rule alone, kept apart so that it is the same everywhere.
bool is_valid_windows_pin_path(const QString& path);

// The rectangle at (x, y) with that size, or nothing when an edge does not fit 32 bits.
std::optional<QRect> rect_from_origin_size(qint64 x, qint64 y, qint64 width, qint64 height);

QByteArray instance_request_to_json(const InstanceRequest& request);
std::optional<InstanceRequest> instance_request_from_json(const QByteArray& bytes);

// The readers behind instance_request_from_json.
bool is_integral_json(const QJsonValue& value);
std::optional<QStringList> read_files_json(const QJsonValue& value);
std::optional<CaptureRequest> read_capture_json(const QJsonValue& value);

} // namespace velqa
