// Small images and masks for the smart erase tests.
#pragma once

#include "smart_erase.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace velqa::test {

struct Rgba {
    std::uint8_t r, g, b, a;
};

// An RGBA image (bytes red, green, blue, alpha) with a mask rectangle and its output buffer.
struct EraseCase {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    std::uint32_t mask_x = 0, mask_y = 0, mask_w = 0, mask_h = 0;
    std::vector<std::uint8_t> mask;
    std::vector<std::uint8_t> out;

    EraseCase(std::uint32_t w, std::uint32_t h, const std::function<Rgba(std::uint32_t, std::uint32_t)>& paint)
        : width(w), height(h), pixels(std::size_t{w} * h * 4)
    {
        for (std::uint32_t y = 0; y < h; ++y) {
            for (std::uint32_t x = 0; x < w; ++x) {
                const Rgba c = paint(x, y);
                std::uint8_t* p = &pixels[(std::size_t{y} * w + x) * 4];
                p[0] = c.r;
                p[1] = c.g;
                p[2] = c.b;
                p[3] = c.a;
            }
        }
    }

    // A mask rectangle of the given size with every byte set.
    void hole(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h)
    {
        mask_x = x;
        mask_y = y;
        mask_w = w;
        mask_h = h;
        mask.assign(std::size_t{w} * h, 1);
    }

    // Paints the masked pixels magenta (alpha kept), so that a copied source cannot pass for a fill.
    void scribble()
    {
        for (std::uint32_t y = 0; y < mask_h; ++y) {
            for (std::uint32_t x = 0; x < mask_w; ++x) {
                if (mask[std::size_t{y} * mask_w + x] == 0)
                    continue;
                std::uint8_t* p = &pixels[(std::size_t{mask_y + y} * width + mask_x + x) * 4];
                p[0] = 255;
                p[1] = 0;
                p[2] = 255;
            }
        }
    }

    int32_t run(SmartEraseCancelFn cancel = nullptr, void* ctx = nullptr)
    {
        out.assign(std::size_t{mask_w} * mask_h * 4, 0);
        return smart_erase_fill(pixels.data(), pixels.size(), width, height, std::uint64_t{width} * 4, 0, mask_x,
                                mask_y, mask_w, mask_h, mask.data(), cancel, ctx, out.data(), out.size());
    }

    const std::uint8_t* source_at(std::uint32_t x, std::uint32_t y) const
    {
        return &pixels[(std::size_t{y} * width + x) * 4];
    }
    // Output pixel at image coordinates inside the mask rectangle.
    const std::uint8_t* out_at(std::uint32_t x, std::uint32_t y) const
    {
        return &out[(std::size_t{y - mask_y} * mask_w + (x - mask_x)) * 4];
    }

    std::vector<std::uint8_t> source_rect() const
    {
        std::vector<std::uint8_t> rect;
        for (std::uint32_t y = mask_y; y < mask_y + mask_h; ++y) {
            const std::uint8_t* row = source_at(mask_x, y);
            rect.insert(rect.end(), row, row + std::size_t{mask_w} * 4);
        }
        return rect;
    }
};

inline std::uint32_t hash32(std::uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

inline Rgba noise(std::uint32_t x, std::uint32_t y)
{
    const std::uint32_t h = hash32(y * 65537u + x);
    return {static_cast<std::uint8_t>(h), static_cast<std::uint8_t>(h >> 8), static_cast<std::uint8_t>(h >> 16), 255};
}

} // namespace velqa::test
