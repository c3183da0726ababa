#include "pin/content/text_pin_jobs.h"

#include "core/logger.h"
#include "core/pool_drain.h"
#include "core/worker_stops.h"
#include "pin/content/pin_text_content.h"
#include "platform/base/cpu_count.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTextDocument>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace velqa {

namespace {

// Runs call on the GUI thread through the application object.
template <typename Call> void post_to_gui(Call call)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(app, std::move(call), Qt::QueuedConnection);
}

// What a cancelled build gets to reach its next part when the process is ended from outside.
constexpr int TEXT_PIN_EXIT_STOP_MS = 3000;

// Moves on at every cancel: a build started before it sees the count it started with change.
std::atomic<std::uint64_t> cancel_generation{0};

} // namespace

void cancel_text_pin_builds()
{
    ++cancel_generation;
}

QThreadPool* text_pin_pool()
{
    static QThreadPool* pool = [] {
        auto* made = new QThreadPool;
        made->setMaxThreadCount(static_cast<int>(std::min(2u, platform::base::usable_cpu_count())));
        made->setThreadPriority(QThread::LowPriority);
        // Its jobs lay out text and make pixmaps: none may run on once the GUI goes, nor once an
        // exit() past the program's own end destroys the font cache.
        drain_pool_before_application_ends(made);
        add_worker_stop("text pin builds", [made] {
            cancel_text_pin_builds();
            made->clear();
            return made->waitForDone(TEXT_PIN_EXIT_STOP_MS);
        });
        return made;
    }();
    return pool;
}

void start_text_content_job(const QString& plain, const QString& rich, bool want_rich, QObject* context,
                            TextContentDone done)
{
    QPointer<QObject> guard(context);
    const std::uint64_t generation = cancel_generation.load();
    log_debug({"开始排版文字钉图: {chars} 个字符", {{"chars", QString::number(plain.size())}}}, QStringLiteral("Pin"));
    text_pin_pool()->start([plain, rich, want_rich, guard, generation, done = std::move(done)] {
        auto content = std::make_unique<PinTextContent>(
            plain, rich, want_rich, [generation] { return cancel_generation.load() != generation; });
        if (content->cancelled)
            return;
        // Drawn by the page jobs and read by the window, under the page's lock: no thread's
        // events may touch it beside them.
        if (content->document)
            content->document->moveToThread(nullptr);
        // Shared so that the queued call stays copyable; a dropped call destroys the content.
        auto held = std::make_shared<std::unique_ptr<PinTextContent>>(std::move(content));
        post_to_gui([guard, done, held] {
            if (guard)
                done(std::move(*held));
        });
    });
}

std::pair<int, int> text_page_band_rows(const TextPageView& view, int page_height)
{
    // Device pixels drawn above and below the view.
    constexpr double SPARE_PIXELS = 768;
    const int view_rows = std::max(1, view.view.height());
    const double pixels_per_row =
        std::max(1e-6, view.display.height() / double(view_rows) * std::max(view.device_pixel_ratio, 1e-6));
    const int spare = int(std::min(view_rows / 2.0, SPARE_PIXELS / pixels_per_row));
    const int top = std::clamp(view.top - spare, 0, std::max(0, page_height - 1));
    const int bottom = std::clamp(view.top + view_rows + spare, top + 1, std::max(top + 1, page_height));
    return {top, bottom - top};
}

void start_text_page_job(const PinTextContent& content, const TextPageView& view, QObject* context, TextPageDone done)
{
    std::shared_ptr<PinTextContent::Source> source = content.source;
    const std::uint64_t number = ++source->render_request;
    QPointer<QObject> guard(context);
    text_pin_pool()->start([source, number, view, guard, done = std::move(done)] {
        if (source->render_request != number)
            return;
        const auto [top, rows] = text_page_band_rows(view, source->page_size.height());
        const double pixels_per_row = view.display.height() / double(std::max(1, view.view.height()));
        TextPageBand band =
            draw_text_rows(*source, top, rows, QSize(view.display.width(), int(std::lround(rows * pixels_per_row))),
                           view.device_pixel_ratio, true);
        if (source->render_request != number)
            return;
        post_to_gui([guard, done, band = std::move(band)] {
            if (guard)
                done(band);
        });
    });
}

} // namespace velqa
