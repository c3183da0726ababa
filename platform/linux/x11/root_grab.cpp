/*
 * Copies one fixed rectangle of the root window into a full-size frame of four bytes per pixel.
 * The constructor cuts the rectangle to the root once, and every later read fetches just that part
 * and writes it at its offset in the frame. Reads never touch the border around the part, so the
 * own buffer keeps the opaque black it was filled with at the start.
 */
#include "platform/linux/x11/root_grab.h"

#include "platform/linux/x11/image.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace velqa::x11 {

RootGrab::RootGrab(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, bool shared_memory)
    : x_(x), y_(y), width_(width), height_(height)
{
    if (width <= 0 || height <= 0)
        throw std::runtime_error("invalid capture size: " + std::to_string(width) + "x" + std::to_string(height));
    if (!connection_.ok())
        throw std::runtime_error("cannot open the X display");
    const xcb_screen_t* screen = connection_.screen();
    const std::int32_t right = std::min<std::int32_t>(x + width, screen->width_in_pixels);
    const std::int32_t bottom = std::min<std::int32_t>(y + height, screen->height_in_pixels);
    clip_x_ = std::max(x, 0);
    clip_y_ = std::max(y, 0);
    // On a root 1920 wide, x -100 and width 300 give right 200, clip_x_ 0 and clip_w_ 200. With x
    // 2000 the difference is -80, and the max turns it into 0, which grab() takes as nothing to
    // read.
    clip_w_ = std::max(0, right - clip_x_);
    clip_h_ = std::max(0, bottom - clip_y_);
    pixels_.assign(std::size_t(width) * std::size_t(height) * 4, 0);
    for (std::size_t i = 3; i < pixels_.size(); i += 4)
        pixels_[i] = 255;
    if (shared_memory && clip_w_ > 0 && clip_h_ > 0 && shm_available(connection_.get())) {
        segment_ = std::make_unique<ShmSegment>(connection_.get(), std::size_t(clip_w_) * clip_h_ * 4);
        // Dropping a segment that did not come up sends later reads to GetImage and keeps
        // shared_memory() truthful.
        if (!segment_->ok())
            segment_.reset();
    }
}

std::vector<std::uint8_t>* RootGrab::grab()
{
    if (clip_w_ == 0 || clip_h_ == 0)
        return &pixels_; // wholly outside the root: black
    return read_clipped(pixels_.data()) ? &pixels_ : nullptr;
}

bool RootGrab::grab_into(std::span<std::uint8_t> out)
{
    if (out.size() != pixels_.size())
        return false;
    if (clip_w_ == width_ && clip_h_ == height_)
        return read_clipped(out.data());
    // Partly outside the root: the black around it is kept in the own buffer.
    const std::vector<std::uint8_t>* pixels = grab();
    if (pixels == nullptr)
        return false;
    std::memcpy(out.data(), pixels->data(), out.size());
    return true;
}

bool RootGrab::read_clipped(std::uint8_t* frame)
{
    const std::size_t stride = std::size_t(width_) * 4;
    const std::size_t source_stride = std::size_t(clip_w_) * 4;
    // With x_ -100 and clip_x_ 0 the copy starts 400 bytes into the row.
    std::uint8_t* target = frame + std::size_t(clip_y_ - y_) * stride + std::size_t(clip_x_ - x_) * 4;
    const auto x = static_cast<std::int16_t>(clip_x_), y = static_cast<std::int16_t>(clip_y_);
    const auto w = static_cast<std::uint16_t>(clip_w_), h = static_cast<std::uint16_t>(clip_h_);
    // A refused segment read falls through to GetImage for this grab; the segment is kept and
    // tried again next time.
    if (segment_ && segment_->read(connection_.root(), x, y, w, h)) {
        copy_opaque_rows(segment_->data(), source_stride, target, stride, clip_w_, clip_h_);
        return true;
    }
    const auto image = get_image(connection_.get(), connection_.root(), x, y, w, h);
    // A screen with fewer than four bytes per pixel sends a shorter image, and copying it would
    // run past the reply's end.
    if (!image || static_cast<std::size_t>(xcb_get_image_data_length(image.get())) < source_stride * clip_h_)
        return false;
    copy_opaque_rows(xcb_get_image_data(image.get()), source_stride, target, stride, clip_w_, clip_h_);
    return true;
}

} // namespace velqa::x11
