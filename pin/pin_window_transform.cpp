// PinWindow's quarter turns and mirrors: the scene stays unrotated, the window and view turn.

#include "canvas/pin_canvas.h"
#include "pin/pin_geometry.h"
#include "pin/pin_toolbar.h"
#include "pin/pin_window.h"

namespace velqa {

void PinWindow::rotate_right()
{
    image_transform_.rotate_right();
    apply_image_transform();
}

void PinWindow::rotate_left()
{
    image_transform_.rotate_left();
    apply_image_transform();
}

void PinWindow::flip_horizontal()
{
    image_transform_.flip_h = !image_transform_.flip_h;
    apply_image_transform();
}

void PinWindow::flip_vertical()
{
    image_transform_.flip_v = !image_transform_.flip_v;
    apply_image_transform();
}

// A default ImageTransform drops all turns and mirrors at once; the zoom is kept.
void PinWindow::reset_transform()
{
    image_transform_ = ImageTransform{};
    apply_image_transform();
}

void PinWindow::apply_image_transform()
{
    apply_transform_geometry();
    image_transform_.log_applied();
}

// Fits the window to the turned image around its old centre, then brings the view, background,
// buttons and toolbar in line with it.
void PinWindow::apply_transform_geometry()
{
    if (closing_)
        return;
    const QSize size = scaled_size(image_transform_.transformed_size(base_size_), zoom_scale_);
    const QRect old = geometry();
    // A 400 by 200 window at (100, 100) turned a quarter becomes 200 by 400 at (200, 0), so its
    // centre stays at (300, 200).
    const int left = old.left() + old.width() / 2 - size.width() / 2;
    const int top = old.top() + old.height() / 2 - size.height() / 2;
    setGeometry(QRect(QPoint(left, top), size));
    if (canvas_)
        canvas_->invalidate();
    // The view transform follows the new geometry before the background is refreshed, and the
    // background is invalidated first so that a picture cached for the earlier orientation is not
    // kept.
    update_view_transform();
    content_->invalidate_background();
    refresh_background_for_scale();
    place_control_buttons();
    if (toolbar_ && toolbar_->isVisible())
        toolbar_->request_reposition();
    update();
}

} // namespace velqa
