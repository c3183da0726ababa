// Times longstitch_submit_frame of 1920x1080 frames against long images (10 000 and 50 000 rows)
// for ordinary scrolled content and the two worst cases (a blank area of one repeated row hash,
// a periodic pattern), the export of the whole image, and the memory floor of both (one memcpy).
// With a folder argument it also writes each case's frame and search window for the peer.
#include "longstitch.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kWidth = 1920;
constexpr uint32_t kFrameRows = 1080;
constexpr size_t kStride = size_t{kWidth} * 4;
constexpr int kRuns = 41;

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Stats {
    double median = 0;
    double p99 = 0;
};

Stats stats_of(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    const size_t p99 = std::min(times.size() - 1, static_cast<size_t>(times.size() * 0.99));
    return {times[times.size() / 2], times[p99]};
}

enum class Content { Ordinary, Blank, Periodic };

// Row r of a page: text-like noise, a blank area with a little noise at the top, or stripes
// repeating every 64 rows.
void fill_row(uint8_t* row, uint64_t r, Content content, std::mt19937& random)
{
    const bool blank = content == Content::Blank && r > 2000;
    const bool periodic = content == Content::Periodic && r > 2000;
    for (size_t x = 0; x < kWidth; ++x) {
        uint8_t* px = row + x * 4;
        if (blank) {
            px[0] = px[1] = px[2] = 245;
        } else if (periodic) {
            const uint8_t v = static_cast<uint8_t>(((r % 64) * 4 + (x / 32) * 9) & 0xff);
            px[0] = v, px[1] = static_cast<uint8_t>(v ^ 0x5a), px[2] = static_cast<uint8_t>(255 - v);
        } else {
            const uint32_t noise = random();
            px[0] = static_cast<uint8_t>(noise), px[1] = static_cast<uint8_t>(noise >> 8),
            px[2] = static_cast<uint8_t>(noise >> 16);
        }
        px[3] = 255;
    }
}

std::vector<uint8_t> page_of(uint64_t rows, Content content)
{
    std::vector<uint8_t> page(rows * kStride);
    std::mt19937 random(17);
    for (uint64_t r = 0; r < rows; ++r)
        fill_row(page.data() + r * kStride, r, content, random);
    return page;
}

std::vector<uint8_t> frame_at(const std::vector<uint8_t>& page, uint64_t top)
{
    return std::vector<uint8_t>(page.begin() + static_cast<std::ptrdiff_t>(top * kStride),
                                page.begin() + static_cast<std::ptrdiff_t>((top + kFrameRows) * kStride));
}

int32_t submit(VqStitchSession* session, const std::vector<uint8_t>& frame)
{
    char error[512];
    VqStitchResult result{};
    return longstitch_submit_frame(session, frame.data(), frame.size(), -1, 0.15f, 0.0f, 0, &result, error,
                                   sizeof error);
}

void write_raw(const std::string& path, const uint8_t* data, size_t bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(bytes));
}

const char* name_of(Content c)
{
    return c == Content::Ordinary ? "ordinary" : c == Content::Blank ? "blank" : "periodic";
}

void run_case(uint64_t rows, Content content, const char* folder)
{
    const std::vector<uint8_t> page = page_of(rows + 400, content);
    char error[512];
    VqStitchSession* session = longstitch_create(kWidth, kFrameRows, 20, 0, 0.01f, error, sizeof error);
    // Build the long image the way a capture does: the ordinary page joins at every step.
    const std::vector<uint8_t> ordinary = content == Content::Ordinary ? page : page_of(rows + 400, Content::Ordinary);
    for (uint64_t top = 0; top + kFrameRows <= rows; top += 900)
        submit(session, frame_at(ordinary, top));
    const uint64_t height = longstitch_height(session);
    // Two frames near the image bottom, scrolled 120 rows apart, submitted in turn.
    const uint64_t base = height - kFrameRows - 200;
    const std::vector<uint8_t> a = frame_at(page, base);
    const std::vector<uint8_t> b = frame_at(page, base + 120);
    submit(session, a);
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = Clock::now();
        submit(session, run % 2 == 0 ? b : a);
        times.push_back(ms_since(start));
    }
    const Stats s = stats_of(times);
    std::printf("submit %-9s %6llu rows  median %8.2f ms  p99 %8.2f ms\n", name_of(content),
                static_cast<unsigned long long>(height), s.median, s.p99);
    if (folder != nullptr) {
        const std::string stem = std::string(folder) + "/" + name_of(content) + "_" + std::to_string(rows);
        write_raw(stem + "_frame.bgra", b.data(), b.size());
        // The peer searches the same window the engine's alignment searches first: three frame
        // heights ending at the bottom of frame b.
        const uint64_t window_end = base + 120 + kFrameRows;
        const uint64_t window_top = window_end - 3 * kFrameRows;
        write_raw(stem + "_window.bgra", page.data() + window_top * kStride, 3 * kFrameRows * kStride);
    }

    if (content == Content::Ordinary) {
        std::vector<uint8_t> out(height * kStride);
        std::vector<uint8_t> copy(out.size());
        std::vector<double> exports;
        std::vector<double> copies;
        for (int run = 0; run < 9; ++run) {
            auto start = Clock::now();
            longstitch_export(session, out.data(), out.size());
            exports.push_back(ms_since(start));
            start = Clock::now();
            std::memcpy(copy.data(), out.data(), out.size());
            copies.push_back(ms_since(start));
        }
        std::printf("export    %6llu rows  median %8.2f ms  (memcpy of the same bytes %8.2f ms)\n",
                    static_cast<unsigned long long>(height), stats_of(exports).median, stats_of(copies).median);
    }
    longstitch_free(session);
}

void memory_floor()
{
    std::vector<uint8_t> in(kStride * kFrameRows, 1);
    std::vector<uint8_t> out(in.size());
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = Clock::now();
        std::memcpy(out.data(), in.data(), in.size());
        times.push_back(ms_since(start));
    }
    std::printf("floor: one pass over a 1920x1080 frame (memcpy)  median %8.3f ms\n", stats_of(times).median);
}

} // namespace

int main(int argc, char** argv)
{
    const char* folder = argc > 1 && std::strcmp(argv[1], "--ordinary") != 0 ? argv[1] : nullptr;
    const bool ordinary_only = argc > 1 && std::strcmp(argv[argc - 1], "--ordinary") == 0;
    memory_floor();
    for (const uint64_t rows : {10000ULL, 50000ULL})
        for (const Content c : {Content::Ordinary, Content::Blank, Content::Periodic})
            if (!ordinary_only || c == Content::Ordinary)
                run_case(rows, c, folder);
    return 0;
}
