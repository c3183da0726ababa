/*
 * Pushes uniform pixel buffers through the handle's inner store to build known frames, and hands
 * raw bytes to append_stored to add a frame that cannot be decoded.
 */
#include "tests/gif/gif_test_store.h"

#include "handles.hpp"

namespace velqa::test {

std::shared_ptr<gifrecorder::FrameStore> filled_store(int width, int height, int frames)
{
    auto store = std::make_shared<gifrecorder::FrameStore>(width, height, 10, 90, 0, 0);
    for (int i = 0; i < frames; ++i) {
        // The byte value wraps from frame 24 on: 20 + 240 is 260, stored as 4.
        const std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4, std::uint8_t(20 + 10 * i));
        store->handle()->store->push_frame(pixels.data(), pixels.size(), std::uint32_t(i * 100));
    }
    return store;
}

void append_broken_frame(gifrecorder::FrameStore& store, std::uint32_t timestamp)
{
    store.handle()->store->append_stored({{0xFF, 0xD8, 0x00}, timestamp});
}

} // namespace velqa::test
