#pragma once
// Stores of the desktop-side wrapper filled with known frames through the engine's inner store.

#include "gif/gif_engine.h"

#include <memory>
#include <vector>

namespace velqa::test {

// frames frames of width x height, frame i a flat grey of 20 + 10 i, 100 ms apart.
std::shared_ptr<gifrecorder::FrameStore> filled_store(int width, int height, int frames);
// Appends bytes that do not decode as a frame.
void append_broken_frame(gifrecorder::FrameStore& store, std::uint32_t timestamp);

} // namespace velqa::test
