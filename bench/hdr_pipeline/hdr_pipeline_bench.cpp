// The CPU conversion of one 3840x2160 half-float frame, static and adaptive, against the memory
// floor of the same traffic: 66 MB read (8 bytes per pixel) and 33 MB written (4 bytes per pixel)
// on all cores.
#include "conversion_pipeline.h"
#include "platform/base/cpu_count.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace {

using velqa::hdr::ContentFormat;
using velqa::hdr::ConversionPipeline;

double median_ms(int runs, const std::function<void()>& once)
{
    std::vector<double> times;
    once();
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        once();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

std::uint16_t half_of(float f)
{
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    const int exponent = static_cast<int>((bits >> 23) & 0xFF) - 112;
    if (exponent <= 0) {
        return 0;
    }
    return static_cast<std::uint16_t>((exponent << 10) | ((bits & 0x7FFFFF) >> 13));
}

// Reads 8 bytes and writes 4 per pixel, split across the usable processors as the conversion is.
double floor_ms(const std::vector<std::uint16_t>& in, std::vector<std::uint8_t>& out, std::size_t pixels)
{
    const unsigned cores = velqa::platform::base::usable_cpu_count();
    return median_ms(20, [&] {
        std::vector<std::jthread> workers;
        const std::size_t step = (pixels + cores - 1) / cores;
        for (unsigned c = 0; c < cores; ++c) {
            workers.emplace_back([&, c] {
                const std::size_t end = std::min(pixels, (c + 1) * step);
                for (std::size_t i = c * step; i < end; ++i) {
                    const std::uint16_t* p = &in[i * 4];
                    std::uint8_t* o = &out[i * 4];
                    o[0] = static_cast<std::uint8_t>(p[0]);
                    o[1] = static_cast<std::uint8_t>(p[1]);
                    o[2] = static_cast<std::uint8_t>(p[2]);
                    o[3] = static_cast<std::uint8_t>(p[3]);
                }
            });
        }
    });
}

} // namespace

int main()
{
    constexpr std::uint32_t w = 3840, h = 2160;
    const std::size_t pixels = std::size_t{w} * h;
    std::vector<std::uint16_t> frame(pixels * 4);
    // A desktop with bright highlights: most pixels at or under white, a band up to 6x white.
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            const float base = 0.2f + 0.8f * static_cast<float>(x) / w;
            const float v = y < h / 8 ? base * 6.0f : base;
            std::uint16_t* p = &frame[(std::size_t{y} * w + x) * 4];
            p[0] = half_of(v);
            p[1] = half_of(v * 0.7f);
            p[2] = half_of(v * 0.4f);
            p[3] = half_of(1.0f);
        }
    }
    const velqa::hdr::SourceFrame source{
        true, ContentFormat::rgba16f, w, h, std::size_t{w} * 8, reinterpret_cast<const std::uint8_t*>(frame.data())};
    ConversionPipeline pipeline(w, h, 0, 1.0f);
    pipeline.load(source);
    bool adaptive = false;
    auto render = [&] {
        pipeline.load(source); // marks the output stale, as every new desktop frame does
        pipeline.render(adaptive);
    };
    const double load_only = median_ms(20, [&] { pipeline.load(source); });
    const double static_ms = median_ms(20, render) - load_only;
    adaptive = true;
    const double adaptive_ms = median_ms(20, render) - load_only;
    std::vector<std::uint8_t> out(pixels * 4);
    const double floor = floor_ms(frame, out, pixels);
    std::printf("HDR conversion of one 3840x2160 half-float frame (%u threads)\n",
                velqa::platform::base::usable_cpu_count());
    std::printf("  %-34s %8.2f ms\n", "floor (66 MB read, 33 MB written)", floor);
    std::printf("  %-34s %8.2f ms   /floor %.2f (target <= 2)\n", "static tone mapping", static_ms, static_ms / floor);
    std::printf("  %-34s %8.2f ms   /floor %.2f (target <= 2)   adaptive active %d, peak %.2f\n",
                "adaptive tone mapping", adaptive_ms, adaptive_ms / floor, pipeline.adaptive_active(),
                static_cast<double>(pipeline.percentile_peak()));
    std::printf("  %-34s %8.2f ms\n", "copy-in of the frame (not counted)", load_only);
    return 0;
}
