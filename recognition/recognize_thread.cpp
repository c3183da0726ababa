/*
 * Runs one OCR job per thread object and delivers its result to the caller's context. launch()
 * wires the signals, enters the thread in the live set and starts it; run() takes a copy of the
 * service functions, recognises, derives rows, status and table, and emits them. The cancelled
 * flag is tested before emitting and again in the receiving slots, because a queued signal may
 * already be under way. A finished thread leaves the set and is deleted later; stop_all() uses the
 * set to cancel and wait at exit.
 */
#include "recognition/recognize_thread.h"

#include "core/logger.h"
#include "core/window_helpers.h"
#include "core/worker_stops.h"
#include "ocr/ocr_manager.h"
#include "recognition/text_table/build_table.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QPointer>

#include <algorithm>
#include <mutex>

namespace velqa {

namespace {

constexpr int RECOGNIZE_TRIM_DELAY_MS = 1500;
// What a cancelled recognition gets to end when the process is ended from outside its own end.
constexpr int RECOGNITION_EXIT_STOP_MS = 3000;
const QString RECOGNIZE_THREAD_TAG = QStringLiteral("OCR");

// Never destroyed: a thread that outlives the exit wait may still read them.
QMutex& service_mutex()
{
    static QMutex* const mutex = new QMutex;
    return *mutex;
}

RecognizeThread::Service& service_slot()
{
    static RecognizeThread::Service* const service = new RecognizeThread::Service;
    return *service;
}

// The recognitions and the OCR runtime they run in end before an exit() past the program's own
// end destroys the runtime and the engines' statics under them.
void stop_recognitions_before_exit()
{
    static std::once_flag registered;
    // launch() comes here for every recognition, but the stop must be registered once.
    std::call_once(registered, [] {
        add_worker_stop("text recognition", [] {
            // The threads are stopped before begin_exit(), and the outcome of the wait is kept so
            // that the stop can report it afterwards.
            const bool ended = RecognizeThread::stop_all(RECOGNITION_EXIT_STOP_MS);
            OCRManager::instance().begin_exit();
            return ended;
        });
    });
}

RecognizeThread::Service current_service()
{
    // The lock covers only the copying. A recognition goes on with its own copy, so set_service()
    // can swap the slot meanwhile without changing a job that has already taken it.
    QMutexLocker lock(&service_mutex());
    RecognizeThread::Service s = service_slot();
    if (!s.engine_available)
        s.engine_available = [] { return OCRManager::engine_available(); };
    // The default is filled in only when neither function is given: run() prefers
    // recognize_reporting, so adding it next to a given recognize would bypass that one.
    if (!s.recognize && !s.recognize_reporting)
        s.recognize_reporting = [](const QImage& image, const std::atomic<bool>* cancel, const OcrProgress& progress) {
            return OCRManager::recognize(image, cancel, progress);
        };
    if (!s.ppocr_status)
        s.ppocr_status = [] { return ppocr_status(); };
    return s;
}

QString unavailable_status(const QString& ppocr)
{
    if (ppocr == QLatin1String("missing_models"))
        return RECOGNITION_NO_MODEL;
    if (ppocr == QLatin1String("missing_engine"))
        return RECOGNITION_NO_RUNTIME;
    return RECOGNITION_UNAVAILABLE;
}

// The table only when the rebuilt grid reads as one; a lone column or row is plain text.
text_table::Table plausible_table(const QImage& image, const QList<OcrLine>& lines)
{
    text_table::Table table = text_table::build_table(image, text_table::source_lines_from_ocr(lines));
    return table.looks_like_table() ? table : text_table::Table();
}

} // namespace

RecognizeThread::RecognizeThread(const QImage& image_) : image(image_) {}

QSet<RecognizeThread*>& RecognizeThread::live_threads()
{
    // No lock guards the set: launch() inserts, and the finished slot removes on the thread the
    // RecognizeThread object belongs to.
    static QSet<RecognizeThread*> threads;
    return threads;
}

void RecognizeThread::set_service(Service service)
{
    QMutexLocker lock(&service_mutex());
    service_slot() = std::move(service);
}

RecognizeThread* RecognizeThread::launch(const QImage& image, QObject* context, ResultCallback on_result,
                                         ProgressCallback on_progress)
{
    // Arguments of a queued signal need registered types, so this comes before any thread can
    // emit.
    register_ocr_metatypes();
    text_table::register_table_metatype();
    stop_recognitions_before_exit();
    auto* thread = new RecognizeThread(image);
    // The signal is emitted on the worker while context lives elsewhere, so Qt queues the call. If
    // the thread object is already gone the result is still delivered, whereas a progress report
    // is dropped in that case.
    QObject::connect(thread, &RecognizeThread::recognized, context,
                     [watched = QPointer<RecognizeThread>(thread), on_result = std::move(on_result)](
                         QList<OcrTextLine> lines, QString status, text_table::Table table, OcrResult result) {
                         // A result sent just before a cancel may still arrive after it.
                         if (watched && watched->is_cancelled())
                             return;
                         if (on_result)
                             on_result(std::move(lines), std::move(status), std::move(table), std::move(result));
                     });
    if (on_progress)
        QObject::connect(thread, &RecognizeThread::progressed, context,
                         [watched = QPointer<RecognizeThread>(thread),
                          on_progress = std::move(on_progress)](int stage, qint64 done, qint64 total) {
                             // Reports queued before a cancel may still arrive after it.
                             if (watched && !watched->is_cancelled())
                                 on_progress(OcrStage(stage), done, total);
                         });
    // With the thread object as context the slot runs where that object was created, not on the
    // worker. Removing it before deleteLater() keeps dangling pointers out of the set.
    QObject::connect(thread, &QThread::finished, thread, [thread] {
        live_threads().remove(thread);
        thread->deleteLater();
        schedule_working_set_trim(RECOGNIZE_TRIM_DELAY_MS);
    });
    live_threads().insert(thread);
    thread->start(QThread::InheritPriority);
    log_debug("文字识别线程已启动", RECOGNIZE_THREAD_TAG);
    return thread;
}

void RecognizeThread::cancel()
{
    // Only raises the flag and does not wait. The recogniser holds a pointer to it and run() tests
    // it between steps.
    cancelled.exchange(true);
}

void RecognizeThread::run()
{
    QList<OcrTextLine> lines;
    // A service call that throws leaves this value standing, so the caller still hears of the
    // failure.
    QString status = RECOGNITION_FAILED;
    text_table::Table table;
    OcrResult emitted;
    try {
        const Service service = current_service();
        if (!service.engine_available()) {
            status = unavailable_status(service.ppocr_status());
        } else {
            const OcrProgress report = [this](OcrStage stage, qint64 done, qint64 total) {
                if (!cancelled.load())
                    emit progressed(int(stage), done, total);
            };
            OcrResult result = service.recognize_reporting ? service.recognize_reporting(image, &cancelled, report)
                                                           : service.recognize(image, &cancelled);
            if (result.code == OcrResult::CODE_FAILED) {
                status = result.error_code.isEmpty() ? RECOGNITION_FAILED : result.error_code;
            } else {
                lines = ocr_text_lines(result);
                const bool any_text =
                    std::any_of(lines.cbegin(), lines.cend(), [](const OcrTextLine& l) { return !l.text.isEmpty(); });
                status = any_text ? QString() : RECOGNITION_NO_TEXT;
                // The table is built only for a result that somebody will receive; after a cancel
                // the work would be wasted.
                if (any_text && !cancelled.load())
                    table = plausible_table(image, result.lines);
                // Moved last, because the rows and the table above are read from result. After a
                // failure emitted stays empty.
                emitted = std::move(result);
            }
        }
    } catch (const std::exception& e) {
        log_error({"文字识别失败: {e}", {{"e", exception_text(e)}}}, RECOGNIZE_THREAD_TAG);
    }
    image = QImage(); // the pixels go before the (possibly slow) delivery
    if (!cancelled.load())
        emit recognized(lines, status, table, emitted);
}

bool RecognizeThread::stop_all(int timeout_ms)
{
    const QList<RecognizeThread*> threads = live_threads().values();
    // Every flag is raised before the first wait, so the threads wind down side by side. The
    // timeout counts anew for each: three stuck threads at 3000 ms hold the caller for up to 9000
    // ms.
    for (RecognizeThread* thread : threads)
        thread->cancelled.exchange(true);
    bool all_ended = true;
    for (RecognizeThread* thread : threads) {
        if (!thread->isRunning())
            continue;
        // A deadline of -1 would never expire, hence the lower limit of 0, which only checks.
        if (!thread->wait(QDeadlineTimer(std::max(timeout_ms, 0), Qt::CoarseTimer))) {
            log_warning("退出时文字识别线程未在期限内结束", RECOGNIZE_THREAD_TAG);
            all_ended = false;
        }
    }
    return all_ended;
}

void wait_for_recognition_threads(int timeout_ms)
{
    RecognizeThread::stop_all(timeout_ms);
    // Whatever still runs or waits for the engine must not start anything new while the
    // process ends.
    OCRManager::instance().begin_exit();
}

} // namespace velqa
