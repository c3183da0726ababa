// The MP4 recorder's costs, one table a stage: the BGRA to NV12 conversion of one frame beside
// libswscale's and beside a plain copy of the same bytes (the floor), one screen grab through the
// platform's grabber each way a recording may read (MIT-SHM, core GetImage), and the time from
// a pause request to the "paused" event of a running recording of the screen.
// Usage: video_recorder_bench <work folder>
#include "capture/engine_screen_source.h"
#include "engine_screen.hpp"
#include "frame_conversion.h"
#include "video_recorder.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A screen-like frame: gradients and text-like stripes (BGRA).
std::vector<std::uint8_t> screen_frame(int width, int height)
{
    // The width is widened to size_t first, so the product is not computed in int.
    std::vector<std::uint8_t> bgra(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &bgra[(std::size_t(y) * width + x) * 4];
            // Rows form bands of 14, and one band in three carries text; inside it, runs 7 pixels
            // wide shift with each row. At y = 14, x = 7 gives (1 + 14) % 5 = 0, a dark pixel,
            // while x = 0 gives 4, background.
            const bool text = (y / 14) % 3 == 1 && (x / 7 + y) % 5 < 3;
            // The gradients stay within a byte: at 1920x1080 blue rises from 200 to 239 across the
            // row and green falls from 210 to 181 down the frame.
            p[0] = std::uint8_t(text ? 30 : 200 + x * 40 / width);
            p[1] = std::uint8_t(text ? 30 : 210 - y * 30 / height);
            p[2] = std::uint8_t(text ? 30 : 230);
            p[3] = 255;
        }
    return bgra;
}

// The median of a run of timings of one call, in milliseconds.
template <typename Call> double median_ms(int rounds, Call&& call)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        const auto start = Clock::now();
        call();
        times.push_back(ms_since(start));
    }
    std::sort(times.begin(), times.end());
    // Needs at least one round. With an even count this is the upper of the two middle values, so
    // 30 rounds give the sixteenth fastest.
    return times[times.size() / 2];
}

void conversion()
{
    std::printf("%-28s %12s %12s %12s\n", "bgra to nv12, one frame", "velqa ms", "swscale ms", "copy ms");
    for (const auto& [w, h] : {std::pair{1920, 1080}, std::pair{3840, 2160}}) {
        const std::vector<std::uint8_t> bgra = screen_frame(w, h);
        // NV12 is a full-size brightness plane followed by a half-height plane of colour pairs:
        // 1920x1080 needs 2,073,600 + 1,036,800 = 3,110,400 bytes.
        std::vector<std::uint8_t> nv12(std::size_t(w) * h * 3 / 2);
        std::vector<std::uint8_t> copy(bgra.size());
        constexpr int kRounds = 30;
        const double own = median_ms(kRounds, [&] {
            velqa::video_recorder::bgra_to_nv12(bgra, std::size_t(w) * 4, std::uint32_t(w), std::uint32_t(h), nv12);
        });
        // Input and output have the same size, so the scaler only converts the format. The context
        // is made outside the timed call, so its setup is not counted.
        SwsContext* context =
            sws_getContext(w, h, AV_PIX_FMT_BGRA, w, h, AV_PIX_FMT_NV12, SWS_POINT, nullptr, nullptr, nullptr);
        const std::uint8_t* source[] = {bgra.data()};
        const int source_stride[] = {w * 4};
        // The colour plane starts right after the w * h brightness bytes. Its rows hold w / 2
        // pairs of bytes, so both planes have a stride of w.
        std::uint8_t* target[] = {nv12.data(), nv12.data() + std::size_t(w) * h};
        const int target_stride[] = {w, w};
        const double peer =
            median_ms(kRounds, [&] { sws_scale(context, source, source_stride, 0, h, target, target_stride); });
        sws_freeContext(context);
        // The floor copies the BGRA source, four bytes a pixel, not the smaller NV12 result.
        const double floor = median_ms(kRounds, [&] { std::memcpy(copy.data(), bgra.data(), bgra.size()); });
        std::printf("%-28s %12.2f %12.2f %12.2f\n", (std::to_string(h) + "p").c_str(), own, peer, floor);
    }
}

// One grab of a 1080p rectangle through the installed screen source (the platform's grabber) each
// way a recording reads the screen: through shared memory ("dxgi") and by a copy ("gdi").
void grab()
{
    velqa::install_engine_screen_source();
    std::printf("\n%-28s %12s %12s\n", "screen grab, one frame", "MIT-SHM ms", "GetImage ms");
    std::vector<std::uint8_t> bgra(std::size_t(1920) * 1080 * 4);
    // Opening the region is not timed, only its reads are. A failure is printed and returned as
    // -1, which then stands in the table, and the other way is still measured.
    const auto time_of = [&](velqa::engine::ScreenRegion::Read read) {
        try {
            velqa::engine::ScreenRegion region(0, 0, 1920, 1080, read);
            return median_ms(30, [&] { region.read(bgra); });
        } catch (const std::exception& failure) {
            std::printf("platform grab failed: %s\n", failure.what());
            return -1.0;
        }
    };
    const double shared = time_of(velqa::engine::ScreenRegion::Read::shared);
    const double copy = time_of(velqa::engine::ScreenRegion::Read::copy);
    std::printf("%-28s %12.2f %12.2f\n", "1080p", shared, copy);
}

// Set by on_event and polled by the measuring thread, hence atomic.
struct PauseWatch {
    std::atomic<bool> recording{false};
    std::atomic<bool> paused{false};
    std::atomic<bool> resumed{false};
};

// user_data must be the PauseWatch handed to video_recorder_run. The first "progress" marks the
// recording as running, and that flag is never cleared; events with other names are ignored.
bool on_event(const char* event, const char*, void* user_data)
{
    auto* watch = static_cast<PauseWatch*>(user_data);
    const std::string name(event);
    if (name == "progress")
        watch->recording = true;
    else if (name == "paused")
        watch->paused = true;
    else if (name == "resumed")
        watch->resumed = true;
    return true;
}

// Yields instead of sleeping, so a change is noticed quickly and no sleep interval is added to the
// measured delay, at the price of a busy processor. The condition is tested before the deadline,
// so one that already holds succeeds even with a limit of 0.
template <typename Done> bool wait_for(Done&& done, int limit_ms)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(limit_ms);
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

void pause_latency(const std::string& work)
{
    velqa::install_engine_screen_source();
    const std::string output = work + "/pause_latency.mp4";
    std::remove(output.c_str());
    VqRecorder* recorder =
        video_recorder_new(output.c_str(), 0, 0, 1280, 720, 30, 4'000'000, false, false, false, false);
    PauseWatch watch;
    char code[64] = {};
    char message[512] = {};
    // The recording runs on its own thread so that this one can send requests meanwhile. It uses
    // the local watch, code and message by reference, so it must be joined before this function
    // returns.
    std::thread run(
        [&] { video_recorder_run(recorder, &on_event, &watch, code, sizeof code, message, sizeof message); });
    std::vector<double> delays;
    // Waiting for the first progress event keeps the recorder's start-up out of the delays.
    if (wait_for([&] { return watch.recording.load(); }, 30000)) {
        for (int i = 0; i < 20; ++i) {
            // Both flags are cleared before the request; one left over from the last round would
            // end a wait at once and give a delay near zero.
            watch.paused = false;
            watch.resumed = false;
            const auto asked = Clock::now();
            video_recorder_pause(recorder);
            if (!wait_for([&] { return watch.paused.load(); }, 5000))
                break;
            delays.push_back(ms_since(asked));
            video_recorder_resume(recorder);
            // The next request is sent only after this event, so each pause meets a recording that
            // is running again.
            if (!wait_for([&] { return watch.resumed.load(); }, 5000))
                break;
        }
    }
    // Reached after a timeout too. The order matters: the run is cancelled, then joined so that it
    // no longer uses the recorder, and only then is the recorder freed.
    video_recorder_cancel(recorder);
    run.join();
    video_recorder_free(recorder);
    std::printf("\n%-28s %12s %12s %12s\n", "pause request to paused", "median ms", "max ms", "pauses");
    // Empty when no progress event came in time or the first pause timed out. If a later round
    // timed out, the delays gathered so far are still reported with their count.
    if (delays.empty()) {
        std::printf("%-28s %12s (%s: %s)\n", "1280x720 at 30 fps", "failed", code, message);
        return;
    }
    std::sort(delays.begin(), delays.end());
    std::printf("%-28s %12.2f %12.2f %12zu\n", "1280x720 at 30 fps", delays[delays.size() / 2], delays.back(),
                delays.size());
}

} // namespace

int main(int argc, char** argv)
{
    const std::string work = argc > 1 ? argv[1] : "/tmp";
    conversion();
    grab();
    pause_latency(work);
    return 0;
}
