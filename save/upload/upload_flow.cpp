/*
 * Carries an upload from the GUI thread to a background task and back. start_upload gathers
 * target, names and options from the settings, shows a toast and gives run_background the work,
 * send_image. Its result is posted back as a Finished value to finish_upload, which logs it,
 * updates the toast and either copies the link or reports the failure. upload_test_image takes the
 * same route with a single pixel, but leaves toast, clipboard and log alone and only calls its
 * callback. Widgets are touched outside the work function, never in it.
 */
#include "save/upload/upload_flow.h"

#include "core/background_tasks.h"
#include "core/logger.h"
#include "save/file_naming.h"
#include "settings/setting_keys.h"
#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"
#include "ui/kit/standard_dialog.h"
#include "ui/kit/toast.h"

#include <QClipboard>
#include <QDateTime>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace velqa::upload {

namespace {

const char* const kUploadFlowContext = "CloudUpload";
const QString kUploadTag = QStringLiteral("Upload");

using Work = std::function<Finished()>;
using Completion = std::function<void(const Finished&)>;

// The work on the task "CloudUpload", its result brought back to the GUI thread; a context that
// is gone by then drops it.
void run_background(QObject* context, Work work, Completion completion)
{
    // A null guard alone could mean either that no context was given or that it has been deleted.
    // This flag tells them apart: without a context the completion runs in any case.
    const bool has_context = context != nullptr;
    QPointer<QObject> guard(context);
    try {
        run_background_task(
            [work = std::move(work), completion, guard, has_context] {
                Finished finished;
                // An exception becomes a default Finished, so the completion still runs and the
                // caller is not left waiting for a result.
                try {
                    finished = work();
                } catch (const std::exception&) {
                    finished = Finished{};
                }
                post_to_application([completion, guard, has_context, finished] {
                    // Checked in the posted function, on the thread that runs the completion, and
                    // not in the task: the context could be deleted between a check there and this
                    // call.
                    if (has_context && !guard)
                        return;
                    completion(finished);
                });
            },
            QStringLiteral("CloudUpload"));
    } catch (const std::runtime_error&) {
        // No task was started, so the completion runs directly on the caller's thread, before
        // run_background returns. This is why it was copied into the task and not moved, as the
        // work was.
        completion(Finished{});
    }
}

Finished send_image(const Target& target, const QImage& image, const ImageOptions& options, const QString& base_name,
                    const QString& suffix, const QDateTime& time)
{
    Finished finished;
    // Set before anything can fail, so that every outcome returned from here can name the server.
    finished.address = endpoint_address(target);
    const EncodedImage encoded = encode_for_upload(image, options);
    if (encoded.bytes.isEmpty()) {
        finished.status = UploadStatus::EncodeFailed;
        return finished;
    }
    // The extension comes from the encoded result, since encoding may have switched to PNG. Suffix
    // and time were fixed when the upload was requested, so a slow encoder does not alter the key.
    const QString key = object_key(target.path_prefix, base_name, suffix, encoded.extension, time);
    const PutResult put = put_object(target, key, encoded.bytes, encoded.content_type, kUploadTimeoutSeconds);
    finished.status = put.status;
    finished.http_status = put.http_status;
    finished.error_code = put.error_code;
    if (put.status == UploadStatus::Ok)
        finished.url = object_url(target, key);
    return finished;
}

QString message_of(const Finished& finished)
{
    return failure_message(finished.status, finished.http_status, finished.error_code, finished.address);
}

// Must run on the GUI thread. The toast may be gone by now, so the log, the clipboard and the
// callback do not depend on it. A callback replaces the failure dialog, not the toast.
void finish_upload(const Finished& finished, const QPointer<Toast>& toast, LinkFormat link_format,
                   const ReportCallback& callback)
{
    log_upload_outcome(finished);
    Report report{finished.status, finished.http_status, finished.error_code, {}, {}};
    if (finished.status != UploadStatus::Ok) {
        report.message = message_of(finished);
        // The toast says only what happened; the hint on what to check is in report.message, for
        // the dialog or the callback.
        if (toast)
            toast->show_text(
                failure_text(finished.status, finished.http_status, finished.error_code, finished.address));
        if (!callback) {
            // The reason and what to check stay on lines of their own, selectable like one field.
            StandardDialog* box =
                StandardDialog::showNonModal(nullptr, tr("Upload", kUploadFlowContext), report.message, false);
            box->text_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        }
    } else {
        // The report carries the link formatted just as it is copied, whereas a test upload
        // reports the bare URL.
        report.link = link_text(finished.url, link_format);
        report.message = tr("Uploaded, link copied", kUploadFlowContext);
        QGuiApplication::clipboard()->setText(report.link);
        if (toast)
            toast->show_text(report.message);
    }
    if (callback)
        callback(report);
}

} // namespace

// The stored text is parsed anew at each call, so a changed setting applies to the next upload;
// one under way keeps its own copy of the target.
std::optional<Target> default_target(const ToolSettingsManager& settings)
{
    return find_target(parse_targets(settings.upload_targets()), settings.upload_default_target());
}

// The whole list is replaced. The choice of the default target is a separate setting and is not
// touched here.
bool store_targets(ToolSettingsManager& settings, const QList<Target>& targets)
{
    return settings.store_value(settings_storage_path(QStringLiteral("upload_targets")), targets_to_json(targets));
}

void toast_no_target()
{
    show_toast(tr("Add an upload target in Settings first", kUploadFlowContext));
}

// False means that nothing was started: no toast appears and the callback is not called. The
// settings are read only before the task starts and are not captured, so they need not outlive
// this call.
bool start_upload(const QImage& image, const ToolSettingsManager& settings, Source source, ReportCallback callback)
{
    const std::optional<Target> target = default_target(settings);
    if (!target || image.isNull())
        return false;
    const QString base_name = capture_file_name(settings, source == Source::Pin ? Pinned : Screenshot, {});
    const ImageOptions options = image_options_from_settings(settings);
    const LinkFormat link_format = parse_link_format(settings.upload_link_format());
    const QString suffix = random_suffix();
    const QDateTime time = QDateTime::currentDateTime();
    const QPointer<Toast> toast = new Toast(tr("Uploading...", kUploadFlowContext));
    // A server that takes its time leaves the toast counting the wait, up to the upload's
    // time-out, rather than a note that looks the same at the first second and the sixtieth.
    // Counted from the upload's start and rounded, so that a tick a little early or late under
    // load neither repeats a second nor skips one.
    auto* waiting = new QTimer(toast);
    waiting->setTimerType(Qt::PreciseTimer);
    QElapsedTimer clock;
    clock.start();
    // The timer is the toast's child and the toast is also the connection's context, so deleting
    // the toast ends both and the lambda never runs with dangling pointers.
    QObject::connect(waiting, &QTimer::timeout, toast, [toast, waiting, clock] {
        // A tick that came after the fade was scheduled would write the count over the toast's
        // last text.
        if (toast->fade_scheduled()) {
            waiting->stop();
            return;
        }
        // Ticks at 2960 ms and at 3040 ms both give 3. The lower bound keeps a very early tick
        // from showing 0.
        const qint64 seconds = std::max<qint64>(1, (clock.elapsed() + 500) / 1000);
        toast->set_text(tr("Uploading... %1 s", kUploadFlowContext).arg(seconds));
    });
    waiting->start(1000);
    // No context is passed, so closing the toast or a window does not keep the result from being
    // logged and the link from being copied.
    run_background(
        nullptr,
        [target = *target, image, options, base_name, suffix, time] {
            return send_image(target, image, options, base_name, suffix, time);
        },
        [toast, link_format, callback = std::move(callback)](const Finished& finished) {
            finish_upload(finished, toast, link_format, callback);
        });
    return true;
}

// The target comes from the caller, so it can be tried before it is stored. If context is deleted
// before the result arrives, the callback is dropped.
void upload_test_image(const Target& target, QObject* context, ReportCallback callback)
{
    const QString suffix = random_suffix();
    const QDateTime time = QDateTime::currentDateTime();
    run_background(
        context,
        [target, suffix, time] {
            QImage pixel(1, 1, QImage::Format_RGB32);
            // A new QImage has uninitialised pixels, so it is filled before encoding.
            pixel.fill(Qt::white);
            const ImageOptions options{QStringLiteral("PNG"), -1, 1};
            return send_image(target, pixel, options, QString::fromLatin1(kTestObjectName), suffix, time);
        },
        [callback = std::move(callback)](const Finished& finished) {
            if (!callback)
                return;
            Report report{finished.status, finished.http_status, finished.error_code, finished.url, {}};
            report.message = finished.status == UploadStatus::Ok ? tr("Test upload succeeded", kUploadFlowContext)
                                                                 : message_of(finished);
            callback(report);
        });
}

// Only the status number, the HTTP code and the error code are logged, not the address or the URL.
// A refused key might read kind=1 status=403 code=AccessDenied; kind is the enum's number, so
// renumbering it would change what older log lines mean.
void log_upload_outcome(const Finished& finished)
{
    if (finished.status == UploadStatus::Ok) {
        log_info({"云上传: 已上传"}, kUploadTag);
        return;
    }
    log_warning({"云上传: 失败 kind={kind} status={status} code={code}",
                 {{"kind", int(finished.status)}, {"status", finished.http_status}, {"code", finished.error_code}}},
                kUploadTag);
}

} // namespace velqa::upload
