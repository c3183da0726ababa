// Exported files read back by programs that know GIF: gifsicle's and giftext's view of the
// structure, Pillow's decoding of every frame against what was recorded.
#include "gif_export.hpp"
#include "gifrecorder.h"
#include "handles.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace velqa::gif_engine {
namespace {

namespace fs = std::filesystem;

// Standard error is merged into the output, so a tool's complaint appears in the messages of the
// failing checks. The exit status is not reported, and a failed popen gives an empty string.
std::string run(const std::string& command)
{
    std::string out;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return out;
    char chunk[4096];
    while (std::fgets(chunk, sizeof chunk, pipe) != nullptr)
        out += chunk;
    pclose(pipe);
    return out;
}

std::size_t count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// A screen-like scene: a background that fades one level per frame and a small square that moves.
std::vector<std::uint8_t> scene(int width, int height, int frame, bool still)
{
    std::vector<std::uint8_t> bgra(std::size_t(width) * height * 4);
    // A still scene ignores the frame number altogether, so every frame has identical pixels. In
    // the moving one the largest value is 60 + 29 + 297 / 8 = 126 at frame 29, well within a byte.
    const int shade = still ? 90 : 60 + frame;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &bgra[(std::size_t(y) * width + x) * 4];
            // The 24 x 24 square moves 4 pixels per frame; at frame 29 it covers columns 136 to
            // 159, still inside the image.
            const bool square = !still && x >= 20 + frame * 4 && x < 44 + frame * 4 && y >= 40 && y < 64;
            p[0] = square ? 30 : std::uint8_t(shade + x / 8);
            p[1] = square ? 40 : std::uint8_t(shade);
            p[2] = square ? 220 : std::uint8_t(shade + y / 8);
            p[3] = 255;
        }
    return bgra;
}

// Tests call record() to fill the store and then export it into a directory that is removed after
// each test.
class GifFile : public testing::Test {
  protected:
    void SetUp() override
    {
        // The process id keeps test processes running at the same time out of each other's
        // directory.
        dir_ = fs::temp_directory_path() / ("velqa_gif_test_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    void record(int frames, bool still, int step_ms = 100)
    {
        for (int i = 0; i < frames; ++i) {
            const auto pixels = scene(kWidth, kHeight, i, still);
            // ASSERT leaves only this helper, not the calling test, and needs a function that
            // returns void.
            ASSERT_TRUE(std::holds_alternative<bool>(
                store_->push_frame(pixels.data(), pixels.size(), std::uint32_t(i * step_ms))));
        }
    }
    std::string export_to(const std::string& name, std::uint64_t first = 0, std::uint64_t last = 0, float speed = 1)
    {
        const std::string path = (dir_ / name).string();
        char error[512] = {};
        VqGifFrameStore handle{store_};
        // The zero width and height ask for the recorded size, the next zero for an endless loop,
        // and last = 0 for all frames up to the end. EXPECT is used because a function returning a
        // string cannot contain ASSERT.
        EXPECT_EQ(gifrecorder_export_gif(&handle, path.c_str(), 0, 0, 0, first, last, nullptr, nullptr, nullptr,
                                         nullptr, 0, speed, error, sizeof error),
                  ENGINE_OK)
            << error;
        return path;
    }

    // Neither side is a multiple of 8, so the JPEG blocks at the right and bottom edges are only
    // partly filled.
    static constexpr int kWidth = 298;
    static constexpr int kHeight = 198;
    std::shared_ptr<FrameStore> store_ = std::make_shared<FrameStore>(StoreShape{kWidth, kHeight, 10, 90, 0, 0});
    fs::path dir_;
};

TEST_F(GifFile, CarriesOnePaletteTheLoopAndTransparentChangedRectangles)
{
    record(30, false);
    const std::string path = export_to("moving.gif");
    const std::string info = run("gifsicle --info '" + path + "'");
    EXPECT_NE(info.find("30 images"), std::string::npos) << info;
    EXPECT_NE(info.find("logical screen 298x198"), std::string::npos) << info;
    EXPECT_NE(info.find("global color table [256]"), std::string::npos) << info;
    EXPECT_NE(info.find("background 0"), std::string::npos) << info;
    EXPECT_NE(info.find("loop forever"), std::string::npos) << info;
    EXPECT_NE(info.find("+ image #0 298x198"), std::string::npos) << info;
    EXPECT_EQ(count(info, "transparent 0"), 30u) << info;
    // Each image must leave the previous picture in place, because its transparent pixels rely on
    // what is already shown there.
    EXPECT_EQ(count(info, "disposal asis"), 30u) << info;
    EXPECT_EQ(count(info, "delay 0.10s"), 30u) << info;
    const std::string text = run("giftext '" + path + "'");
    EXPECT_NE(text.find("GIF89 application block"), std::string::npos) << text.substr(0, 2000);
    EXPECT_EQ(count(text, "Disposal Mode: 1"), 30u);
    EXPECT_NE(text.find("GIF file terminated normally"), std::string::npos);
    // The loop extension itself, byte for byte: NETSCAPE2.0, sub-block 1, count 0 (for ever).
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The explicit length of 16, 11 characters and 5 bytes, is needed because the string would
    // otherwise end at its first zero byte.
    EXPECT_NE(bytes.find(std::string("NETSCAPE2.0\x03\x01\x00\x00\x00", 16)), std::string::npos);
}

TEST_F(GifFile, StillFramesBecomeOnePixelImagesAndTrimAndSpeedShapeTheDelays)
{
    record(20, true);
    const std::string still = export_to("still.gif");
    const std::string info = run("gifsicle --info '" + still + "'");
    // The first image is full size and the other 19 have nothing to redraw, yet each remains as a
    // 1 x 1 image that carries its delay.
    EXPECT_EQ(count(info, " 1x1"), 19u) << info;

    // Frames 5 to 14 inclusive make ten, and 100 ms at double speed gives 0.05 s.
    const std::string trimmed = export_to("trimmed.gif", 5, 14, 2.0f);
    const std::string trimmed_info = run("gifsicle --info '" + trimmed + "'");
    EXPECT_NE(trimmed_info.find("10 images"), std::string::npos) << trimmed_info;
    EXPECT_EQ(count(trimmed_info, "delay 0.05s"), 10u) << trimmed_info;
}

TEST_F(GifFile, EveryDecodedFrameStaysCloseToTheRecordedScreen)
{
    record(24, false);
    const std::string path = export_to("fidelity.gif");
    const fs::path source = dir_ / "source";
    fs::create_directories(source);
    for (int i = 0; i < 24; ++i) {
        // The scene is generated again rather than read from the store, so the measured error
        // includes the JPEG loss as well as that of the palette and the frame differencing.
        const auto bgra = scene(kWidth, kHeight, i, false);
        std::ofstream out(source / ("frame_" + std::to_string(i) + ".rgb"), std::ios::binary);
        // Alpha is dropped and BGR becomes RGB. Streaming a uint8_t writes it as a raw character,
        // not as digits.
        for (std::size_t p = 0; p < bgra.size(); p += 4)
            out << bgra[p + 2] << bgra[p + 1] << bgra[p];
    }
    const std::string report =
        run("/usr/bin/python3 '" VELQA_GIF_CHECK_SCRIPT "' '" + path + "' '" + source.string() + "'");
    std::istringstream lines(report);
    int index = 0, frames = 0;
    double error = 0;
    // The script is expected to print an index and an error per frame. Any other text, such as a
    // Python traceback, stops the loop early, and the frame count below then fails with the
    // report.
    while (lines >> index >> error) {
        ++frames;
        EXPECT_LT(error, 10.0) << "frame " << index;
    }
    EXPECT_EQ(frames, 24) << report;
}

TEST_F(GifFile, ACancelledExportEndsAfterItsFirstFrameWithAWellFormedFile)
{
    record(12, false);
    const std::string path = (dir_ / "cancelled.gif").string();
    VqGifFrameStore handle{store_};
    char error[512] = {};
    // Returning false from the progress callback asks for cancellation. A lambda without captures
    // converts to the plain function pointer the C interface takes.
    auto refuse = [](uint64_t, uint64_t, void*) { return false; };
    EXPECT_EQ(gifrecorder_export_gif(&handle, path.c_str(), 0, 0, 3, 0, 0, refuse, nullptr, nullptr, nullptr, 0, 1,
                                     error, sizeof error),
              ENGINE_FAILED);
    EXPECT_STREQ(error, "cancelled");
    // The call reports failure but still leaves a readable file with one image and the requested
    // loop count.
    const std::string info = run("gifsicle --info '" + path + "'");
    EXPECT_NE(info.find("1 image"), std::string::npos) << info;
    EXPECT_NE(info.find("loop count 3"), std::string::npos) << info;
}

} // namespace
} // namespace velqa::gif_engine
