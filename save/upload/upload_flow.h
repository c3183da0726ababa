#pragma once
// The upload of a finished capture to the default target: the object named by the capture's
// file-name rule, an "Uploading..." toast, the encoding and the signed PUT on the background
// task "CloudUpload", and on the GUI thread the link on the clipboard or the failure in the
// toast and a message box. The target dialog's test upload goes the same way, quietly.
// Threads: start on the GUI thread; the completion runs there too (queued to the application),
// except when the task cannot start, when it runs at once on the calling thread.

#include "save/upload/s3_client.h"
#include "save/upload/upload_target.h"

#include <QImage>
#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace velqa {
class ToolSettingsManager;
}

namespace velqa::upload {

enum class Source { Editor = 0, Pin = 1 };

struct Report {
    UploadStatus status = UploadStatus::NetworkError;
    int http_status = 0;
    QString error_code;
    QString link;    // the clipboard text after an upload, the plain address after a test upload
    QString message; // translated
};

using ReportCallback = std::function<void(const Report&)>;

// The background work's outcome.
struct Finished {
    UploadStatus status = UploadStatus::NetworkError;
    int http_status = 0;
    QString error_code;
    QString url;
    QString address; // the server it went to, named when it could not be reached
};

inline constexpr const char* kTestObjectName = "velqa-test";

std::optional<Target> default_target(const ToolSettingsManager& settings);
// Stores the list through the settings' credential protection; false (nothing stored) when the
// secrets cannot be protected.
bool store_targets(ToolSettingsManager& settings, const QList<Target>& targets);
void toast_no_target();
// False (nothing shown, callback dropped) without a default target or with a null image.
bool start_upload(const QImage& image, const ToolSettingsManager& settings, Source source, ReportCallback callback);
// A 1 × 1 white PNG to the target; the report only (no toast, clipboard or log). A completion
// whose context is gone by then is dropped.
void upload_test_image(const Target& target, QObject* context, ReportCallback callback);
void log_upload_outcome(const Finished& finished);

} // namespace velqa::upload
