#include "save/image_delivery.h"

#include "core/background_tasks.h"
#include "core/job_holds.h"
#include "core/logger.h"
#include "platform/clipboard.h"
#include "platform/integration.h"
#include "save/clipboard_payload.h"
#include "save/file_reservation.h"
#include "save/save_service.h"
#include "settings/tool_settings_manager.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoopLocker>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <algorithm>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <vector>

namespace velqa {

namespace {

using Clock = std::chrono::steady_clock;

struct ClipboardQueue {
    std::mutex mutex;
    std::condition_variable idle_changed;
    std::deque<std::function<void()>> jobs;
    bool worker_running = false;
    bool idle = true;
};

ClipboardQueue& queue()
{
    static ClipboardQueue q;
    return q;
}

// The file a copy names while its delivery is writing it. A copy may name a file only while it is
// being written or once it is there: a save that fails takes the name back off the clipboard.
// GUI thread only, once shared.
struct NamedFile {
    enum class Save { running, written, failed };
    Save save = Save::running;
};

// A write handed from a job's thread to the GUI thread; the job waits until it has run.
struct GuiWrite {
    QList<ClipboardPayload> payloads;
    std::shared_ptr<NamedFile> file;
    bool done = false;
};

struct GuiMailbox {
    std::mutex mutex;
    std::condition_variable written;
    std::deque<std::shared_ptr<GuiWrite>> writes;
};

GuiMailbox& mailbox()
{
    static GuiMailbox box;
    return box;
}

bool on_gui_thread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Either way of writing counts: Qt's clipboard, or the platform's owner of the exact targets.
bool clipboard_owned_here(const QClipboard* clipboard)
{
    return clipboard->ownsClipboard() || platform::integration().clipboard()->owns();
}

// Holds the event loop while this process serves the clipboard and nobody would keep a copy,
// and tells the listener of every copy this process serves.
class ClipboardKeeper : public QObject {
  public:
    static ClipboardKeeper& instance()
    {
        static QPointer<ClipboardKeeper> keeper;
        if (!keeper)
            keeper = new ClipboardKeeper(QCoreApplication::instance());
        return *keeper;
    }

    void published()
    {
        if (platform::integration().clipboard()->manager_running()) {
            lock_.reset();
        } else {
            if (!lock_)
                lock_ = std::make_unique<QEventLoopLocker>();
            // The change notice can come before the ownership is gone: look again until it is.
            watch_.start();
        }
        if (listener_)
            listener_();
    }

    void served_elsewhere()
    {
        watch_.stop();
        lock_.reset();
    }

    // The copy already served is complete now (the file it names is written).
    void completed()
    {
        if (listener_)
            listener_();
    }

    bool holding() const { return lock_ != nullptr; }
    bool listened() const { return bool(listener_); }
    void set_listener(std::function<void()> listener) { listener_ = std::move(listener); }

  private:
    explicit ClipboardKeeper(QObject* parent) : QObject(parent)
    {
        QClipboard* clipboard = QGuiApplication::clipboard();
        watch_.setInterval(250);
        connect(&watch_, &QTimer::timeout, this, [this, clipboard] {
            if (clipboard_owned_here(clipboard))
                return;
            watch_.stop();
            if (lock_)
                log_debug("剪贴板已由其他程序接管", "Clipboard");
            lock_.reset();
        });
        connect(clipboard, &QClipboard::changed, this, [this, clipboard](QClipboard::Mode mode) {
            if (mode == QClipboard::Clipboard && !clipboard_owned_here(clipboard) && lock_) {
                log_debug("剪贴板已由其他程序接管", "Clipboard");
                lock_.reset();
            }
        });
    }

    std::unique_ptr<QEventLoopLocker> lock_;
    QTimer watch_;
    std::function<void()> listener_;
};

// The copy this process published last. Its payloads (the bytes shared with them, not copied) are
// kept while a listener may hand them over (a one-shot start) or while the file they name is
// being written, so that a resident does not hold every large capture it copied. GUI thread.
struct ServedCopy {
    QList<ClipboardPayload> payloads;
    bool through_owner = false;
    QPointer<QMimeData> data;        // what Qt's clipboard was given, when it went that way
    std::shared_ptr<NamedFile> file; // the file the payloads name while it is being written
};

ServedCopy& served_copy()
{
    static ServedCopy copy;
    return copy;
}

// Whether the clipboard still holds that copy, rather than another program's or a later one.
bool still_served(const ServedCopy& copy)
{
    if (copy.through_owner)
        return platform::integration().clipboard()->owns();
    return copy.data && QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard) == copy.data;
}

std::function<void(const QString&, const QString&)>& failed_save_listener()
{
    static std::function<void(const QString&, const QString&)> listener;
    return listener;
}

std::vector<platform::ClipboardTarget> clipboard_targets(const QList<ClipboardPayload>& payloads)
{
    std::vector<platform::ClipboardTarget> targets;
    targets.reserve(static_cast<std::size_t>(payloads.size()));
    for (const ClipboardPayload& payload : payloads) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(payload.data.constData());
        targets.push_back(
            {payload.mime_type.toStdString(), std::vector<std::uint8_t>(bytes, bytes + payload.data.size())});
    }
    return targets;
}

// Under X11 every copy goes through the platform's clipboard owner. It claims the clipboard at the
// server's time and checks that it holds it; Qt's claims at the time of the last event Qt saw,
// which the server refuses once a newer claim came with no input in between (another program's,
// or this process's own last copy), and Qt still answers that it owns the clipboard. The owner
// also offers exactly the given targets, where Qt offers a text/uri-list as text/plain as well, so
// a text field would paste the saved file's path where the user copied a picture, and the history
// would record that path as a text. False when it did not take the clipboard.
bool offer_through_owner(const QList<ClipboardPayload>& payloads)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    return platform::integration().clipboard()->offer(clipboard_targets(payloads), false);
}

// file: the file the payloads name, while its save may still be running; null for none.
void publish(QList<ClipboardPayload> payloads, std::shared_ptr<NamedFile> file)
{
    // A save that ended before its copy got here decides now what the copy names.
    if (file && file->save == NamedFile::Save::failed)
        payloads = without_file_reference(std::move(payloads));
    if (file && file->save != NamedFile::Save::running)
        file.reset();
    ServedCopy served;
    served.through_owner = offer_through_owner(payloads);
    if (!served.through_owner) {
        auto* data = new QMimeData;
        for (const ClipboardPayload& payload : payloads)
            data->setData(payload.mime_type, payload.data);
        QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
        served.data = data;
    }
    if (file || ClipboardKeeper::instance().listened())
        served.payloads = std::move(payloads);
    served.file = std::move(file);
    served_copy() = std::move(served);
    ClipboardKeeper::instance().published();
    log_info("已复制到剪切板 (PNG + DIBV5)", "Clipboard");
}

// On the GUI thread, once the save of a file that a copy names has ended: a copy this process
// still serves is offered again without the file when nothing was written, and is complete
// (ready to be handed over) when it was.
void named_file_saved(const std::shared_ptr<NamedFile>& file, bool written, const QString& path)
{
    file->save = written ? NamedFile::Save::written : NamedFile::Save::failed;
    ServedCopy& served = served_copy();
    // Not published yet (its publishing looks at the outcome), or already replaced.
    if (served.file != file)
        return;
    served.file.reset();
    if (!still_served(served)) {
        served.payloads.clear();
        return;
    }
    if (written) {
        if (!ClipboardKeeper::instance().listened())
            served.payloads.clear();
        ClipboardKeeper::instance().completed();
        return;
    }
    log_warning({"保存失败，剪贴板上的图片不再指向文件 {path}", {{"path", QDir::toNativeSeparators(path)}}},
                "Clipboard");
    publish(without_file_reference(std::exchange(served.payloads, {})), nullptr);
}

// On the GUI thread: publishes every write the jobs handed over.
void drain_gui_writes()
{
    GuiMailbox& box = mailbox();
    for (;;) {
        std::shared_ptr<GuiWrite> write;
        {
            std::lock_guard lock(box.mutex);
            if (box.writes.empty())
                return;
            write = box.writes.front();
            box.writes.pop_front();
        }
        publish(write->payloads, write->file);
        {
            std::lock_guard lock(box.mutex);
            write->done = true;
        }
        box.written.notify_all();
    }
}

// The GUI thread's context for the queued calls of the jobs; made by the first copy there.
QObject* gui_context()
{
    static QPointer<QObject> context;
    if (!context && on_gui_thread())
        context = new QObject(QCoreApplication::instance());
    return context;
}

void publish_from_worker(QList<ClipboardPayload> payloads, std::shared_ptr<NamedFile> file)
{
    QObject* context = gui_context();
    if (!context) {
        log_warning("剪切板: 后台线程无法回退到 Qt 写入", "Clipboard");
        return;
    }
    auto write = std::make_shared<GuiWrite>();
    write->payloads = std::move(payloads);
    write->file = std::move(file);
    GuiMailbox& box = mailbox();
    {
        std::lock_guard lock(box.mutex);
        box.writes.push_back(write);
    }
    QMetaObject::invokeMethod(
        context, [] { drain_gui_writes(); }, Qt::QueuedConnection);
    std::unique_lock lock(box.mutex);
    // The GUI thread answers within one turn of its loop; a loop that stopped for good (the
    // process ends) must not keep this thread forever.
    box.written.wait_for(lock, std::chrono::seconds(10), [&] { return write->done; });
}

void drain_clipboard_queue()
{
    ClipboardQueue& q = queue();
    for (;;) {
        std::function<void()> job;
        {
            std::lock_guard lock(q.mutex);
            if (q.jobs.empty()) {
                q.worker_running = false;
                q.idle = true;
                q.idle_changed.notify_all();
                return;
            }
            job = std::move(q.jobs.front());
            q.jobs.pop_front();
        }
        try {
            if (!job)
                throw std::bad_function_call();
            job();
        } catch (const std::exception& e) {
            log_warning({"图像投递: 后台任务失败 ({exc})", {{"exc", exception_text(e)}}}, "Clipboard");
        }
    }
}

void enqueue_clipboard_job(std::function<void()> job)
{
    ClipboardQueue& q = queue();
    {
        std::lock_guard lock(q.mutex);
        q.jobs.push_back(std::move(job));
        q.idle = false;
        if (q.worker_running)
            return;
        q.worker_running = true;
    }
    try {
        run_background_task(drain_clipboard_queue, QStringLiteral("ClipboardWrite"));
    } catch (const std::runtime_error&) {
        drain_clipboard_queue();
    }
}

} // namespace

void Delivery::finish_part()
{
    std::lock_guard lock(mutex_);
    if (--pending_parts_ <= 0)
        done_.notify_all();
}

int Delivery::pending_parts() const
{
    std::lock_guard lock(mutex_);
    return pending_parts_;
}

bool Delivery::wait(double seconds) const
{
    std::unique_lock lock(mutex_);
    return done_.wait_for(lock, std::chrono::duration<double>(std::max(seconds, 0.0)),
                          [this] { return pending_parts_ <= 0; });
}

namespace {

std::optional<DeliverySave> save_plan(const QImage& image, ToolSettingsManager* settings, const QString& kind,
                                      const QImage& original, const QString& prefix)
{
    if (!settings)
        return std::nullopt;
    const bool pin = kind == QLatin1String("pin");
    if (settings->save_path_override().isEmpty()) {
        if (kind != QLatin1String("capture") && !pin)
            throw std::invalid_argument(kind.toStdString());
        if (!(pin ? settings->screenshot_pin_save_enabled() : settings->screenshot_save_enabled()))
            return std::nullopt;
    }
    DeliverySave plan;
    plan.service = std::make_shared<SaveService>(settings);
    plan.folder = settings->screenshot_save_path();
    if (pin) {
        plan.folder = QDir(plan.folder).filePath(QStringLiteral("pinned"));
        plan.naming_kind = QStringLiteral("pinned");
    } else {
        plan.naming_kind = prefix;
    }
    plan.options = save_options_from_settings(*settings);
    plan.format = format_for_image_size(settings->screenshot_format(), image.width(), image.height(), plan.options);
    if (settings->screenshot_save_original_enabled())
        plan.original = original;
    plan.write_file_reference = settings->clipboard_file_reference_enabled();
    return plan;
}

// hold: taken on the GUI thread; the save keeps a one-shot start alive too, until the file is
// written. An empty reserved path lets the service reserve one. file: what a copy naming the
// reserved path is told of the outcome; null when no copy names it.
void start_save(const std::shared_ptr<Delivery>& delivery, const QImage& image, const DeliverySave& save,
                const QString& reserved_path, std::shared_ptr<JobHold> hold, std::shared_ptr<NamedFile> file = nullptr)
{
    // The outcome reaches the GUI thread before the part counts as finished and before the hold
    // goes: a one-shot start has taken the file's name back off the clipboard, and said that
    // nothing was written, before it ends. path: empty when no name could be reserved.
    const auto finish = [delivery, file](std::shared_ptr<JobHold>& lock, bool written, const QString& path,
                                         const QString& why) {
        const bool posted =
            post_to_application([delivery, file, written, path, why, released = std::move(lock)]() mutable {
                if (file)
                    named_file_saved(file, written, path);
                delivery->finish_part();
                if (!written && failed_save_listener())
                    failed_save_listener()(path, why);
                released.reset();
            });
        if (!posted)
            delivery->finish_part();
    };
    try {
        run_background_task(
            [image, save, reserved_path, hold, finish]() mutable {
                const auto t0 = Clock::now();
                bool written = false;
                QString path = reserved_path;
                QString why;
                try {
                    const std::optional<SaveOutcome> outcome = save.service->save_qimage(
                        image, save.folder, save.naming_kind, QString(), save.format, save.options, reserved_path);
                    written = outcome && outcome->ok;
                    if (outcome) {
                        path = outcome->path;
                        why = outcome->why;
                    }
                    if (written && !save.original.isNull())
                        save.service->save_original_beside(save.original, outcome->path,
                                                           save.service->original_suffix(), save.options);
                } catch (const std::exception& e) {
                    log_warning({"图像投递: 后台任务失败 ({exc})", {{"exc", exception_text(e)}}}, "Clipboard");
                    why = exception_text(e);
                }
                const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
                log_debug({"图像投递: 后台保存完成 save={save_ok} {ms:.1f}ms", {{"save_ok", written}, {"ms", ms}}},
                          "Clipboard");
                finish(hold, written, path, why);
            },
            QStringLiteral("ClipboardDeliverSave"));
    } catch (const std::runtime_error& e) {
        log_warning({"图像投递: 后台任务失败 ({exc})", {{"exc", exception_text(e)}}}, "Clipboard");
        // Nothing will be written there: the name is free again.
        if (!reserved_path.isEmpty())
            discard_empty_file(reserved_path);
        finish(hold, false, reserved_path, exception_text(e));
    }
}

// The path the save will write, reserved now so that the clipboard can name it; empty when no
// name could be reserved (the save then reserves its own and the clipboard names no file).
QString reserve_file_reference(const DeliverySave& save)
{
    try {
        return save.service->target_path(save.folder, save.naming_kind, QString(), save.format);
    } catch (const std::exception& e) {
        log_warning({"图像投递: 预留保存路径失败，剪贴板不写入文件路径 ({exc})", {{"exc", exception_text(e)}}},
                    "Clipboard");
        return {};
    }
}

void copy_to_clipboard(const QImage& image, const QString& file_path, std::shared_ptr<NamedFile> file)
{
    if (image.isNull()) {
        log_warning("剪切板: 图像为空", "Clipboard");
        return;
    }
    const auto t0 = Clock::now();
    QList<ClipboardPayload> payloads = clipboard_payloads(image, file_path);
    const auto t1 = Clock::now();
    if (on_gui_thread())
        publish(std::move(payloads), std::move(file));
    else
        publish_from_worker(std::move(payloads), std::move(file));
    const auto t2 = Clock::now();
    const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    log_debug(
        {"已复制到剪切板 encode={encode_ms}ms publish={publish_ms}ms",
         {{"encode_ms", QString::number(ms(t1 - t0), 'f', 1)}, {"publish_ms", QString::number(ms(t2 - t1), 'f', 1)}}},
        "Clipboard");
}

} // namespace

std::shared_ptr<Delivery> deliver_capture(const QImage& image, ToolSettingsManager* settings, bool copy,
                                          const QString& kind, const QImage& original, const QString& prefix)
{
    std::optional<DeliverySave> save = save_plan(image, settings, kind, original, prefix);
    // A pin that is neither copied nor saved by the settings has nothing to deliver: that is the
    // settings' choice, not a fault worth a warning.
    if (!copy && !save)
        return nullptr;
    return deliver_image_async(image, copy, std::move(save));
}

std::shared_ptr<Delivery> deliver_image_async(const QImage& image, bool copy, std::optional<DeliverySave> save)
{
    if (image.isNull()) {
        log_warning("图像投递: 图像为空，跳过", "Clipboard");
        return nullptr;
    }
    if (!copy && !save) {
        log_warning("图像投递: 未请求复制或保存，跳过", "Clipboard");
        return nullptr;
    }
    auto delivery = std::make_shared<Delivery>((copy ? 1 : 0) + (save ? 1 : 0));
    // With a file reference the copy job reserves the path first and starts the save with it.
    const bool reference = copy && save && save->write_file_reference;
    if (save && !reference)
        start_save(delivery, image, *save, QString(), std::make_shared<JobHold>());
    if (!copy)
        return delivery;
    gui_context();
    std::optional<DeliverySave> referenced = reference ? save : std::nullopt;
    auto save_hold = reference ? std::make_shared<JobHold>() : nullptr;
    // A one-shot start must not end between the hand-over and the clipboard holding the image;
    // the lock goes back on the GUI thread, after the clipboard's own hold has been taken.
    auto hold = std::make_shared<JobHold>();
    enqueue_clipboard_job([delivery, image, hold, referenced, save_hold]() mutable {
        struct PartEnd {
            Delivery& d;
            std::shared_ptr<JobHold>& hold;
            ~PartEnd()
            {
                d.finish_part();
                post_to_application([released = std::move(hold)] {});
            }
        } end{*delivery, hold};
        QString path;
        std::shared_ptr<NamedFile> file;
        if (referenced) {
            path = reserve_file_reference(*referenced);
            if (!path.isEmpty())
                file = std::make_shared<NamedFile>();
            start_save(delivery, image, *referenced, path, std::move(save_hold), file);
        }
        copy_to_clipboard(image, path, std::move(file));
    });
    return delivery;
}

void copy_image_to_clipboard(const QImage& image, const QString& file_path)
{
    copy_to_clipboard(image, file_path, nullptr);
}

bool wait_for_clipboard_writes(std::optional<double> seconds)
{
    ClipboardQueue& q = queue();
    const bool gui = on_gui_thread();
    const auto deadline = seconds && *seconds > 0
                              ? Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                   std::chrono::duration<double>(std::min(*seconds, 86400.0 * 365)))
                              : Clock::now();
    for (;;) {
        if (gui)
            drain_gui_writes();
        std::unique_lock lock(q.mutex);
        if (q.idle)
            return true;
        if (seconds && Clock::now() >= deadline)
            return false;
        // On the GUI thread wake often: the running job may be waiting for this thread.
        const auto slice = gui ? std::chrono::milliseconds(5) : std::chrono::milliseconds(100);
        q.idle_changed.wait_for(lock, seconds ? std::min<Clock::duration>(slice, deadline - Clock::now()) : slice);
    }
}

bool serving_clipboard()
{
    return ClipboardKeeper::instance().holding();
}

void keep_serving_clipboard()
{
    served_copy() = {};
    ClipboardKeeper::instance().published();
}

void set_clipboard_served_listener(std::function<void()> listener)
{
    ClipboardKeeper::instance().set_listener(std::move(listener));
}

void set_failed_save_listener(std::function<void(const QString& path, const QString& why)> listener)
{
    failed_save_listener() = std::move(listener);
}

bool clipboard_file_being_written()
{
    const ServedCopy& served = served_copy();
    return served.file && still_served(served);
}

std::vector<platform::ClipboardTarget> exact_clipboard_targets()
{
    const ServedCopy& served = served_copy();
    if (!served.through_owner || served.payloads.isEmpty() || !platform::integration().clipboard()->owns())
        return {};
    return clipboard_targets(served.payloads);
}

void clipboard_served_elsewhere()
{
    served_copy() = {};
    ClipboardKeeper::instance().served_elsewhere();
}

} // namespace velqa
