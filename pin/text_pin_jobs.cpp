#include "pin/text_pin_jobs.h"

#include "core/pool_drain.h"
#include "pin/pin_text_content.h"
#include "platform/base/cpu_count.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTextDocument>
#include <QThread>
#include <QThreadPool>

#include <algorithm>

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

} // namespace

QThreadPool* text_pin_pool()
{
    static QThreadPool* pool = [] {
        auto* made = new QThreadPool;
        made->setMaxThreadCount(static_cast<int>(std::min(2u, platform::base::usable_cpu_count())));
        made->setThreadPriority(QThread::LowPriority);
        // Its jobs lay out text and make pixmaps: none may run on once the GUI goes.
        drain_pool_before_application_ends(made);
        return made;
    }();
    return pool;
}

void start_text_content_job(const QString& plain, const QString& rich, bool want_rich, QObject* context,
                            TextContentDone done, bool make_pixmap)
{
    QThread* thread = context ? context->thread() : QThread::currentThread();
    QPointer<QObject> guard(context);
    // Translated here: the interface language is read on the GUI thread only.
    const QString cut_note = text_pin_cut_note();
    text_pin_pool()->start([plain, rich, want_rich, make_pixmap, thread, guard, cut_note, done = std::move(done)] {
        auto content = std::make_unique<PinTextContent>(plain, rich, want_rich, cut_note);
        if (make_pixmap)
            content->page_pixmap = QPixmap::fromImage(content->page_image);
        content->document->moveToThread(thread);
        // Shared so that the queued call stays copyable; a dropped call destroys the content.
        auto held = std::make_shared<std::unique_ptr<PinTextContent>>(std::move(content));
        post_to_gui([guard, done, held] {
            if (guard)
                done(std::move(*held));
        });
    });
}

void start_text_page_job(const PinTextContent& content, QSize display, double device_pixel_ratio, QObject* context,
                         TextPageDone done)
{
    std::shared_ptr<PinTextContent::Source> source = content.source;
    const std::uint64_t number = ++source->render_request;
    QPointer<QObject> guard(context);
    text_pin_pool()->start([source, number, display, device_pixel_ratio, guard, done = std::move(done)] {
        if (source->render_request != number)
            return;
        QTextDocument document;
        set_text_document_content(document, source->plain_text, source->html);
        document.setTextWidth(source->text_width);
        if (source->render_request != number)
            return;
        QImage image = render_text_page(document, source->page_size, display, device_pixel_ratio);
        post_to_gui([guard, done, image = std::move(image)] {
            if (guard)
                done(image);
        });
    });
}

} // namespace velqa
