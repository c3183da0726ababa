/*
 * Switches a pin window between its full geometry and a small window fitted on one part of the
 * scene. Entering saves the geometry, picks the centre or region to show, sets the mode flag and
 * then resizes; leaving clears that state before it puts the saved size back. The view is refitted
 * from the stored centre or region alone, so the fit can be repeated after a resize.
 */
#include "pin/pin_thumbnail_state.h"

#include "canvas/canvas_scene.h"
#include "canvas/canvas_view.h"
#include "canvas/pin_canvas.h"
#include "core/logger.h"
#include "pin/pin_context.h"
#include "pin/pin_parts.h"

#include <QCursor>

#include <algorithm>
#include <cmath>

namespace velqa {

namespace {

const char* const THUMBNAIL_STATE_LOG_TAG = "PinWindow";
constexpr int MIN_SIDE = 3;

int rounded_away(double value)
{
    return static_cast<int>(std::round(value));
}

const PinCommand THUMBNAIL_ROWS[] = {
    {.id = "thumbnail_mode",
     .label = VELQA_COMMAND_TEXT("PinWindow", "Thumbnail mode"),
     .key = SettingKeyId::inapp_thumbnail,
     .menu = PIN_MENU,
     .shown = pin_shown::always,
     .checked = [](const PinMenuState& s) { return s.thumbnail; },
     .run = run_on<&PinParts::thumbnail, &PinThumbnailState::toggle>},
    {.id = "thumbnail",
     .label = VELQA_COMMAND_TEXT("SettingsDialog", "Toggle Thumbnail"),
     .icon = "缩略图.svg",
     .page = PIN_PAGE,
     .key = SettingKeyId::inapp_thumbnail,
     .key_scopes = pin_key_scope::normal,
     .mouse = "thumbnail",
     .run = taken<[](PinParts& p, const PinCommandCall&) {
         // Toggling changes the window's geometry, so the lock is asked as for a move; when it
         // refuses, the mode stays as it is.
         if (!p.context.lock_refuses(QStringLiteral("move")))
             p.thumbnail->toggle();
     }>},
};

} // namespace

std::span<const PinCommand> PinThumbnailState::commands()
{
    return THUMBNAIL_ROWS;
}

// Expects the mode to be off: the geometry is saved unconditionally, so entering twice would store
// the thumbnail's size as the full one. toggle and enter_region test the flag first.
void PinThumbnailState::enter(std::optional<QRectF> region)
{
    CanvasView* view = context_.view;
    if (!view || context_.modes.closing)
        return;
    saved_geometry_ = context_.window.geometry();
    has_saved_geometry_ = true;

    const QPoint cursor = QCursor::pos();
    QPoint anchor;
    if (context_.window.frameGeometry().contains(cursor)) {
        // Read through the full pin's transform and position, so this has to come before the
        // resize.
        scene_center_ = view->mapToScene(view->viewport()->mapFromGlobal(cursor));
        anchor = cursor;
    } else {
        const QRect g = context_.window.geometry();
        anchor = QPoint((g.left() + g.right()) / 2, (g.top() + g.bottom()) / 2);
        scene_center_ = QPointF(context_.base_size.width() / 2.0, context_.base_size.height() / 2.0);
    }
    has_center_ = true;
    has_region_ = region.has_value();
    region_ = region.value_or(QRectF());

    QRect target;
    if (region) {
        const QRect shown = view->mapFromScene(*region).boundingRect();
        const QPoint top_left = view->viewport()->mapToGlobal(shown.topLeft());
        scene_center_ = region->center();
        // The region keeps its on-screen size, rounded and held to at least MIN_SIDE: 40.4 x 1 at
        // scale 2 gives 80.8 x 2, hence a window of 81 x 3.
        const QRectF sized = view->transform().mapRect(QRectF(QPointF(0, 0), region->size()));
        target = QRect(top_left, QSize(std::max(MIN_SIDE, rounded_away(sized.width())),
                                       std::max(MIN_SIDE, rounded_away(sized.height()))));
    } else {
        target = QRect(anchor - QPoint(side_ / 2, side_ / 2), QSize(side_, side_));
    }
    // Active before the resize, so that the resize fits the thumbnail rather than the full pin.
    context_.modes.thumbnail = true;
    context_.window.setGeometry(target);
    // Read back from the window instead of taken from target, so that exit counts only movement
    // after this point, even if the window did not land exactly on target.
    thumb_origin_ = context_.window.geometry().topLeft();
    update_view();
    frame_.thumbnail_changed(true);
    log_debug({"进入缩略图模式，场景中心: ({scene_x:.1f}, {scene_y:.1f})",
               {{"scene_x", scene_center_.x()}, {"scene_y", scene_center_.y()}}},
              THUMBNAIL_STATE_LOG_TAG);
}

void PinThumbnailState::enter_region(const QRectF& scene_rect)
{
    if (context_.modes.thumbnail || !context_.canvas || !context_.canvas->scene())
        return;
    // A selection partly outside the canvas shrinks to the part inside; one wholly outside leaves
    // no area and is ignored.
    const QRectF clipped = scene_rect.intersected(context_.canvas->scene()->sceneRect());
    if (!(clipped.width() > 0) || !(clipped.height() > 0))
        return;
    enter(clipped);
}

void PinThumbnailState::exit()
{
    if (!has_saved_geometry_ || !has_center_) {
        context_.modes.thumbnail = false;
        return;
    }
    // With the thumbnail placed at (180, 160) and dragged to (200, 150), moved is (20, -10), so a
    // pin saved at (100, 100) returns at (120, 90).
    const QPoint moved = context_.window.geometry().topLeft() - thumb_origin_;
    // Cleared before the resize: an update_view it triggers then finds no centre and leaves the
    // view alone.
    context_.modes.thumbnail = false;
    has_center_ = false;
    has_saved_geometry_ = false;
    has_region_ = false;
    context_.window.setGeometry(QRect(saved_geometry_.topLeft() + moved, saved_geometry_.size()));
    frame_.thumbnail_changed(false);
    log_debug("退出缩略图模式", THUMBNAIL_STATE_LOG_TAG);
}

void PinThumbnailState::toggle()
{
    if (context_.modes.closing)
        return;
    if (context_.modes.thumbnail)
        exit();
    else
        enter();
}

void PinThumbnailState::update_view()
{
    if (!context_.view || !has_center_)
        return;
    const QTransform base;
    if (has_region_) {
        fit_view(base, region_);
        return;
    }
    const QSize image = context_.base_size;
    const double half = side_ / 2.0;
    // Keeps the square inside the image. For an image 400 wide, side 100 and centre x 20, left
    // would be -30 and becomes 0, which moves the centre to 50. An image narrower than the side
    // also starts at 0.
    const double left = std::max(
        0.0, std::min(double(rounded_away(scene_center_.x() - half)), double(std::max(0, image.width() - side_))));
    const double top = std::max(
        0.0, std::min(double(rounded_away(scene_center_.y() - half)), double(std::max(0, image.height() - side_))));
    scene_center_ = QPointF(left + half, top + half);
    fit_view(base, QRectF(left, top, side_, side_));
}

void PinThumbnailState::fit_view(const QTransform& transform, const QRectF& rect)
{
    CanvasView* view = context_.view;
    if (!view || !(rect.width() > 0) || !(rect.height() > 0))
        return;
    const QSize viewport = view->viewport()->size();
    // The smaller ratio keeps the whole rectangle visible: 50 x 25 in a 100 x 100 viewport gives
    // min(4, 2) = 2. The scale is applied to the transform passed in, not to the view's current
    // one, so repeated fits do not add up.
    const double scale = std::min(viewport.height() / rect.height(), viewport.width() / rect.width());
    QTransform fitted = transform;
    fitted.scale(scale, scale);
    view->setTransform(fitted);
    view->centerOn(rect.center());
}

} // namespace velqa
