/*
 * Loads one stored frame as output-sized RGBA and paints the cursor marks on it. load_frame_rgba
 * copies the compressed frame out of the store, decodes, resizes and widens it, then draw_marks
 * picks the images for its track point and blend_overlay mixes in the pixels. Nothing is kept
 * between calls and the store is only read, so several frames can be loaded at once.
 */
#include "frame_preparation.hpp"

#include <algorithm>
#include <string>

namespace velqa::gif_engine {

namespace {

void draw_marks(std::uint8_t* frame, std::uint32_t width, std::uint32_t height, const OverlaySet& images,
                const CursorTrackPoint& point)
{
    if (point.click_phase >= 1 && point.click_phase <= 3) {
        // Button 1 uses slots 1 to 3, any other button slots 4 to 6: phase 2 gives slot 2 or slot
        // 5.
        const std::size_t slot = point.click_button == 1 ? point.click_phase : 3u + point.click_phase;
        const OverlayImage& mark = images[slot];
        // Centres the mark 6 pixels right of and below the point: at x = 100 a mark 40 wide starts
        // at 86.
        blend_overlay(frame, width, height, mark, std::int64_t{point.x} + 6 - mark.width / 2,
                      std::int64_t{point.y} + 6 - mark.height / 2);
    }
    const OverlayImage& cursor = images[kCursorImage];
    if (point.wheel != 0) {
        const OverlayImage& mark = images[point.wheel > 0 ? kWheelUpImage : kWheelDownImage];
        blend_overlay(frame, width, height, mark, std::int64_t{point.x} + cursor.width + 10,
                      std::int64_t{point.y} + cursor.height / 2 - mark.height / 2);
    }
    // Drawn last so that the cursor lies over the marks.
    blend_overlay(frame, width, height, cursor, point.x, point.y);
}

} // namespace

Outcome<std::vector<std::uint8_t>> load_frame_rgba(const FrameStore& store, std::uint64_t index, std::uint32_t width,
                                                   std::uint32_t height, bool resize, const FrameOverlays& overlays)
{
    if (store.export_cancelled.load())
        return Failure{"cancelled"};
    auto stored = store.stored_frame_copy(index);
    if (!stored)
        return Failure{"frame " + std::to_string(index) + " missing"};
    auto decoded = store.decode(*stored);
    if (auto* failure = std::get_if<Failure>(&decoded))
        return *failure;
    RgbImage image = std::move(std::get<RgbImage>(decoded));
    if (resize) {
        auto resized = resize_rgb(image.pixels.data(), image.pixels.size(), image.width, image.height, width, height);
        if (auto* failure = std::get_if<Failure>(&resized))
            return *failure;
        image = std::move(std::get<RgbImage>(resized));
    }
    const std::size_t pixels = std::size_t{width} * height;
    // The loop below reads width x height x 3 bytes, so a shorter image must stop here.
    if (image.pixels.size() < pixels * 3)
        return Failure{"src image: decoded frame is " + std::to_string(image.width) + "x" +
                       std::to_string(image.height) + ", not " + std::to_string(width) + "x" + std::to_string(height)};
    std::vector<std::uint8_t> rgba(pixels * 4);
    for (std::size_t j = 0; j < pixels; ++j) {
        rgba[j * 4] = image.pixels[j * 3];
        rgba[j * 4 + 1] = image.pixels[j * 3 + 1];
        rgba[j * 4 + 2] = image.pixels[j * 3 + 2];
        rgba[j * 4 + 3] = 255;
    }
    // The track is indexed by the frame's place in the store, not in the trimmed export. Its
    // points are in output pixels, as drawing follows the resize.
    if (overlays.images != nullptr && overlays.track != nullptr && index < overlays.track->size() &&
        (*overlays.track)[index].present)
        draw_marks(rgba.data(), width, height, *overlays.images, (*overlays.track)[index]);
    return rgba;
}

void blend_overlay(std::uint8_t* frame, std::int64_t frame_width, std::int64_t frame_height, const OverlayImage& image,
                   std::int64_t x, std::int64_t y)
{
    if (image.width <= 0 || image.height <= 0 ||
        image.data.size() < static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4)
        return;
    // At x = -5 drawing starts in frame column 0 with source column 5; an image wholly outside
    // gives an empty range.
    const std::int64_t left = std::max<std::int64_t>(x, 0);
    const std::int64_t right = std::min<std::int64_t>(x + image.width, frame_width);
    const std::int64_t top = std::max<std::int64_t>(y, 0);
    const std::int64_t bottom = std::min<std::int64_t>(y + image.height, frame_height);
    for (std::int64_t row = top; row < bottom; ++row)
        for (std::int64_t col = left; col < right; ++col) {
            const std::uint8_t* src = &image.data[static_cast<std::size_t>(((row - y) * image.width + (col - x)) * 4)];
            std::uint8_t* dst = frame + (row * frame_width + col) * 4;
            const unsigned a = src[3];
            if (a == 0)
                continue;
            // Only the frame's colour is scaled, as the source is premultiplied: 200 under a
            // source of 100 with alpha 128 gives (200 * 127 + 127) / 255 + 100 = 200. The cap
            // stops a wrap when a source colour exceeds its alpha.
            for (int c = 0; c < 3; ++c)
                dst[c] = a == 255
                             ? src[c]
                             : static_cast<std::uint8_t>(std::min(255u, (dst[c] * (255u - a) + 127u) / 255u + src[c]));
            dst[3] = 255;
        }
}

} // namespace velqa::gif_engine
