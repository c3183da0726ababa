// Delays from timestamps, the frames the palette learns from, and the LZW stream of the writer.
#include "gif_export.hpp"
#include "gif_writer.hpp"
#include "neuquant.hpp"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

namespace velqa::gif_engine {
namespace {

TEST(FrameDelays, FollowTheTimestampsWithoutDriftAndNeverBelowTwo)
{
    // Both start and end are inclusive, and delays are in hundredths of a second.
    struct Case {
        std::vector<std::uint32_t> stamps;
        std::uint64_t start, end;
        float speed;
        std::vector<std::uint16_t> delays;
    };
    // Rounding the running time rather than each gap prevents drift: 100, 205 and 300 ms become
    // 10, 21 and 30, so the delays are 10, 11 and 9. The last frame has no successor; in the
    // trimmed case its 8 matches the mean gap of 75 ms, rounded up.
    const Case cases[] = {
        {{0, 100, 205, 300}, 0, 3, 1.0f, {10, 11, 9, 10}},
        {{0, 100, 200, 300}, 0, 3, 2.0f, {5, 5, 5, 5}},
        {{500}, 0, 0, 1.0f, {10}},
        {{500}, 0, 0, 2.0f, {5}},
        {{0, 10, 20, 30}, 0, 3, 1.0f, {2, 2, 2, 2}},
        {{0, 100, 200}, 0, 2, 0.05f, {100, 100, 100}},     // below 0.1 counts as 0.1
        {{0, 100, 250, 300, 400}, 2, 4, 1.0f, {5, 10, 8}}, // a trimmed range starts at its own first frame
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.stamps) + " speed " + std::to_string(c.speed));
        EXPECT_EQ(frame_delays(c.stamps, c.start, c.end, c.speed), c.delays);
    }
}

TEST(PaletteSample, TakesTwelveFramesSpreadOverTheRangeWithBothEnds)
{
    EXPECT_EQ(palette_sample_frames(5, 9), (std::vector<std::uint64_t>{5, 6, 7, 8, 9}));
    // Thirteen frames for twelve places: position i takes i * 12 / 11 rounded down, which gives 10
    // for i = 10 and 12 for i = 11, so frame 11 is skipped and the end is kept.
    EXPECT_EQ(palette_sample_frames(0, 12), (std::vector<std::uint64_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12}));
    EXPECT_EQ(palette_sample_frames(10, 32),
              (std::vector<std::uint64_t>{10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32}));
}

// A reference decoder of the GIF LZW stream, written from the format's rules.
std::vector<std::uint8_t> lzw_decode(const std::vector<std::uint8_t>& data)
{
    const int min_bits = data[0];
    std::vector<std::uint8_t> stream;
    // The codes are split into sub-blocks, each led by its length, and a zero length ends them.
    // They are joined first because a code may straddle two blocks.
    for (std::size_t i = 1; data[i] != 0; i += data[i] + 1)
        stream.insert(stream.end(), data.begin() + std::ptrdiff_t(i + 1),
                      data.begin() + std::ptrdiff_t(i + 1 + data[i]));
    const unsigned clear = 1u << min_bits, end = clear + 1;
    std::vector<std::vector<std::uint8_t>> table;
    auto reset = [&] {
        // The two empty slots stand for the clear and end codes, so table.size() is always the
        // next free code: 6 when min_bits is 2.
        table.assign(clear + 2, {});
        for (unsigned i = 0; i < clear; ++i)
            table[i] = {std::uint8_t(i)};
    };
    reset();
    int bits = min_bits + 1;
    std::size_t bit = 0;
    std::vector<std::uint8_t> out, previous;
    for (;;) {
        unsigned code = 0;
        // Bits arrive lowest first. A stream without an end code makes at() throw instead of
        // reading past the data.
        for (int b = 0; b < bits; ++b, ++bit)
            code |= ((stream.at(bit / 8) >> (bit % 8)) & 1u) << b;
        if (code == clear) {
            reset();
            bits = min_bits + 1;
            // With no previous entry, the first code after a clear adds nothing to the table.
            previous.clear();
            continue;
        }
        if (code == end)
            return out;
        std::vector<std::uint8_t> entry;
        if (code < table.size())
            entry = table[code];
        else {
            // The code may be the one about to be defined. For the input 1, 1, 1 with min_bits 2,
            // code 1 is followed by 6 while the table has six entries, so 6 must mean the previous
            // {1} plus its own first index.
            entry = previous;
            entry.push_back(previous.at(0));
        }
        out.insert(out.end(), entry.begin(), entry.end());
        if (!previous.empty() && table.size() < 4096) {
            auto added = previous;
            added.push_back(entry[0]);
            table.push_back(added);
            // Codes widen as soon as the table fills the current width, from 3 to 4 bits at eight
            // entries, but never beyond 12.
            if (table.size() == (1u << bits) && bits < 12)
                ++bits;
        }
        previous = entry;
    }
}

TEST(GifWriter, LzwStreamsDecodeBackToTheirIndices)
{
    // A fixed seed gives the same noise on every run.
    std::mt19937 random(7);
    std::map<std::string, std::vector<std::uint8_t>> inputs;
    inputs["single transparent"] = {0};
    inputs["two colours"] = std::vector<std::uint8_t>(1000, 1);
    std::vector<std::uint8_t> noise(200'000);
    for (auto& v : noise)
        v = std::uint8_t(random() % 256); // fills the table many times over: clear codes
    inputs["noise"] = noise;
    std::vector<std::uint8_t> runs(100'000);
    for (std::size_t i = 0; i < runs.size(); ++i)
        runs[i] = std::uint8_t((i / 37) % 5 + 1);
    inputs["runs"] = runs;
    for (const auto& [name, indices] : inputs) {
        SCOPED_TRACE(name);
        const auto data = lzw_image_data(indices.data(), indices.size());
        // The first byte is the minimum code size: 8 bits for values up to 255, 3 for a highest
        // index of 5, and 2 for the others because GIF allows no smaller size.
        EXPECT_EQ(data[0], name == "noise" ? 8 : (name == "runs" ? 3 : 2));
        EXPECT_EQ(lzw_decode(data), indices);
    }
}

TEST(NeuQuant, LearnsTheColoursOfItsSample)
{
    const std::uint8_t colours[4][4] = {
        {250, 10, 10, 255}, {10, 250, 10, 255}, {10, 10, 250, 255}, {128, 128, 128, 255}};
    std::vector<std::uint8_t> sample;
    for (int i = 0; i < 20'000; ++i)
        sample.insert(sample.end(), colours[i % 4], colours[i % 4] + 4);
    const NeuQuant quantiser(sample.data(), sample.size(), 10, 255);
    for (const auto& c : colours) {
        // Index and colour are checked as a round trip, with a tolerance of 6 because the network
        // only approaches the colours it is shown.
        const auto& found = quantiser.colour(quantiser.nearest_index(c[0], c[1], c[2], c[3]));
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(found[std::size_t(k)], c[k], 6);
    }
}

} // namespace
} // namespace velqa::gif_engine
