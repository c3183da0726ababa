// PinWindow's text pins: "Pin as text" from an image pin's recognised text, the page shown
// crisply at every display size, the formatting toggle and the text copy.

#include "canvas/canvas_scene.h"
#include "canvas/canvas_view.h"
#include "canvas/items/background_item.h"
#include "canvas/pin_canvas.h"
#include "core/logger.h"
#include "pin/pin_geometry.h"
#include "pin/pin_manager.h"
#include "pin/pin_ocr_manager.h"
#include "pin/pin_text_content.h"
#include "pin/pin_window.h"
#include "pin/text_pin_jobs.h"
#include "pin/text_pin_placement.h"
#include "ui/i18n.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <cmath>

namespace velqa {

namespace {

const char* const CONTEXT = "PinWindow";
const char* const LOG_TAG = "PinWindow";

// Runs a call once, when its window is first exposed, and goes.
class ExposeWatcher : public QObject {
  public:
    ExposeWatcher(QWindow* window, std::function<void()> call)
        : QObject(window), window_(window), call_(std::move(call))
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && event->type() == QEvent::Expose && window_->isExposed() && call_) {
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
    if (!window || window->isExposed()) {
        call();
        return;
    }
    new ExposeWatcher(window, std::move(call));
}

} // namespace

void PinWindow::pin_as_text()
{
    if (closing_ || text_content_ || !ocr_manager_)
        return;
    if (ocr_manager_->has_text()) {
        open_text_pin();
        return;
    }
    if (text_request_pending_)
        return;
    text_request_pending_ = true;
    QPointer<PinWindow> self(this);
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

void PinWindow::open_text_pin()
{
    const QString text = ocr_manager_ && ocr_manager_->has_text() ? ocr_manager_->text() : QString();
    if (text.isEmpty()) {
        show_indicator(velqa::tr("No text was recognized", CONTEXT));
        return;
    }
    PinManager* manager = PinManager::instance();
    if (PinWindow* existing = manager->find_text_pin(text)) {
        manager->point_out_pin(existing);
        return;
    }
    double view_scale = 1.0;
    if (canvas_view_) {
        const double det = std::abs(canvas_view_->transform().determinant());
        if (det > 0)
            view_scale = std::sqrt(det);
    }
    const double zoom = text_pin_font_size(ocr_manager_->lines(), view_scale) / double(TEXT_PAGE_FONT_PIXELS);
    const QRect source = frameGeometry();
    const QRect available = screen() ? screen()->availableGeometry() : QRect();
    ToolSettingsManager* settings = settings_;
    start_text_content_job(
        text, QString(), false, QCoreApplication::instance(),
        [source, available, zoom, settings](std::unique_ptr<PinTextContent> content) {
            const QSize page = content->page_size;
            const QSize scaled(int(std::lround(page.width() * zoom)), int(std::lround(page.height() * zoom)));
            const QPoint position = text_pin_position(source, available, scaled);
            PinWindow* pin = PinManager::instance()->create_text_pin(std::move(content), position, settings);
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

void PinWindow::set_text_content(std::unique_ptr<PinTextContent> content)
{
    text_content_ = std::move(content);
    ++text_generation_;
    // A text pin renders its page for the size it shows; it keeps no full-size pixmap.
    base_pixmap_ = QPixmap();
    // The page's lines are the pin's text layer: selectable and copied like recognised text.
    if (ocr_manager_)
        ocr_manager_->set_layout(text_content_->text_layout);
    draw_text_page_on_demand();
    background_size_valid_ = false;
    refresh_background_for_scale();
}

void PinWindow::draw_text_page_on_demand()
{
    if (!canvas_ || !canvas_->scene() || !canvas_->scene()->background_item())
        return;
    canvas_->scene()->background_item()->set_image_provider(
        [this] { return text_content_ ? text_content_->render_page(base_size_, 1.0) : QImage(); });
}

void PinWindow::refresh_text_page(QSize target)
{
    const quint64 generation = text_generation_;
    start_text_page_job(*text_content_, target, devicePixelRatioF(), this, [this, generation, target](QImage page) {
        if (closing_ || generation != text_generation_ || target != background_size_ || !canvas_)
            return;
        BackgroundItem* background = canvas_->scene()->background_item();
        if (!background)
            return;
        background->set_display_pixmap(QPixmap::fromImage(page),
                                       QTransform::fromScale(base_size_.width() / double(target.width()),
                                                             base_size_.height() / double(target.height())));
    });
}

QPixmap PinWindow::render_content_pixmap(double scale) const
{
    if (text_content_)
        return QPixmap::fromImage(text_content_->render_page(base_size_, scale));
    return base_pixmap_;
}

void PinWindow::toggle_text_formatting()
{
    if (!text_content_ || text_content_->rich_text.isEmpty())
        return;
    const bool current = rich_change_pending_ ? rich_wanted_ : text_content_->is_rich;
    rich_change_pending_ = true;
    rich_wanted_ = !current;
    if (!relayout_running_)
        relay_out_text();
}

void PinWindow::relay_out_text()
{
    relayout_running_ = true;
    const bool mode = rich_wanted_;
    start_text_content_job(
        text_content_->plain_text, text_content_->rich_text, mode, this,
        [this, mode](std::unique_ptr<PinTextContent> content) {
            relayout_running_ = false;
            if (closing_)
                return;
            if (mode != rich_wanted_) {
                relay_out_text();
                return;
            }
            rich_change_pending_ = false;
            const QImage page = std::move(content->page_image);
            content->page_pixmap = QPixmap();
            text_content_ = std::move(content);
            ++text_generation_;
            replace_text_page(page);
            if (ocr_manager_)
                ocr_manager_->set_layout(text_content_->text_layout);
            draw_text_page_on_demand();
        },
        true);
}

void PinWindow::replace_text_page(const QImage& page)
{
    base_size_ = page.size();
    if (canvas_)
        canvas_->replace_image(page);
    const QRect old = geometry();
    setGeometry(QRect(old.topLeft(), scaled_size(image_transform_.transformed_size(base_size_), zoom_scale_)));
    update_view_transform();
    background_size_valid_ = false;
    refresh_background_for_scale();
    update();
}

bool PinWindow::copy_text_pin_text()
{
    if (!text_content_)
        return false;
    copy_text_to_clipboard(text_content_->plain_text, QString());
    return true;
}

} // namespace velqa
