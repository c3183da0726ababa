/*
 * Ties a toggle button, a settings popup, an export hook and a painted preview to one set of
 * effect values. The constructor loads the values, fills the popup from them and only then listens
 * to it, so the filling is not written back to the settings. Afterwards each popup signal updates
 * a member, stores it and repaints the overlay if the preview shows the change. The export hook
 * depends on enabled_ alone, whereas the preview also needs the popup to be visible. shutdown has
 * to run before this object goes, because both hooks capture it.
 */
#include "toolbar/border_shadow_logic.h"

#include "canvas/mask_overlay_widget.h"
#include "canvas/selection_model.h"
#include "canvas/widgets/color_picker_button.h"
#include "core/logger.h"
#include "settings/tool_settings_manager.h"
#include "toolbar/border_shadow_effect.h"
#include "toolbar/border_shadow_popup.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>

namespace velqa {

namespace {

const char* const kBorderShadowTag = "BorderShadow";
// Keys under which changes are stored. The mode key is also read directly in load_settings; the
// other values are loaded through the manager's own getters.
const char* const kEnabledPath = "app/screenshot_border_enabled";
const char* const kPersistPath = "app/screenshot_border_persist";
const char* const kModePath = "app/screenshot_border_mode";
const char* const kSizePath = "app/screenshot_border_size";
const char* const kBorderColorPath = "app/screenshot_border_color";
const char* const kShadowColorPath = "app/screenshot_shadow_color";

// Each mode text other than "border" is treated as the shadow by the callers.
bool is_border(const QString& mode)
{
    return mode == QLatin1String("border");
}

// grow is half the pen width: added to the radius, it makes the inner edge of the stroke follow
// the selection's own corners.
void draw_outline(QPainter& painter, const QRectF& rect, int corner_radius, double grow)
{
    if (corner_radius < 1)
        painter.drawRect(rect);
    else
        painter.drawRoundedRect(rect, corner_radius + grow, corner_radius + grow);
}

} // namespace

BorderShadowLogic::BorderShadowLogic(QWidget* parent, QAbstractButton* toggle, MaskOverlayWidget* overlay,
                                     ExportHookList export_hooks, SelectionModel* selection,
                                     ToolSettingsManager* settings, CornerRadiusSource corner_radius)
    : QObject(parent), toggle_(toggle), overlay_(overlay), export_hooks_(std::move(export_hooks)),
      selection_(selection), settings_(settings), corner_radius_(std::move(corner_radius))
{
    load_settings();
    // The stored on/off state carries over to a new capture only while persistence is on.
    if (!persist_)
        enabled_ = false;
    popup_ = new BorderShadowPopup(parent);
    set_up_popup();
    if (toggle_) {
        // Setting the initial check state must not look like a click to whoever listens to the
        // button.
        const QSignalBlocker blocker(toggle_);
        toggle_->setChecked(enabled_);
    }
    connect(popup_, &BorderShadowPopup::mode_changed, this, &BorderShadowLogic::on_mode_changed);
    connect(popup_, &BorderShadowPopup::size_changed, this, &BorderShadowLogic::on_size_changed);
    connect(popup_, &BorderShadowPopup::shadow_color_changed, this, &BorderShadowLogic::on_shadow_color_changed);
    connect(popup_, &BorderShadowPopup::border_color_changed, this, &BorderShadowLogic::on_border_color_changed);
    connect(popup_, &BorderShadowPopup::persist_changed, this, &BorderShadowLogic::on_persist_changed);
    connect(popup_, &BorderShadowPopup::visibility_changed, this, &BorderShadowLogic::on_popup_visibility_changed);
    // The filter only serves the popup, so it is taken off the button once the popup is gone, for
    // instance when the parent deletes it first.
    connect(popup_, &QObject::destroyed, this, [this] {
        if (toggle_)
            toggle_->removeEventFilter(this);
    });
    if (toggle_) {
        toggle_->setMouseTracking(true);
        toggle_->installEventFilter(this);
    }
    // The returned id is kept for shutdown, where 0 means that no hook was added.
    if (overlay_)
        preview_hook_ = overlay_->add_paint_hook([this](QPaintEvent* event) { paint_preview(event); });
    if (export_hooks_.add)
        export_hook_ = export_hooks_.add([this](const QImage& image, const QRectF&) { return export_hook(image); });
}

// Without a settings manager the defaults from the class stay in force: border mode, size 21, both
// preset colours and the effect off.
void BorderShadowLogic::load_settings()
{
    if (settings_ == nullptr)
        return;
    enabled_ = settings_->screenshot_border_enabled();
    // Read from the store itself: the key table's own default is not the effect's.
    const QString mode_path = QString::fromLatin1(kModePath);
    mode_ = settings_->store_for_path(mode_path)->value(mode_path, QStringLiteral("border")).toString();
    size_ = settings_->screenshot_border_size();
    shadow_color_ = settings_->screenshot_shadow_color();
    border_color_ = settings_->screenshot_border_color();
    persist_ = settings_->screenshot_border_persist();
}

void BorderShadowLogic::set_up_popup()
{
    popup_->mode = mode_;
    popup_->update_mode_groups();
    {
        const QSignalBlocker blocker(popup_->size_slider());
        popup_->size_slider()->setValue(size_);
    }
    // The slider's signals are blocked, so the label has to be set by hand. It is read back from
    // the slider, which limits values to 1 to 50, so number and handle agree.
    popup_->size_value()->setText(QString::number(popup_->size_slider()->value()));
    popup_->shadow_color = shadow_color_;
    popup_->shadow_button()->set_color(QColor(shadow_color_));
    popup_->border_color = border_color_;
    popup_->border_button()->set_color(QColor(border_color_));
    const QSignalBlocker blocker(popup_->persist_box());
    popup_->persist_box()->setChecked(persist_);
}

void BorderShadowLogic::store(const char* path, const QVariant& value) const
{
    if (settings_ == nullptr)
        return;
    const QString key = QString::fromLatin1(path);
    settings_->store_for_path(key)->setValue(key, value);
}

void BorderShadowLogic::repaint_overlay() const
{
    if (overlay_)
        overlay_->update();
}

// Turning the effect on does not set preview_ here: showing the popup emits visibility_changed,
// and that handler switches the preview on.
void BorderShadowLogic::set_enabled(bool on)
{
    // Has to come before the popup is shown, since the visibility handler reads enabled_ to decide
    // on the preview.
    enabled_ = on;
    log_debug({"描边/阴影: {state}  mode={mode} size={size}",
               {{"state", on ? QStringLiteral("ON") : QStringLiteral("OFF")}, {"mode", mode_}, {"size", size_}}},
              kBorderShadowTag);
    store(kEnabledPath, on);
    if (!popup_)
        return;
    if (on) {
        // A hide still pending from an earlier leave would otherwise close the popup just after it
        // opens.
        popup_->hide_timer.stop();
        if (toggle_)
            popup_->show_at(toggle_);
        return;
    }
    popup_->hide();
    // A popup that is already hidden sends no hide event, so the preview is cleared and the
    // overlay repainted here as well.
    preview_ = false;
    repaint_overlay();
}

// Opens the popup while the pointer is over the enabled toggle. Leaving only starts the popup's
// 200 ms timer, which gives the pointer time to cross the gap, as entering the popup stops that
// timer. The result is false throughout, so the button still handles its own events.
bool BorderShadowLogic::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != toggle_ || !popup_ || !enabled_)
        return false;
    if (event->type() == QEvent::Enter) {
        popup_->hide_timer.stop();
        popup_->show_at(toggle_);
    } else if (event->type() == QEvent::Leave) {
        popup_->hide_timer.start();
    }
    return false;
}

void BorderShadowLogic::on_popup_visibility_changed(bool visible)
{
    preview_ = visible && enabled_;
    repaint_overlay();
}

void BorderShadowLogic::on_mode_changed(const QString& mode)
{
    mode_ = mode;
    log_debug({"模式切换: {mode}", {{"mode", mode}}}, kBorderShadowTag);
    store(kModePath, mode);
    if (preview_)
        repaint_overlay();
}

void BorderShadowLogic::on_size_changed(int size)
{
    size_ = size;
    store(kSizePath, size);
    if (preview_)
        repaint_overlay();
}

void BorderShadowLogic::on_shadow_color_changed(const QString& color)
{
    shadow_color_ = color;
    store(kShadowColorPath, color);
    // A colour for the mode not in use is stored but changes nothing on screen, so no repaint is
    // needed.
    if (preview_ && !is_border(mode_))
        repaint_overlay();
}

void BorderShadowLogic::on_border_color_changed(const QString& color)
{
    border_color_ = color;
    store(kBorderColorPath, color);
    if (preview_ && is_border(mode_))
        repaint_overlay();
}

// Leaves enabled_ alone: the flag takes effect when the next instance is constructed and decides
// whether the stored on/off state is kept.
void BorderShadowLogic::on_persist_changed(bool persist)
{
    persist_ = persist;
    store(kPersistPath, persist);
}

QColor BorderShadowLogic::current_color() const
{
    return QColor(is_border(mode_) ? border_color_ : shadow_color_);
}

int BorderShadowLogic::corner_radius() const
{
    return corner_radius_ ? corner_radius_() : 0;
}

// Passes the picture through unchanged while the effect is off or the picture is null. Otherwise
// the result is larger than the input: 100 x 50 with size 21 becomes 142 x 92.
QImage BorderShadowLogic::export_hook(const QImage& image) const
{
    if (!enabled_ || image.isNull())
        return image;
    if (is_border(mode_))
        return add_border(image, size_, current_color(), corner_radius());
    return add_shadow(image, size_, current_color(), corner_radius());
}

void BorderShadowLogic::paint_preview(QPaintEvent*)
{
    if (!preview_ || selection_ == nullptr || !overlay_)
        return;
    const QRectF selected = selection_->rect();
    // Written as a negated comparison so that a NaN extent is rejected along with zero and
    // negative ones.
    if (!(selected.width() > 0) || !(selected.height() > 0))
        return;
    const QRect r = overlay_->scene_to_widget(selected);
    if (r.width() < 2 || r.height() < 2)
        return;
    // Opens a painter on the overlay itself, which Qt allows only during that widget's paint
    // event, so this must be reached through the paint hook.
    QPainter painter(overlay_);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = current_color();
    const int radius = corner_radius();
    if (!is_border(mode_)) {
        paint_shadow_rings(painter, r, size_, color, radius);
        return;
    }
    painter.setPen(QPen(color, size_, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    const double half = size_ / 2.0;
    // The frame lies wholly outside the selection. For a 100 x 50 selection at (200, 100) and size
    // 10 the path is (195, 95, 110, 60), and its left stroke covers 190 to 200.
    draw_outline(painter, QRectF(r.left() - half, r.top() - half, r.width() + size_, r.height() + size_), radius, half);
}

// A second call does nothing, so the owner may call it from more than one place.
void BorderShadowLogic::shutdown()
{
    if (shut_down_)
        return;
    shut_down_ = true;
    if (overlay_ && preview_hook_ != 0)
        overlay_->remove_paint_hook(preview_hook_);
    if (export_hooks_.remove && export_hook_ != 0)
        export_hooks_.remove(export_hook_);
    if (popup_) {
        // The popup's signals are still connected, so hiding a visible popup also clears preview_
        // and repaints the overlay, by now without the preview hook. Deletion waits for the event
        // loop, so a popup event still being handled can finish.
        popup_->hide();
        popup_->deleteLater();
    }
}

BorderShadowPopup* BorderShadowLogic::popup() const
{
    return popup_;
}

} // namespace velqa
