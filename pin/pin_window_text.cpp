// PinWindow's "Pin as text": a text pin made from the pin's recognised text, placed beside it at
// the size the text shows in this pin.

#include "canvas/canvas_view.h"
#include "pin/pin_manager.h"
#include "pin/pin_ocr_manager.h"
#include "pin/pin_text_content.h"
#include "pin/pin_window.h"
#include "pin/text_pin_jobs.h"
#include "pin/text_pin_placement.h"
#include "recognition/ocr_layout_text.h"
#include "ui/i18n.h"

#include <QCoreApplication>
#include <QScreen>
#include <QWindow>

#include <cmath>

namespace velqa {

namespace {

const char* const CONTEXT = "PinWindow";

// Runs a call once, when its window is first exposed, and goes.
class ExposeWatcher : public QObject {
  public:
    // The window is the watcher's parent, so a window destroyed before it is exposed takes the
    // watcher with it and the call never runs.
    ExposeWatcher(QWindow* window, std::function<void()> call)
        : QObject(window), window_(window), call_(std::move(call))
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && event->type() == QEvent::Expose && window_->isExposed() && call_) {
            // The call is moved out and cleared before it runs, so another expose event arriving
            // meanwhile cannot run it twice. The watcher is still inside its own event filter
            // here, hence deleteLater instead of delete.
            auto call = std::move(call_);
            call_ = nullptr;
            deleteLater();
            call();
        }
        return false;
    }

  private:
    QWindow* window_;
    std::function<void()> call_;
};

// A window resized before the window manager has mapped it can be put back to its first size, so
// a size for a new window waits until it is shown.
void when_exposed(QWidget* widget, std::function<void()> call)
{
    // A widget without a native window has nothing to watch, so its call runs at once, as for a
    // window already exposed.
    QWindow* window = widget->windowHandle();
    if (!window || window->isExposed()) {
        call();
        return;
    }
    new ExposeWatcher(window, std::move(call));
}

} // namespace

// Opens the text pin at once when recognised text is there, else asks for recognition and opens it
// from the callback. Text pins themselves and pins without a recogniser are left out.
void PinWindow::pin_as_text()
{
    if (closing_ || content_->text() || !ocr_manager_)
        return;
    if (ocr_manager_->has_text()) {
        open_text_pin();
        return;
    }
    if (text_request_pending_)
        return;
    // Set before the request, so a callback that ran inside request_text would still clear it; set
    // afterwards, it would stay on and block later requests.
    text_request_pending_ = true;
    QPointer<PinWindow> self(this);
    // The callback ignores the reported result, because open_text_pin looks at the text itself and
    // shows the message when there is none.
    const bool accepted = ocr_manager_->request_text([self](bool, const QString&) {
        if (!self)
            return;
        self->text_request_pending_ = false;
        if (!self->closing_)
            self->open_text_pin();
    });
    if (accepted) {
        show_indicator(velqa::tr("Recognizing...", CONTEXT));
        return;
    }
    text_request_pending_ = false;
    show_indicator(velqa::tr("OCR recognition could not be started", CONTEXT));
}

// Prefers the text formatted from the layout blocks and falls back to the plain text when there
// are none. It uses ocr_manager_ unchecked, so the caller tests it first.
QString PinWindow::recognised_text() const
{
    const OcrTextLayout* layout = ocr_manager_->layout();
    if (!layout || layout->blocks.empty())
        return ocr_manager_->text();
    return format_ocr_layout_text(*layout, settings_);
}

void PinWindow::open_text_pin()
{
    const QString text = ocr_manager_ && ocr_manager_->has_text() ? recognised_text() : QString();
    if (text.isEmpty()) {
        show_indicator(velqa::tr("No text was recognized", CONTEXT));
        return;
    }
    PinManager* manager = PinManager::instance();
    // The same text is not pinned twice: the pin that already shows it is pointed out instead.
    if (PinWindow* existing = manager->find_text_pin(text)) {
        manager->point_out_pin(existing);
        return;
    }
    double view_scale = 1.0;
    if (canvas_view_) {
        // The root of the absolute determinant gives the scale whatever the turn or mirror. A view
        // mirrored at 1.5 has the determinant -2.25, which gives 1.5; a zero determinant keeps
        // 1.0.
        const double det = std::abs(canvas_view_->transform().determinant());
        if (det > 0)
            view_scale = std::sqrt(det);
    }
    const double zoom = text_pin_font_size(ocr_manager_->lines(), view_scale) / double(TEXT_PAGE_FONT_PIXELS);
    // The rectangles, zoom and settings are captured by value and the application is the job's
    // context, so the result does not depend on this pin still being there.
    const QRect source = frameGeometry();
    const QRect available = screen() ? screen()->availableGeometry() : QRect();
    ToolSettingsManager* settings = settings_;
    start_text_content_job(
        text, QString(), false, QCoreApplication::instance(),
        [source, available, zoom, settings](std::unique_ptr<PinTextContent> content) {
            const QSize page = content->page_size;
            // The place is worked out for the zoomed size, not the page's own: a 400 by 300 page
            // at zoom 1.5 is placed as 600 by 450.
            const QSize scaled(int(std::lround(page.width() * zoom)), int(std::lround(page.height() * zoom)));
            const QPoint position = text_pin_position(source, available, scaled);
            PinWindow* pin = PinManager::instance()->create_text_pin(std::move(content), position, settings);
            // A pin whose zoom is no longer 1.0 keeps it, and a target within 0.000001 of 1.0
            // needs no zoom step.
            if (!pin || pin->zoom_scale() != 1.0 || std::abs(zoom - 1.0) <= 1e-6)
                return;
            QPointer<PinWindow> shown(pin);
            when_exposed(pin, [shown, zoom] {
                // The pin may have been closed or deleted while it waited to be exposed, so both
                // are checked again.
                if (shown && !shown->is_closing())
                    shown->zoom_to(zoom, 0.0, 0.0);
            });
        },
        false);
}

} // namespace velqa
