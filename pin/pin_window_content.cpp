// PinWindow's side of its content: opening an animation, a text page or file cards in place of
// the image it was made with, and the calls that reach one kind of content.
#include "canvas/pin_canvas.h"
#include "pin/animation_pin_content.h"
#include "pin/file_pin_content.h"
#include "pin/pin_animation.h"
#include "pin/pin_geometry.h"
#include "pin/pin_text_content.h"
#include "pin/pin_window.h"
#include "pin/text_pin_content.h"

#include <QMouseEvent>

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

QPixmap PinWindow::render_content_pixmap(double scale) const
{
    return content_->render_pixmap(scale);
}

// ---- animation ---------------------------------------------------------------------------------

void PinWindow::open_animation(AnimationSource source)
{
    if (closing_ || content_->animation_content() || !source.animated)
        return;
    content_ = std::make_unique<AnimationPinContent>(*this, std::move(source), base_pixmap());
    // An animation is not annotated: its toolbar goes, and stays away.
    hide_toolbar();
}

PinAnimation* PinWindow::animation() const
{
    const AnimationPinContent* shown = content_->animation_content();
    return shown ? shown->animation() : nullptr;
}

WaitBar* PinWindow::wait_bar() const
{
    const AnimationPinContent* shown = content_->animation_content();
    return shown ? shown->wait_bar() : nullptr;
}

void PinWindow::on_animation_seek_progress(int done, int target)
{
    if (AnimationPinContent* shown = content_->animation_content())
        shown->on_seek_progress(done, target);
}

void PinWindow::place_wait_bar()
{
    if (AnimationPinContent* shown = content_->animation_content())
        shown->place_wait_bar();
}

void PinWindow::copy_current_frame()
{
    if (AnimationPinContent* shown = content_->animation_content())
        shown->copy_current_frame();
}

void PinWindow::copy_animation()
{
    if (AnimationPinContent* shown = content_->animation_content())
        shown->copy_animation();
}

void PinWindow::save_animation()
{
    if (AnimationPinContent* shown = content_->animation_content())
        shown->save_animation();
}

// ---- text page ---------------------------------------------------------------------------------

void PinWindow::set_text_content(std::unique_ptr<PinTextContent> content)
{
    // A text pin renders its page for the size it shows; it keeps no full-size pixmap.
    content_ = std::make_unique<TextPinContent>(*this, std::move(content));
    refresh_background_for_scale();
}

const PinTextContent* PinWindow::text_content() const
{
    const TextPinContent* page = content_->text_page();
    return page ? page->page() : nullptr;
}

bool PinWindow::text_relayout_running() const
{
    const TextPinContent* page = content_->text_page();
    return page && page->relayout_running();
}

void PinWindow::toggle_text_formatting()
{
    if (TextPinContent* page = content_->text_page())
        page->toggle_formatting();
}

void PinWindow::copy_plain_text()
{
    if (TextPinContent* page = content_->text_page())
        page->copy_plain_text();
}

// ---- file cards --------------------------------------------------------------------------------

void PinWindow::open_files(const PinFileCard& card)
{
    if (closing_)
        return;
    QPixmap first = base_pixmap();
    // The earlier drop target lets go of the view before the new one takes it.
    content_->shutdown();
    content_ = std::make_unique<FilePinContent>(*this, card, std::move(first));
    refresh_background_for_scale();
}

const PinFileCard* PinWindow::file_card() const
{
    const FilePinContent* files = content_->files();
    return files ? files->card() : nullptr;
}

PinFileSelection* PinWindow::file_selection() const
{
    const FilePinContent* files = content_->files();
    return files ? files->selection() : nullptr;
}

int PinWindow::file_card_index_at(QPoint global) const
{
    const FilePinContent* files = content_->files();
    return files ? files->index_at(global) : -1;
}

bool PinWindow::open_file_at(QPoint global)
{
    FilePinContent* files = content_->files();
    return files && files->open_at(global);
}

bool PinWindow::on_file_card(const QMouseEvent* event) const
{
    return content_->takes_press(event);
}

} // namespace velqa
