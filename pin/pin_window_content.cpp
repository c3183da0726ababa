// PinWindow's side of its content: another content in place of the image it was made with (an
// animation, a text page or file cards), and a new image of another size at the same zoom.
#include "canvas/pin_canvas.h"
#include "pin/pin_geometry.h"
#include "pin/pin_window.h"

namespace velqa {

void PinWindow::replace_base_image(const QImage& image)
{
    base_size_ = image.size();
    if (canvas_)
        canvas_->replace_image(image);
    const QRect old = geometry();
    setGeometry(QRect(old.topLeft(), scaled_size(image_transform_.transformed_size(base_size_), zoom_scale_)));
    update_view_transform();
    content_->invalidate_background();
    refresh_background_for_scale();
    update();
}

void PinWindow::set_content(const ContentMaker& make)
{
    if (closing_)
        return;
    std::unique_ptr<PinContent> content = make(*this);
    if (!content)
        return;
    // The earlier content lets go of the view (a drop target, a scaling in flight) first.
    content_->shutdown();
    content_ = std::move(content);
    // A content that is not annotated sends the toolbar away, for good.
    if (!content_->takes_annotations())
        hide_toolbar();
    // An animation shows no toolbar, so neither its hover button.
    update_control_buttons();
}

} // namespace velqa
