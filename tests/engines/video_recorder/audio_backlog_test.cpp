// The captured sound against what the recording takes of it: more than 256 chunks of 960 frames
// waiting in one look fail the recording, as many or fewer do not, nor do the same frames spread
// over two looks.
#include "loopback_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using velqa::video_recorder::LoopbackCapture;
using velqa::video_recorder::RecordingFailure;
using velqa::video_recorder::SoundSource;

// A sound source that hands the capture's reader as many fragments as the test lets through.
class HeldSource final : public SoundSource {
  public:
    bool read(std::span<std::int16_t> samples, std::string& failure) override
    {
        std::unique_lock lock(mutex_);
        waiting_ = true;
        changed_.notify_all();
        changed_.wait(lock, [&] { return permits_ > 0 || closed_; });
        waiting_ = false;
        if (closed_) {
            failure = "closed";
            return false;
        }
        --permits_;
        std::fill(samples.begin(), samples.end(), std::int16_t{100});
        return true;
    }
    std::chrono::microseconds latency() override { return {}; }

    // Lets fragments through; true once the reader handed every one of them to the capture and
    // waits for the next.
    bool deliver(std::size_t fragments)
    {
        std::unique_lock lock(mutex_);
        permits_ += fragments;
        changed_.notify_all();
        return changed_.wait_for(lock, 30s, [&] { return permits_ == 0 && waiting_; });
    }
    void close()
    {
        const std::lock_guard lock(mutex_);
        closed_ = true;
        changed_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t permits_ = 0;
    bool waiting_ = false;
    bool closed_ = false;
};

TEST(AudioBacklog, MoreThanTheLongestBacklogInOneLookFailsTheRecording)
{
    // The reader takes 10 ms fragments of 480 frames: 512 of them make exactly 256 chunks.
    const struct {
        const char* name;
        std::vector<std::size_t> looks; // fragments waiting at each look
        bool fails;
    } cases[] = {
        {"exactly the longest backlog", {512}, false},
        {"half a chunk more", {513}, true},
        {"more in all, spread over two looks", {400, 400}, false},
        {"a later look over the limit", {2, 513}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto owned = std::make_unique<HeldSource>();
        HeldSource* source = owned.get();
        LoopbackCapture capture(std::move(owned));
        // The reader must leave its read before the capture ends.
        const std::unique_ptr<HeldSource, void (*)(HeldSource*)> closer(source, [](HeldSource* s) { s->close(); });
        capture.start(std::chrono::steady_clock::now());
        std::string code;
        std::string message;
        for (const std::size_t fragments : c.looks) {
            ASSERT_TRUE(source->deliver(fragments));
            try {
                capture.pump();
            } catch (const RecordingFailure& failed) {
                code = failed.failure.code;
                message = failed.failure.message;
                break;
            }
        }
        EXPECT_EQ(!code.empty(), c.fails) << code << ": " << message;
        if (c.fails) {
            EXPECT_EQ(code, "audio");
            EXPECT_EQ(message, "System audio capture cannot keep up with playback");
        }
    }
}

} // namespace
