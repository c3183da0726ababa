/*
 * Moves one GIF export off the GUI thread and brings its result back to a caller that waits. The
 * dialog's run() passes the request to start_worker(), which gives it to a worker living in a new
 * thread; the worker has the engine encode into a temporary file and reports through a signal.
 * Both worker signals are queued, so the bar and on_finished() are touched in the dialog's own
 * thread. on_finished() stores the outcome, joins the thread and ends the wait, after which run()
 * copies the result out.
 */
#include "gif/gif_composer.h"

#include "core/logger.h"
#include "platform/base/durable_files.h"
#include "ui/i18n.h"
#include "ui/kit/busy_indicators.h"
#include "ui/kit/standard_dialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QScreen>
#include <QTemporaryFile>

#include <cmath>
#include <filesystem>
#include <stdexcept>

namespace velqa {

namespace {

const QString kComposerTag = QStringLiteral("GIF");
constexpr QSize kBarSize(260, 14);

// A file that is already gone counts as removed. A failed removal is only logged, so cleanup never
// replaces the result or the error that the caller is about to report.
void remove_logged(const QString& path, const char* context)
{
    QFile file(path);
    if (file.exists() && !file.remove())
        log_exception_text(file.errorString(), LogMessage(context), true);
}

// A temporary file beside target whose name does not end in .gif, so that it never passes for one.
// It is made the way every new file is (not private to its owner, as a QTemporaryFile is): the
// finished GIF keeps these rights when it takes the target's name, the same as a saved PNG.
QString sibling_part_file(const QString& target)
{
    const QFileInfo info(target);
    // Another name is tried only when the failed one turns out to be taken; any other failure,
    // such as an unwritable folder, throws at once. For clip.gif a name looks like
    // clip.gif.00000000000000ff.part, the number padded to 16 hex digits.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString part =
            info.absoluteDir().filePath(QStringLiteral("%1.%2.part")
                                            .arg(info.fileName())
                                            .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0')));
        QString error;
        if (platform::create_new_empty_file(part, &error))
            return part;
        if (!QFileInfo::exists(part))
            throw std::runtime_error(error.toStdString());
    }
    throw std::runtime_error("no free temporary name beside " + target.toStdString());
}

// Said once the GIF has the name it keeps, never while it is still the temporary sibling.
void log_export_finished(const QString& path)
{
    const QFileInfo written(path);
    const double size_kb = written.exists() ? written.size() / 1024.0 : 0.0;
    log_info(LogMessage("GIF 导出完成: {out_path} ({size_kb:.1f} KB)", {{"out_path", path}, {"size_kb", size_kb}}),
             kComposerTag);
}

} // namespace

QSize compose_output_size(int request_width, int store_width, int store_height)
{
    if (request_width < 1 || store_width < 1)
        return {store_width, store_height};
    // The height is cut to a whole number before it is made even: 500 wide from a 1920x1080 store
    // gives 281.25, then 281, then 280. The width is passed through as asked, odd or not.
    int height = int(double(request_width) / store_width * store_height);
    if (height < 3)
        height = 2;
    if (height % 2 != 0)
        --height;
    return {request_width, height};
}

ComposeWorker::ComposeWorker(ComposeRequest request) : request_(std::move(request)) {}

void ComposeWorker::release_request()
{
    request_.store.reset();
    request_.cursor_sprites.reset();
    request_.cursor_track.reset();
}

// The dialog's wait ends through finished, so a missing store and a thrown error have to emit it
// too. Exceptions are turned into a signal here because they must not leave a slot that Qt's event
// loop called.
void ComposeWorker::run()
{
    if (!request_.store) {
        emit finished(false, ComposeResult{}, true);
        return;
    }
    try {
        const ComposeResult result = compose();
        emit finished(!cancelled_, result, false);
    } catch (const std::exception& e) {
        log_error(LogMessage("GIF 合成失败: {e}", {{"e", QString::fromUtf8(e.what())}}), kComposerTag);
        emit finished(false, ComposeResult{}, false);
    }
}

// An engine failure arrives here as false, already dealt with in do_compose(), and gives the empty
// variant. File system failures throw instead and are logged in run().
ComposeResult ComposeWorker::compose()
{
    if (request_.output_path) {
        const QString target = *request_.output_path;
        const QString part = sibling_part_file(target);
        if (!do_compose(part) || cancelled_) {
            remove_logged(part, "GIF 取消后删除临时文件");
            return {};
        }
        std::error_code error;
        // Both names are in the same folder, so this is a plain rename and not a copy across
        // drives. The error_code form does not throw for a file system error, which leaves room to
        // remove the temporary file first.
        std::filesystem::rename(part.toStdString(), target.toStdString(), error);
        if (error) {
            remove_logged(part, "GIF 取消后删除临时文件");
            throw std::runtime_error(error.message());
        }
        log_export_finished(target);
        return target;
    }
    QTemporaryFile temporary(QDir(QDir::tempPath()).filePath(QStringLiteral("velqa_XXXXXX.gif")));
    // The file has to outlive this object's handle, since the engine writes to it by name. Removal
    // is therefore done by hand on both ways out below.
    temporary.setAutoRemove(false);
    if (!temporary.open())
        throw std::runtime_error(temporary.errorString().toStdString());
    const QString path = temporary.fileName();
    temporary.close();
    if (!do_compose(path) || cancelled_) {
        remove_logged(path, "GIF 取消后删除临时文件");
        return {};
    }
    log_export_finished(path);
    QFile file(path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    // Closed before the removal because Windows does not delete a file that is still open this
    // way.
    file.close();
    remove_logged(path, "GIF 读取后删除临时文件");
    return bytes;
}

bool ComposeWorker::do_compose(const QString& path)
{
    const QSize size = compose_output_size(request_.width, request_.store->width(), request_.store->height());
    log_info(LogMessage("使用 gifrecorder export_gif: {gif_width}x{gif_height}",
                        {{"gif_width", size.width()}, {"gif_height", size.height()}}),
             kComposerTag);
    // The pointer is drawn only when there are both sprites and at least one sample; otherwise the
    // engine gets null for both.
    const bool cursor = request_.cursor_sprites && request_.cursor_track && !request_.cursor_track->empty();
    const gifrecorder::FrameStore::Progress progress = [this](std::uint64_t done, std::uint64_t total) {
        // Inside this initialiser the bare name means the local variable, so the signal needs
        // this-> to be reached. The returned value goes back to the engine, where false stops the
        // export.
        emit this->progress(int(done), int(total));
        return !cancelled_;
    };
    try {
        request_.store->export_gif(path, size.width(), size.height(), 0, request_.trim_start, request_.trim_end,
                                   progress, cursor ? &*request_.cursor_sprites : nullptr,
                                   cursor ? &*request_.cursor_track : nullptr, request_.speed);
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf8(e.what());
        // A cancelled export also comes back as an exception, told apart only by this word in its
        // text; it returns false like a failure but leaves no error in the log.
        if (!text.contains(QLatin1String("cancelled")))
            log_error(LogMessage("export_gif 失败: {e}", {{"e", text}}), kComposerTag);
        return false;
    }
    return true;
}

ComposerProgressDialog::ComposerProgressDialog()
    : QFrame(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    bar_ = new WaitBar(this, kBarSize);
    resize(kBarSize);
}

// Blocks its caller but not the GUI: other events are still handled during the wait, so code
// around the call can be re-entered. The dialog has no parent widget; the one given only serves to
// place it.
ComposeResult ComposerProgressDialog::run(ComposeRequest request, QWidget* parent, std::optional<QPoint> centre)
{
    auto* dialog = new ComposerProgressDialog();
    if (centre) {
        dialog->move(*centre - QPoint(dialog->width() / 2, dialog->height() / 2));
    } else {
        const QRect area = parent != nullptr ? parent->geometry() : QGuiApplication::primaryScreen()->geometry();
        dialog->move(area.center() - QPoint(dialog->width() / 2, dialog->height() / 2));
    }
    dialog->start_worker(std::move(request));
    dialog->show();
    QCoreApplication::processEvents();
    // processEvents() may already have delivered on_finished(), which clears thread_. Entering the
    // loop then would wait for a quit that has already happened.
    if (dialog->thread_)
        dialog->loop_.exec();
    const ComposeResult result = dialog->ok_ ? dialog->result_ : ComposeResult{};
    dialog->deleteLater();
    return result;
}

void ComposerProgressDialog::start_worker(ComposeRequest request)
{
    // A queued signal copies its arguments through the meta-type system, which must know this type
    // by name. The static makes the registration happen once.
    static const int registered = qRegisterMetaType<velqa::ComposeResult>("velqa::ComposeResult");
    (void)registered;
    // Written as a negation so that NaN is caught as well: 0.05 and NaN both become 0.1, while 0.1
    // and above stay as they are.
    if (!(request.speed >= 0.1))
        request.speed = 0.1;
    auto* thread = new QThread();
    auto* worker = new ComposeWorker(std::move(request));
    worker->moveToThread(thread);
    connect(thread, &QThread::started, worker, &ComposeWorker::run);
    // The worker lives in the thread and has no parent, so its deletion is tied to the thread's
    // end.
    connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    connect(worker, &ComposeWorker::progress, bar_, &WaitBar::setProgress, Qt::QueuedConnection);
    connect(worker, &ComposeWorker::finished, this, &ComposerProgressDialog::on_finished, Qt::QueuedConnection);
    thread_ = thread;
    worker_ = worker;
    thread->start(QThread::InheritPriority);
}

void ComposerProgressDialog::on_finished(bool ok, const ComposeResult& result, bool unavailable)
{
    ok_ = ok;
    result_ = result;
    // Emitting finished is the last thing run() does with the request, so its store and cursor
    // data can be dropped from this thread. It comes before quit() because the worker is deleted
    // as the thread ends.
    if (worker_)
        worker_->release_request();
    if (thread_) {
        thread_->quit();
        thread_->wait();
        thread_->deleteLater();
    }
    thread_.clear();
    worker_.clear();
    hide();
    // The waiting run() continues only after this slot has returned, so the dialog still exists
    // while the message below is shown.
    loop_.quit();
    if (!ok && unavailable)
        StandardDialog::showMessage(
            nullptr, velqa::tr("gifrecorder unavailable", "GifRecorder"),
            velqa::tr(
                "The gifrecorder module was not found, so the GIF cannot be exported.\n\nMake sure gifrecorder is "
                "installed correctly.",
                "GifRecorder"));
}

} // namespace velqa
