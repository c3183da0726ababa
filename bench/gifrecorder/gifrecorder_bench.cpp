// The GIF engine's costs, one table a stage: JPEG compression of captured frames (the capture
// thread's per-frame work) and one direct screen grab; stored frames a second and timestamp
// spacing of real sessions; the export of a recording (frames a second, file size); playback's
// decode plus Lanczos-3 resize per frame. Writes the inputs the peers need into the work folder.
// Usage: gifrecorder_bench <work folder> [export seconds]
#include "capture/engine_screen_source.h"
#include "gif_export.hpp"
#include "gifrecorder.h"
#include "handles.hpp"
#include "platform/linux/x11/root_grab.h"
#include "playback_decoder.hpp"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace velqa::gif_engine;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A screen-like frame: gradients, text-like stripes and a moving block (BGRA).
std::vector<std::uint8_t> frame(int width, int height, int n)
{
    std::vector<std::uint8_t> bgra(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &bgra[(std::size_t(y) * width + x) * 4];
            const bool text = (y / 14) % 3 == 1 && (x / 7 + y) % 5 < 3 && x < width * 2 / 3;
            const bool block = x >= n * 8 % width && x < n * 8 % width + 160 && y > height / 2 && y < height / 2 + 120;
            p[0] = block ? 40 : std::uint8_t(text ? 30 : 200 + x * 40 / width);
            p[1] = block ? 90 : std::uint8_t(text ? 30 : 210 - y * 30 / height + n % 3);
            p[2] = block ? 220 : std::uint8_t(text ? 30 : 230);
            p[3] = 255;
        }
    return bgra;
}

void write_ppm(const std::string& path, const std::vector<std::uint8_t>& bgra, int width, int height)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    for (std::size_t p = 0; p < bgra.size(); p += 4)
        out << bgra[p + 2] << bgra[p + 1] << bgra[p];
}

void compression(const std::string& work)
{
    std::printf("%-34s %10s %10s\n", "capture: compress one frame", "ms/frame", "KiB/frame");
    for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{1920, 1080}}) {
        FrameStore store({w, h, 30, 90, 0, 0});
        const auto pixels = frame(w, h, 0);
        write_ppm(work + "/frame_" + std::to_string(h) + ".ppm", pixels, w, h);
        constexpr int kRounds = 40;
        const auto start = Clock::now();
        for (int i = 0; i < kRounds; ++i)
            store.push_frame(pixels.data(), pixels.size(), std::uint32_t(i));
        std::printf("%-34s %10.2f %10.1f\n", (std::to_string(h) + "p q90 4:4:4").c_str(), ms_since(start) / kRounds,
                    store.byte_total() / 1024.0 / kRounds);
    }
}

void direct_grab()
{
    try {
        velqa::x11::RootGrab grab(0, 0, 1280, 720);
        grab.grab();
        constexpr int kRounds = 30;
        const auto start = Clock::now();
        for (int i = 0; i < kRounds; ++i)
            grab.grab();
        std::printf("%-34s %10.2f\n", "capture: one 720p MIT-SHM grab", ms_since(start) / kRounds);
    } catch (const std::exception& e) {
        std::printf("capture: no display for the grab (%s)\n", e.what());
    }
}

void sessions()
{
    velqa::install_engine_screen_source(); // recordings read the desktop through its grabber
    std::printf("%-34s %10s %10s %10s\n", "session (2 s, real desktop)", "stored/s", "mean gap", "max gap");
    for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{1920, 1080}})
        for (const int fps : {30, 60}) {
            VqGifFrameStore* store = gifrecorder_frame_store_new(w, h, fps, 90, 0, 0);
            VqGifSession* session = gifrecorder_session_new(0);
            char error[512] = {};
            if (gifrecorder_session_start(session, store, 0, 0, w, h, fps, error, sizeof error) != ENGINE_OK) {
                std::printf("session %dp: %s\n", h, error);
                continue;
            }
            std::this_thread::sleep_for(std::chrono::seconds(2));
            gifrecorder_session_stop(session);
            std::vector<std::uint32_t> stamps(gifrecorder_frame_store_count(store));
            gifrecorder_frame_store_timestamps(store, stamps.data(), stamps.size());
            double worst = 0, span = stamps.size() > 1 ? stamps.back() - stamps.front() : 0;
            for (std::size_t i = 1; i < stamps.size(); ++i)
                worst = std::max(worst, double(stamps[i] - stamps[i - 1]));
            std::printf("%-34s %10.1f %10.1f %10.0f\n", (std::to_string(h) + "p @ " + std::to_string(fps)).c_str(),
                        stamps.size() / 2.0, stamps.size() > 1 ? span / (stamps.size() - 1) : 0.0, worst);
            gifrecorder_session_free(session);
            gifrecorder_frame_store_free(store);
        }
}

// The decoder working ahead of a 10 ms tick, as the player polls it: how long a tick's poll of
// a ready frame takes (the player then wraps the buffer without copying), how many ticks found
// no frame ready, frames a second decoded ahead when drained at once, and the decoded bytes the
// look-ahead may hold (the channel's capacity of frames).
void playback_ahead(const std::shared_ptr<FrameStore>& store)
{
    constexpr std::uint64_t kCapacity = 6; // what the playback engine asks for
    constexpr auto kTick = std::chrono::milliseconds(10);
    const std::uint64_t count = std::min<std::uint64_t>(store->frame_count(), 120);
    std::printf("%-34s %10s %10s %10s %10s %10s\n", "playback ahead, 10 ms tick", "present", "p99 ms", "late",
                "ahead/s", "held MiB");
    for (const auto& [tw, th] : {std::pair{1920, 1080}, std::pair{1600, 900}, std::pair{960, 540}}) {
        const auto target_w = std::uint32_t(tw), target_h = std::uint32_t(th);
        double drained = 0;
        {
            PlaybackDecoder decoder(store, target_w, target_h, kCapacity, store->frame_count() - count);
            DecodedFrame frame;
            const auto begin = Clock::now();
            // Looks every 0.2 ms rather than spinning: the cores stay with the decoding.
            for (std::uint64_t got = 0; got < count && !decoder.finished();)
                if (decoder.poll(frame) == PlaybackDecoder::Poll::frame)
                    ++got;
                else
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
            drained = count * 1000.0 / ms_since(begin);
        }
        PlaybackDecoder decoder(store, target_w, target_h, kCapacity, store->frame_count() - count);
        std::vector<double> present;
        int late = 0;
        DecodedFrame frame;
        // The first tick comes one tick after the start, as the player's timer does.
        auto next = Clock::now() + kTick;
        while (present.size() < count && !decoder.finished()) {
            std::this_thread::sleep_until(next);
            next += kTick;
            frame = {}; // the last frame shown goes when the next replaces it, timed apart
            const auto begin = Clock::now();
            if (decoder.poll(frame) == PlaybackDecoder::Poll::frame)
                present.push_back(ms_since(begin));
            else
                ++late;
        }
        std::sort(present.begin(), present.end());
        const double median = present.empty() ? 0 : present[present.size() / 2];
        const double p99 = present.empty() ? 0 : present[present.size() * 99 / 100];
        std::printf("%-34s %10.3f %10.3f %10d %10.1f %10.1f\n",
                    ("1080p -> " + std::to_string(tw) + "x" + std::to_string(th)).c_str(), median, p99, late, drained,
                    kCapacity * tw * th * 3 / 1048576.0);
    }
}

void export_and_playback(const std::string& work, int seconds)
{
    constexpr int kW = 1920, kH = 1080, kFps = 10;
    const int frames = seconds * kFps;
    auto store = std::make_shared<FrameStore>(StoreShape{kW, kH, kFps, 90, 0, 0});
    std::ofstream raw(work + "/frames.rgb", std::ios::binary);
    for (int i = 0; i < frames; ++i) {
        const auto pixels = frame(kW, kH, i);
        store->push_frame(pixels.data(), pixels.size(), std::uint32_t(i * 1000 / kFps));
        // The peers get what the export sees: the stored frames decoded.
        const auto decoded = std::get<RgbImage>(store->read_frame(std::uint64_t(i), 0, 0));
        raw.write(reinterpret_cast<const char*>(decoded.pixels.data()), std::streamsize(decoded.pixels.size()));
    }
    raw.close();
    GifExportRequest request;
    request.path = work + "/velqa.gif";
    const auto start = Clock::now();
    const std::string failure = export_gif(*store, request, {});
    const double ms = ms_since(start);
    if (!failure.empty()) {
        std::printf("export failed: %s\n", failure.c_str());
        return;
    }
    std::printf("%-34s %10s %10s\n", "export", "frames/s", "KiB");
    std::printf("%-34s %10.1f %10.0f\n",
                (std::to_string(frames) + " frames 1080p @ " + std::to_string(kFps) + " fps").c_str(),
                frames * 1000.0 / ms, std::filesystem::file_size(request.path) / 1024.0);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%-34s %10.0f MiB (the store's JPEGs and the decoded copies written for the peers)\n",
                "export: peak resident", usage.ru_maxrss / 1024.0);
    std::printf("frames %d %d %d %d\n", frames, kW, kH, kFps); // read by run.sh

    // Playback's per-frame work against its 10 ms tick: the full decode and resize the export
    // uses, and the playback path (DCT-scaled decode where the target is at most half, then the
    // resize) one frame after another, as a single thread would keep up with the display.
    std::printf("%-34s %10s %10s\n", "playback: decode + Lanczos-3", "full ms", "play ms");
    for (const auto& [tw, th] :
         {std::pair{1920, 1080}, std::pair{1600, 900}, std::pair{960, 540}, std::pair{640, 360}}) {
        constexpr int kRounds = 20;
        const auto target_w = std::uint32_t(tw), target_h = std::uint32_t(th);
        auto run = [&](bool scaled) {
            const auto begin = Clock::now();
            for (int i = 0; i < kRounds; ++i) {
                const auto copy = store->stored_frame_copy(std::uint64_t(i % frames));
                const auto image = std::get<RgbImage>(scaled ? decode_stored_jpeg(copy->bytes, target_w, target_h)
                                                             : decode_stored_jpeg(copy->bytes));
                if (image.width != target_w || image.height != target_h)
                    resize_rgb(image.pixels.data(), image.pixels.size(), image.width, image.height, target_w, target_h);
            }
            return ms_since(begin) / kRounds;
        };
        const double full = run(false);
        const double play = run(true);
        std::printf("%-34s %10.2f %10.2f\n", ("1080p -> " + std::to_string(tw) + "x" + std::to_string(th)).c_str(),
                    full, play);
    }
    playback_ahead(store);
    std::ofstream(work + "/stored_0.jpg", std::ios::binary)
        .write(reinterpret_cast<const char*>(store->stored_frame_copy(0)->bytes.data()),
               std::streamsize(store->stored_frame_copy(0)->bytes.size()));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: gifrecorder_bench <work folder> [export seconds]\n");
        return 2;
    }
    const std::string work = argv[1];
    const int seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 30;
    compression(work);
    direct_grab();
    sessions();
    export_and_playback(work, seconds);
    return 0;
}
