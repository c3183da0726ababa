/*
 * Turns an error event of the update helper into a text for the user. error_message() takes the
 * code and the message from the event's JSON and logs both as a warning. It returns only the text
 * that model_download_error_text() picks for the code, so the helper's own message goes to the log
 * and not into the returned text.
 */
#include "ocr/download/model_updater_process.h"

#include "core/logger.h"
#include "ui/i18n.h"
#include "update/updater_protocol.h"

#include <QStringList>

namespace velqa {

namespace {

const char* const CONTEXT = "ModelUpdaterProcess";

struct FailureText {
    QStringList codes;
    const char* model_text;
    const char* runtime_text;
};

// The one table of failure texts; a code found in none falls through to the generic text.
const FailureText FAILURE_TEXTS[] = {
    {{"network", "source"},
     "Could not download the model. Check your network connection and try again.",
     "Could not download ONNX Runtime. Check your network connection and try again."},
    {{"hash", "size"},
     "The downloaded model file is damaged. Try again.",
     "The downloaded ONNX Runtime file is damaged. Try again."},
    {{"permission"}, "No permission to write to the models folder.", "No permission to write to the models folder."},
    {{"cancelled", "timeout"}, "The download was cancelled.", "The download was cancelled."},
};

} // namespace

QString model_download_error_text(const QString& code, bool is_runtime)
{
    for (const FailureText& row : FAILURE_TEXTS) {
        // The first row that lists the code wins: "size" with is_runtime false gives the text
        // about the damaged model file.
        if (row.codes.contains(code))
            return tr(is_runtime ? row.runtime_text : row.model_text, CONTEXT);
    }
    const char* generic = is_runtime ? "The ONNX Runtime download stopped with an error (%1)."
                                     : "The model download stopped with an error (%1).";
    // The number is filled in after the lookup, so the translation is found by the unchanged
    // template. An unlisted code stays visible in the text, and an empty one shows as "unknown".
    return tr(generic, CONTEXT).arg(code.isEmpty() ? QStringLiteral("unknown") : code);
}

QString ModelUpdaterProcess::error_message(const QJsonObject& data)
{
    // A missing or non-string field reads as an empty string, so an incomplete event is still
    // logged and gets the generic text.
    const QString code = data.value(QStringLiteral("code")).toString();
    const QString message =
        render_log_message(updater_message_for_log(data.value(QStringLiteral("message")).toString()));
    log_warning({"模型下载报错 {code}: {message}", {{"code", code}, {"message", message}}}, QStringLiteral("OCR"));
    return model_download_error_text(code, is_runtime);
}

} // namespace velqa
