// One recording: a capture thread that grabs a fixed rectangle at a fixed rate into a frame store,
// through the capture engine's session when asked and while it works, else through the direct
// grab. Time spent paused is left out of both the schedule and the timestamps.
#pragma once

#include "frame_store.hpp"
#include "gifrecorder.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace velqa::gif_engine {

// A caller's grab of the rectangle, used for every frame instead of the built-in ones.
struct GrabSource {
    VqGifGrabFn grab = nullptr;
    void* user_data = nullptr;
};

// The rectangle read through the installed screen source (record_session.cpp).
class DirectGrab;

struct StartCommand {
    std::shared_ptr<FrameStore> store;
    std::int32_t x = 0, y = 0, width = 0, height = 0, fps = 0;
    GrabSource source;
    // Opened by start, so that a screen that cannot be read fails the start; null with a source.
    std::shared_ptr<DirectGrab> direct;
};

// What the session and its thread share: the flags, the one-shot command and the wake-up.
struct SessionShared {
    std::atomic<std::uint8_t> stop{0};
    std::atomic<std::uint8_t> paused{0};
    std::atomic<std::uint8_t> backend{0};
    std::mutex lock;
    std::condition_variable wake;
    std::optional<StartCommand> command; // under lock
    bool sender_gone = false;            // under lock: no command will come
    bool receiver_gone = false;          // under lock: the thread no longer listens
    std::uint64_t wakeups = 0;           // under lock: counts notify(), so no wake-up is missed

    void notify();
};

class RecordSession {
  public:
    explicit RecordSession(bool prefer_session);
    ~RecordSession();
    RecordSession(const RecordSession&) = delete;
    RecordSession& operator=(const RecordSession&) = delete;

    // Empty on success, else the failure text.
    std::string start(std::shared_ptr<FrameStore> store, std::int32_t x, std::int32_t y, std::int32_t width,
                      std::int32_t height, std::int32_t fps);
    // Before start only.
    bool set_grab_source(GrabSource source);
    bool pause();
    bool resume();
    void stop();
    std::int32_t backend() const;

  private:
    std::shared_ptr<SessionShared> shared_ = std::make_shared<SessionShared>();
    std::thread thread_;
    std::shared_ptr<FrameStore> store_;
    GrabSource source_;
    bool started_ = false;
    bool stopped_ = false;
    std::int32_t final_backend_ = 0;
};

} // namespace velqa::gif_engine
