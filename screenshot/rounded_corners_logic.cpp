/*
 * Keeps one switch and one radius and applies them through hooks on the selection item, the mask
 * and the export service. The hooks read both members when they run, so a change needs no new
 * installation: it updates the member, then the stored setting, then asks for a repaint. The
 * object also filters the button's events, to show the slider card while the switch is on and to
 * start its hide timer. The hooks capture this, so uninstall() has to run while this object and
 * the hooked ones still live.
 */
#include "screenshot/rounded_corners_logic.h"

#include "canvas/mask_overlay_widget.h"
#include "canvas/selection_item.h"
#include "canvas/selection_model.h"
#include "core/logger.h"
#include "screenshot/export_service.h"
#include "screenshot/rounded_slider_popup.h"
#include "settings/appearance_settings.h"
#include "settings/tool_settings_manager.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSettings>
#include <QSlider>
#include <QTimer>

#include <algorithm>

namespace velqa {

namespace {

const char* const ROUNDED_CORNERS_TAG = "RoundedCorners";
const QString ENABLED_PATH = QStringLiteral("app/screenshot_rounded_enabled");
const QString RADIUS_PATH = QStringLiteral("app/screenshot_rounded_radius");

// One corner of the hole: cx, cy is the top-left of its r by r square, and start_angle is where
// its quarter pie begins, in Qt's degrees (0 at three o'clock, counter-clockwise).
struct Corner {
    int cx;
    int cy;
    int start_angle;
    QPoint circle_offset; // the circle square's top-left from the corner point, in radii
};

} // namespace

RoundedCornersLogic::RoundedCornersLogic(QWidget* parent, QAbstractButton* button, SelectionItem* item,
                                         MaskOverlayWidget* mask, ExportService* export_service, SelectionModel* model,
                                         ToolSettingsManager* settings)
    : QObject(parent), button_(button), item_(item), mask_(mask), export_(export_service), model_(model),
      settings_(settings)
{
    // Without settings the member defaults stay: switched off, radius 16.
    if (settings_) {
        enabled_ = settings_->screenshot_rounded_enabled();
        radius_ = settings_->screenshot_rounded_radius();
    }
    auto* popup = new RoundedSliderPopup(parent);
    popup_ = popup;
    // Set before radius_changed is connected below, so loading the stored radius does not write it
    // back or ask for a repaint.
    popup->slider()->setValue(radius_);
    if (button_) {
        // The button takes the stored state silently; otherwise its toggle handlers would run as
        // if the user had clicked.
        const QSignalBlocker blocker(button_);
        button_->setChecked(enabled_);
    }
    connect(popup, &RoundedSliderPopup::radius_changed, this, &RoundedCornersLogic::on_radius_changed);
    // The filter exists to serve the card, so it goes with it. With this as the context, the
    // connection ends by itself if this object is destroyed first.
    connect(popup, &QObject::destroyed, this, [this] {
        if (button_)
            button_->removeEventFilter(this);
    });
    if (button_) {
        button_->setMouseTracking(true);
        button_->installEventFilter(this);
    }
    install_render_hook();
    install_mask_hook();
    install_export_hook();
}

RoundedCornersLogic::~RoundedCornersLogic() = default;

void RoundedCornersLogic::install_render_hook()
{
    if (!item_)
        return;
    item_->set_render_hook([this](QPainter* painter) { return render_selection(painter); });
    render_hook_installed_ = true;
}

void RoundedCornersLogic::install_mask_hook()
{
    if (mask_)
        mask_hook_id_ = mask_->add_paint_hook([this](QPaintEvent*) { paint_mask_corners(); });
}

void RoundedCornersLogic::install_export_hook()
{
    if (export_)
        export_hook_id_ =
            export_->add_export_hook([this](const QImage& image, const QRectF&) { return cut_corners(image); });
}

void RoundedCornersLogic::uninstall()
{
    if (render_hook_installed_) {
        if (item_)
            item_->set_render_hook({});
        // The flag keeps a second call from clearing a hook that someone else may have set on the
        // item since.
        render_hook_installed_ = false;
    }
    if (mask_)
        mask_->remove_paint_hook(mask_hook_id_);
    if (export_)
        export_->remove_export_hook(export_hook_id_);
    // The card vanishes at once but is deleted from the event loop; its destroyed signal then
    // takes the event filter off the button.
    if (popup_) {
        popup_->hide();
        popup_->deleteLater();
    }
}

void RoundedCornersLogic::store(const QString& path, const QVariant& value) const
{
    // With no settings, or no store for the path, the value holds for this object's life but is
    // not saved.
    if (!settings_)
        return;
    if (QSettings* store = settings_->store_for_path(path))
        store->setValue(path, value);
}

void RoundedCornersLogic::repaint_selection() const
{
    if (item_)
        item_->request_update();
    if (mask_)
        mask_->update();
}

void RoundedCornersLogic::set_enabled(bool on)
{
    enabled_ = on;
    log_debug({"圆角截图: {state}  r={radius}",
               {{"state", on ? QStringLiteral("ON") : QStringLiteral("OFF")}, {"radius", radius_}}},
              ROUNDED_CORNERS_TAG);
    store(ENABLED_PATH, on);
    if (popup_) {
        if (on) {
            // A hide still pending from an earlier leave would close the card just shown.
            popup_->hide_timer()->stop();
            popup_->show_for(button_);
        } else {
            popup_->hide();
        }
    }
    repaint_selection();
}

// Runs for each value the slider passes through, so a drag stores and repaints step by step.
void RoundedCornersLogic::on_radius_changed(int value)
{
    radius_ = value;
    log_debug({"圆角半径: {value}", {{"value", value}}}, ROUNDED_CORNERS_TAG);
    store(RADIUS_PATH, value);
    repaint_selection();
}

// Returns false, with nothing drawn, when the corners are off or the radius is 0, and true when it
// drew the frame or there is no valid rectangle to frame.
bool RoundedCornersLogic::render_selection(QPainter* painter) const
{
    const QRectF rect = model_->rect();
    if (!rect.isValid())
        return true;
    if (!enabled_ || radius_ <= 0)
        return false;
    const AppearanceSettings& look = AppearanceSettings::instance();
    QPen pen(QBrush(look.theme_color), look.selection_border_width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter->save();
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->drawRoundedRect(rect, radius_, radius_, Qt::AbsoluteSize);
    painter->restore();
    // Drawn after restore(), so the handles do not inherit the frame's pen and brush.
    if (item_ && item_->handles_fit())
        item_->draw_handles(painter, rect, true);
    return true;
}

void RoundedCornersLogic::paint_mask_corners() const
{
    const int r = radius_;
    if (!enabled_ || r <= 0 || !mask_ || !model_->rect().isValid())
        return;
    const QRect hole = mask_->scene_to_widget(model_->rect());
    const int x1 = hole.left(), y1 = hole.top(), x2 = hole.right(), y2 = hole.bottom();
    // Below two radii in either direction the corner squares would overlap, so nothing is painted:
    // at r = 16 a hole 31 pixels wide is skipped, one of 32 is not.
    if (x2 - x1 + 1 < 2 * r || y2 - y1 + 1 < 2 * r)
        return;
    // Qt allows painting on a widget during its paint event, which is why this runs as the mask's
    // paint hook.
    QPainter painter(mask_);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(mask_->mask_color());
    // QRect's right() and bottom() are the last pixels inside, hence the + 1: a hole from 100 to
    // 299 with r = 16 has its right squares at 284, covering 284 to 299.
    const Corner corners[] = {
        {x1, y1, 90, {0, 0}},
        {x2 - r + 1, y1, 0, {-1, 0}},
        {x1, y2 - r + 1, 180, {0, -1}},
        {x2 - r + 1, y2 - r + 1, 270, {-1, -1}},
    };
    for (const Corner& c : corners) {
        QPainterPath square;
        square.addRect(c.cx, c.cy, r, r);
        // The full circle that the corner's arc belongs to, 2r wide. For the right square at 284
        // it starts at 284 - 16 = 268, which puts its centre at 284, the square's inner edge.
        const QRectF circle(c.cx + c.circle_offset.x() * r, c.cy + c.circle_offset.y() * r, 2 * r, 2 * r);
        QPainterPath pie;
        pie.moveTo(circle.center());
        pie.arcTo(circle, c.start_angle, 90);
        pie.closeSubpath();
        // The square less the quarter pie is the sliver outside the arc, filled with the mask's
        // own colour.
        painter.drawPath(square.subtracted(pie));
    }
}

QImage RoundedCornersLogic::cut_corners(const QImage& image) const
{
    if (!enabled_ || radius_ <= 0 || image.isNull())
        return image;
    const int w = image.width();
    const int h = image.height();
    // The radius shrinks to half the shorter side: 16 on a 100 x 20 image becomes 10. An image one
    // pixel wide or high gives 0 and is returned as it came.
    const int r = std::min({radius_, w / 2, h / 2});
    if (r <= 0)
        return image;
    // Starts fully transparent in a format with alpha, so what the clip keeps out stays
    // transparent even if the source has no alpha channel.
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    out.fill(0);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, w, h), r, r, Qt::AbsoluteSize);
    painter.setClipPath(clip);
    painter.drawImage(0, 0, image);
    painter.end();
    log_debug({"圆角裁剪完成: r={r}", {{"r", r}}}, ROUNDED_CORNERS_TAG);
    return out;
}

// Returns false on every path, so the button still handles its own events.
bool RoundedCornersLogic::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != button_ || !popup_ || !enabled_)
        return false;
    if (event->type() == QEvent::Enter) {
        popup_->hide_timer()->stop();
        popup_->show_for(button_);
    } else if (event->type() == QEvent::Leave) {
        // The delay gives the pointer time to cross the gap to the card, whose enterEvent stops
        // this timer.
        popup_->hide_timer()->start();
    }
    return false;
}

RoundedSliderPopup* RoundedCornersLogic::popup() const
{
    return popup_;
}

} // namespace velqa
