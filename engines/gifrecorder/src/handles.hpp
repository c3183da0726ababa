// What the flat interface's opaque handles hold; the tests wrap stores they fill themselves.
#pragma once

#include "frame_store.hpp"
#include "playback_decoder.hpp"
#include "record_session.hpp"

#include <memory>

struct VqGifFrameStore {
    std::shared_ptr<velqa::gif_engine::FrameStore> store;
};

struct VqGifDecoder {
    velqa::gif_engine::PlaybackDecoder decoder;
};

struct VqGifSession {
    velqa::gif_engine::RecordSession session;
};
