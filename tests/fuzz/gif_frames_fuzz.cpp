// The GIF recorder's frame store on any stored frame: a recording restored from bytes that are
// not a JPEG, or a damaged one, is read (whole and fitted to a smaller size) without fault, and
// a pushed frame reads back at its size.
#include "frame_store.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <variant>
#include <vector>

using namespace velqa::gif_engine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4) {
        return 0;
    }
    StoreShape shape;
    shape.width = 1 + data[0] % 64;
    shape.height = 1 + data[1] % 64;
    shape.fps = 10;
    shape.quality = 1 + data[2] % 100;
    FrameStore store(shape);
    store.append_stored(StoredFrame{std::vector<std::uint8_t>(data + 4, data + size), 0});
    const std::uint32_t fit = data[3] % 32;
    store.read_frame(0, 0, 0);
    store.read_frame(0, fit, fit);

    const std::size_t frame_bytes = static_cast<std::size_t>(shape.width) * shape.height * 4;
    std::vector<std::uint8_t> frame(frame_bytes);
    for (std::size_t k = 0; k < frame_bytes; ++k) {
        frame[k] = data[k % size];
    }
    if (std::holds_alternative<Failure>(store.push_frame(frame.data(), frame.size(), 40))) {
        std::abort();
    }
    const auto read = store.read_frame(store.frame_count() - 1, 0, 0);
    const auto* image = std::get_if<RgbImage>(&read);
    if (const auto* failure = std::get_if<Failure>(&read)) {
        std::fprintf(stderr, "pushed frame unreadable: %s\n", failure->text.c_str());
        std::abort();
    }
    if (!image || image->width != static_cast<std::uint32_t>(shape.width) ||
        image->height != static_cast<std::uint32_t>(shape.height) ||
        image->pixels.size() != static_cast<std::size_t>(image->width) * image->height * 3) {
        std::abort();
    }
    return 0;
}
