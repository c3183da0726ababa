// Fills one image's hole with smart_erase_fill and reports the wall time.
// Usage: smart_erase_bench <image.rgba> <width> <height> <mask.u8> <out.rgba> <repeats>
// The mask covers the whole image (one byte per pixel); the engine is given its bounding box.
// Prints one line: "<method> <best milliseconds>". The thread count comes from
// VELQA_SMART_ERASE_THREADS, as set by the caller.
#include "smart_erase.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

std::vector<std::uint8_t> read_all(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 7) {
        std::fprintf(stderr, "usage: %s image.rgba width height mask.u8 out.rgba repeats\n", argv[0]);
        return 2;
    }
    const auto width = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10));
    const auto height = static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10));
    const int repeats = std::max(1, std::atoi(argv[6]));
    std::vector<std::uint8_t> image = read_all(argv[1]);
    const std::vector<std::uint8_t> mask = read_all(argv[4]);
    if (image.size() != std::size_t{width} * height * 4 || mask.size() != std::size_t{width} * height) {
        std::fprintf(stderr, "image or mask has the wrong size\n");
        return 2;
    }

    std::uint32_t x0 = width, y0 = height, x1 = 0, y1 = 0;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            if (mask[std::size_t{y} * width + x] == 0)
                continue;
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x + 1);
            y1 = std::max(y1, y + 1);
        }
    }
    if (x1 == 0) {
        std::fprintf(stderr, "empty mask\n");
        return 2;
    }
    const std::uint32_t mw = x1 - x0, mh = y1 - y0;
    std::vector<std::uint8_t> rect(std::size_t{mw} * mh);
    for (std::uint32_t y = 0; y < mh; ++y)
        std::copy_n(&mask[std::size_t{y0 + y} * width + x0], mw, &rect[std::size_t{y} * mw]);

    std::vector<std::uint8_t> out(rect.size() * 4);
    int32_t method = 0;
    double best_ms = 1e300;
    for (int r = 0; r < repeats; ++r) {
        const auto start = std::chrono::steady_clock::now();
        method = smart_erase_fill(image.data(), image.size(), width, height, std::uint64_t{width} * 4, 0, x0, y0, mw,
                                  mh, rect.data(), nullptr, nullptr, out.data(), out.size());
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        best_ms = std::min(best_ms, took.count());
    }
    for (std::uint32_t y = 0; y < mh; ++y)
        std::copy_n(&out[std::size_t{y} * mw * 4], std::size_t{mw} * 4, &image[(std::size_t{y0 + y} * width + x0) * 4]);
    std::ofstream(argv[5], std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    std::printf("%d %.3f\n", method, best_ms);
    return method > 0 ? 0 : 1;
}
