/*
 * Turns what was recognised on a pin into copied text, a selection or a new text pin. Copying and
 * pinning as text follow one path: use the recognition already held, or request one and finish in
 * its callback, which first checks that the window still exists. Opening the text pin measures the
 * source window up front, then starts a content job whose callback creates the pin and zooms it
 * once exposed. The selection methods forward to the recognition's selection object and answer
 * false or empty while there is none.
 */
#include "pin/pin_recognised_text.h"

#include "canvas/canvas_view.h"
#include "core/logger.h"
#include "pin/pin_content.h"
#include "pin/pin_manager.h"
#include "pin/pin_ocr_manager.h"
#include "pin/pin_part_hosts.h"
#include "pin/pin_text_content.h"
#include "pin/pin_window.h"
#include "pin/text_pin_jobs.h"
#include "pin/text_pin_placement.h"
#include "recognition/ocr_layout_text.h"
#include "recognition/pin_text_selection.h"
#include "ui/i18n.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include <cmath>

namespace velqa {

namespace {

const char* const RECOGNISED_TEXT_LOG_TAG = "PinWindow";
const char* const RECOGNISED_TEXT_CONTEXT = "PinWindow";

// Runs a call once, when its window is first exposed, and goes.
class ExposeWatcher : public QObject {
  public:
    // The watcher is a child of the window, so a window destroyed before it is exposed takes the
    // pending call with it.
    ExposeWatcher(QWindow* window, std::function<void()> call)
        : QObject(window), window_(window), call_(std::move(call))
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Expose events also come when a window is hidden, hence the isExposed() test.
        if (watched == window_ && event->type() == QEvent::Expose && window_->isExposed() && call_) {
            // A moved-from std::function has no defined content, so call_ is emptied explicitly;
            // an expose arriving before the deferred delete then finds nothing to run. The local
            // copy outlives the watcher if the call destroys the window.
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
    QWindow* window = widget->windowHandle();
    // Without a native window there is nothing to watch, so the call runs at once, before this
    // returns.
    if (!window || window->isExposed()) {
        call();
        return;
    }
    new ExposeWatcher(window, std::move(call));
}

} // namespace

PinRecognisedText::PinRecognisedText(PinRecognisedTextHost& host, std::unique_ptr<PinOCRManager> ocr)
    : host_(host), ocr_(std::move(ocr))
{
}

PinRecognisedText::~PinRecognisedText() = default;

void PinRecognisedText::shutdown()
{
    ocr_->shutdown();
}

QImage PinRecognisedText::ocr_image() const
{
    // The conversion comes last, so whatever format the transform yields, the result is RGB32,
    // which has no alpha channel.
    return host_.image_transform()
        .transform_image(host_.content().pixmap().toImage())
        .convertToFormat(QImage::Format_RGB32);
}

void PinRecognisedText::copy_all_text()
{
    if (host_.is_closing() || host_.content().copy_own_text())
        return;
    // The callback tests this guard before it touches host_: once the window is gone, this part is
    // gone too, so the order of the two tests matters.
    QPointer<QWidget> self(host_.host_widget());
    const auto copy_text = [self, this](bool ok, const QString& text) {
        // The part lives as long as its window.
        if (!self || host_.is_closing())
            return;
        // Text formatted from the layout is preferred to the raw text the callback brings.
        const QString formatted = ok && ocr_->has_text() ? recognised_text() : text;
        if (!ok || formatted.isEmpty()) {
            host_.show_indicator(velqa::tr("No text was recognized", RECOGNISED_TEXT_CONTEXT));
            return;
        }
        QGuiApplication::clipboard()->setText(formatted);
        // The length only: what a user copies stays out of the log.
        log_info({"已复制钉图文字: {count} 字符", {{"count", formatted.size()}}}, RECOGNISED_TEXT_LOG_TAG);
        host_.show_indicator(velqa::tr("Text copied", RECOGNISED_TEXT_CONTEXT));
    };
    if (ocr_->has_text()) {
        copy_text(true, recognised_text());
        return;
    }
    if (!ocr_->request_text(copy_text))
        host_.show_indicator(velqa::tr("OCR recognition could not be started", RECOGNISED_TEXT_CONTEXT));
}

void PinRecognisedText::pin_as_text()
{
    if (host_.is_closing() || host_.content().text())
        return;
    if (ocr_->has_text()) {
        open_text_pin();
        return;
    }
    // While a request is running, further commands are dropped and its one callback answers them
    // all.
    if (text_request_pending_)
        return;
    // Set before the request, so a callback run inside request_text() would still clear it
    // afterwards.
    text_request_pending_ = true;
    QPointer<QWidget> self(host_.host_widget());
    // Both arguments go unused: open_text_pin() reads the recognition itself and reports an empty
    // result.
    const bool accepted = ocr_->request_text([self, this](bool, const QString&) {
        // The part lives as long as its window.
        if (!self)
            return;
        text_request_pending_ = false;
        if (!host_.is_closing())
            open_text_pin();
    });
    if (accepted) {
        host_.show_indicator(velqa::tr("Recognizing...", RECOGNISED_TEXT_CONTEXT));
        return;
    }
    // Reset here as well, or a refused request could block the command from then on.
    text_request_pending_ = false;
    host_.show_indicator(velqa::tr("OCR recognition could not be started", RECOGNISED_TEXT_CONTEXT));
}

QString PinRecognisedText::recognised_text() const
{
    const OcrTextLayout* layout = ocr_->layout();
    if (!layout || layout->blocks.empty())
        return ocr_->text();
    return format_ocr_layout_text(*layout, host_.settings_store());
}

void PinRecognisedText::open_text_pin()
{
    const QString text = ocr_->has_text() ? recognised_text() : QString();
    if (text.isEmpty()) {
        host_.show_indicator(velqa::tr("No text was recognized", RECOGNISED_TEXT_CONTEXT));
        return;
    }
    PinManager* manager = PinManager::instance();
    // Pins are matched by their text: asking again for the same text points out the pin already
    // open.
    if (PinWindow* existing = manager->find_text_pin(text)) {
        manager->point_out_pin(existing);
        return;
    }
    double view_scale = 1.0;
    if (const CanvasView* view = host_.canvas_view()) {
        // The determinant is the area scale, so its root is the length scale: a view at 2x in both
        // directions has 4, giving 2.0. The absolute value serves mirrored views, whose
        // determinant is negative; a zero one leaves 1.0.
        const double det = std::abs(view->transform().determinant());
        if (det > 0)
            view_scale = std::sqrt(det);
    }
    // A wanted font twice as large as the page's own gives a zoom of 2.0.
    const double zoom = text_pin_font_size(ocr_->lines(), view_scale) / double(TEXT_PAGE_FONT_PIXELS);
    const QWidget* window = host_.host_widget();
    // Geometry and zoom are taken now and captured by value, since this pin may be closed by the
    // time the content is ready.
    const QRect source = window->frameGeometry();
    const QRect available = window->screen() ? window->screen()->availableGeometry() : QRect();
    ToolSettingsManager* settings = host_.settings_store();
    start_text_content_job(
        text, QString(), false, QCoreApplication::instance(),
        [source, available, zoom, settings](std::unique_ptr<PinTextContent> content) {
            const QSize page = content->page_size;
            // The position is worked out for the zoomed size: a 400 by 200 page at zoom 1.5 is
            // placed as 600 by 300, though the pin is zoomed later.
            const QSize scaled(int(std::lround(page.width() * zoom)), int(std::lround(page.height() * zoom)));
            const QPoint position = text_pin_position(source, available, scaled);
            PinWindow* pin = PinManager::instance()->create_text_pin(std::move(content), position, settings);
            // A pin that already has a zoom other than 1 keeps it, and a target within a millionth
            // of 1 needs no resize.
            if (!pin || pin->zoom_scale() != 1.0 || std::abs(zoom - 1.0) <= 1e-6)
                return;
            QPointer<PinWindow> shown(pin);
            when_exposed(pin, [shown, zoom] {
                if (shown && !shown->is_closing())
                    shown->zoom_to(zoom, 0.0, 0.0);
            });
        },
        false);
}

bool PinRecognisedText::filter_selection(QEvent* event)
{
    PinTextSelection* selection = ocr_->selection();
    // False leaves the event to the caller, so strokes drawn while annotating do not select text.
    if (host_.drawing_active() || !selection)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return selection->handle_press(mouse);
    case QEvent::MouseButtonDblClick:
        return selection->handle_double_click(mouse);
    case QEvent::MouseMove:
        return selection->handle_move(mouse);
    case QEvent::MouseButtonRelease:
        return selection->handle_release(mouse);
    default:
        return false;
    }
}

void PinRecognisedText::toggle_selection()
{
    if (host_.is_closing() || !host_.content().selects_recognised_text())
        return;
    const bool on = ocr_->toggle_text_enabled();
    host_.show_indicator(on ? velqa::tr("Text selection on", RECOGNISED_TEXT_CONTEXT)
                            : velqa::tr("Text selection off", RECOGNISED_TEXT_CONTEXT));
}

void PinRecognisedText::set_view_active(bool on)
{
    ocr_->set_view_active(on);
}

bool PinRecognisedText::copy_selection()
{
    PinTextSelection* selection = ocr_->selection();
    return selection && selection->copy_selection();
}

bool PinRecognisedText::clear_selection()
{
    PinTextSelection* selection = ocr_->selection();
    return selection && selection->clear_selection();
}

QString PinRecognisedText::selected_text() const
{
    const PinTextSelection* selection = ocr_->selection();
    return selection ? selection->selected_text() : QString();
}

bool PinRecognisedText::handle_selection_key(QKeyEvent* event)
{
    PinTextSelection* selection = ocr_->selection();
    if (host_.drawing_active() || !selection)
        return false;
    return selection->handle_key(event);
}

} // namespace velqa
