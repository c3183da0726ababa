// Scrolling sequences whose every placement was recorded: ordinary pages, blank stretches and
// periodic patterns (the cases where the row hashes alone cannot decide, and the pixel scores
// and the candidate search do the work), scrolled down, back up and by uneven steps. The
// digest covers each submit's status and result record and the exported image, so a change to
// the matching that moves any frame by one row, or accepts one it refused, shows here.
#include "longstitch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr std::uint32_t kRecordedWidth = 640;
constexpr std::uint32_t kRecordedRows = 360;
constexpr std::size_t kRecordedStride = std::size_t{kRecordedWidth} * 4;

enum class Content { Ordinary, Blank, Periodic };

struct Digest {
    std::uint64_t value = 1469598103934665603ULL;
    void add(std::uint64_t word)
    {
        for (int k = 0; k < 8; ++k) {
            value ^= (word >> (8 * k)) & 0xff;
            value *= 1099511628211ULL;
        }
    }
};

// A page of `rows` rows: noise, or a noisy head followed by one flat colour or by stripes
// repeating every `period` rows.
std::vector<std::uint8_t> page_of(std::size_t rows, Content content, int period, unsigned seed)
{
    std::vector<std::uint8_t> page(rows * kRecordedStride);
    std::mt19937 random(seed);
    for (std::size_t r = 0; r < rows; ++r) {
        const bool head = r < 500;
        for (std::size_t x = 0; x < kRecordedWidth; ++x) {
            std::uint8_t* px = page.data() + r * kRecordedStride + x * 4;
            if (content == Content::Blank && !head) {
                px[0] = px[1] = px[2] = 245;
            } else if (content == Content::Periodic && !head) {
                const auto v = static_cast<std::uint8_t>(((r % period) * 4 + (x / 32) * 9) & 0xff);
                px[0] = v, px[1] = static_cast<std::uint8_t>(v ^ 0x5a), px[2] = static_cast<std::uint8_t>(255 - v);
            } else {
                const std::uint32_t noise = random();
                px[0] = static_cast<std::uint8_t>(noise), px[1] = static_cast<std::uint8_t>(noise >> 8),
                px[2] = static_cast<std::uint8_t>(noise >> 16);
            }
            px[3] = 255;
        }
    }
    return page;
}

// One submitted frame: rows from `top` of one of the sequence's pages.
struct Step {
    std::size_t page = 0;
    std::size_t top = 0;
    std::size_t fixed_left = 0; // columns of a side panel that stays put while the page scrolls
};

std::uint64_t run_steps(const std::vector<std::vector<std::uint8_t>>& pages, const std::vector<Step>& steps)
{
    char error[256];
    VqStitchSession* session = longstitch_create(kRecordedWidth, kRecordedRows, 20, 0, 0.01f, error, sizeof error);
    EXPECT_NE(session, nullptr) << error;
    Digest digest;
    std::vector<std::uint8_t> frame(kRecordedRows * kRecordedStride);
    const std::vector<std::uint8_t> side_panel = page_of(kRecordedRows, Content::Ordinary, 1, 99);
    for (std::size_t k = 0; k < steps.size(); ++k) {
        // Each frame as a screen shows it again: its colours off by a step the exact row hashes
        // see, and a solid box (a caret, a hover) somewhere in it, so that alignment falls back
        // to the coarse hashes and the pixel scores.
        std::copy_n(pages[steps[k].page].data() + steps[k].top * kRecordedStride, frame.size(), frame.data());
        for (std::size_t r = 0; r < kRecordedRows; ++r)
            std::copy_n(side_panel.data() + r * kRecordedStride, steps[k].fixed_left * 4,
                        frame.data() + r * kRecordedStride);
        for (std::size_t b = 0; b < frame.size(); b += 4)
            frame[b] = static_cast<std::uint8_t>(frame[b] ^ (k % 3));
        const std::size_t box_top = (k * 53) % (kRecordedRows - 40);
        const std::size_t box_left = (k * 97) % (kRecordedWidth - 60);
        for (std::size_t r = box_top; r < box_top + 40; ++r)
            for (std::size_t x = box_left; x < box_left + 60; ++x)
                std::copy_n("\x20\xd0\x40\xff", 4, frame.data() + r * kRecordedStride + x * 4);
        VqStitchResult result{};
        const std::int32_t status = longstitch_submit_frame(session, frame.data(), frame.size(), -1, 0.15f, 0.0f, 0,
                                                            &result, error, sizeof error);
        digest.add(static_cast<std::uint64_t>(static_cast<std::int64_t>(status)));
        for (const std::uint64_t field : {result.removed_top, result.inserted_top, result.append_at, result.append_from,
                                          result.height, result.frame_top})
            digest.add(field);
    }
    std::vector<std::uint8_t> image(longstitch_height(session) * kRecordedStride);
    EXPECT_TRUE(longstitch_export(session, image.data(), image.size()));
    for (std::size_t k = 0; k < image.size(); k += 8) {
        std::uint64_t word = 0;
        for (std::size_t b = 0; b < 8 && k + b < image.size(); ++b)
            word |= std::uint64_t{image[k + b]} << (8 * b);
        digest.add(word);
    }
    longstitch_free(session);
    return digest.value;
}

std::uint64_t run_sequence(Content content, int period, unsigned seed, const std::vector<std::size_t>& tops)
{
    std::vector<Step> steps;
    for (const std::size_t top : tops)
        steps.push_back({0, top});
    return run_steps({page_of(2400, content, period, seed)}, steps);
}

TEST(LongstitchRecorded, PlacementsAndImagesStayAsRecorded)
{
    // Down in even steps, then a jump back into the repeated stretch, then uneven steps that
    // land inside it at offsets no period divides.
    const std::vector<std::size_t> tops = {0,    200,  400,  600,  800,  1000, 1200, 1400, 900,
                                           1000, 1130, 1297, 1500, 1711, 1900, 2000, 1830, 2040};
    struct Case {
        Content content;
        int period;
        unsigned seed;
        std::uint64_t digest;
    };
    const Case cases[] = {
        {Content::Ordinary, 1, 3, 15579720022249276324ULL},
        {Content::Blank, 1, 5, 13518249813149328292ULL},
        {Content::Periodic, 64, 7, 15830627477103525861ULL},
        {Content::Periodic, 37, 11, 9271410619612398359ULL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.content) * 1000 + c.period);
        EXPECT_EQ(run_sequence(c.content, c.period, c.seed, tops), c.digest);
    }
}

// Periodic content on a long image, where the row hashes find nothing near the last placed frame
// and the whole image is searched: frames whose true place is near it and far from it (back
// to the top, forward past a stretch), frames from another page that fit nowhere, the first
// frames of a session, and the long benchmark's case of a periodic frame over a plain page.
TEST(LongstitchRecorded, PeriodicFramesNearAndFarFromTheLastPlacementStayAsRecorded)
{
    const std::vector<std::vector<std::uint8_t>> pages = {
        page_of(5200, Content::Periodic, 64, 7),  // 0
        page_of(5200, Content::Periodic, 37, 11), // 1
        page_of(5200, Content::Ordinary, 1, 3),   // 2
        page_of(5200, Content::Periodic, 64, 23), // 3: the stripes of page 0 under another head
    };
    // Frames from `from` to `to` of one page, `step` rows apart, then the listed ones.
    auto down = [](std::size_t page, std::size_t from, std::size_t to, std::size_t step, std::vector<Step> then) {
        std::vector<Step> steps;
        for (std::size_t top = from; top <= to; top += step)
            steps.push_back({page, top});
        steps.insert(steps.end(), then.begin(), then.end());
        return steps;
    };
    // The same frames beside a side panel that stays put: the rows no longer hash alike and the
    // pixel scores leave the panel out.
    auto beside_panel = [](std::vector<Step> steps, std::size_t columns) {
        for (Step& step : steps)
            step.fixed_left = columns;
        return steps;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::uint64_t digest;
    };
    const Case cases[] = {
        {"a plain page beside a side panel", beside_panel(down(2, 0, 2400, 150, {{2, 900}, {2, 2500}}), 256),
         9121651999026153630ULL},
        {"stripes beside a side panel", beside_panel(down(0, 0, 2400, 150, {{0, 700}, {0, 2500}}), 256),
         6906436122991878162ULL},
        {"down the stripes, then far back, far ahead and back to the middle",
         down(0, 0, 3600, 200, {{0, 350}, {0, 3650}, {0, 1700}, {0, 3800}, {0, 4000}, {0, 4130}}),
         2341134875024134572ULL},
        {"near the last placement by offsets no period divides",
         down(1, 0, 2800, 175, {{1, 2937}, {1, 3011}, {1, 3203}, {1, 3190}, {1, 3401}, {1, 3303}}),
         7287599840946681487ULL},
        {"frames that fit nowhere between placed ones",
         down(2, 0, 1600, 200, {{1, 2000}, {2, 1800}, {0, 3000}, {0, 3000}, {2, 2000}, {3, 1200}, {2, 2200}}),
         18311790327965434692ULL},
        {"the first frames: one alone, the same again, one from elsewhere, then its neighbours",
         {{0, 600}, {0, 600}, {2, 100}, {0, 800}, {0, 1000}, {0, 900}},
         1408541416353002479ULL},
        {"periodic frames over a plain page, and the same stripes under another head",
         down(2, 0, 3000, 200, {{0, 2000}, {0, 2120}, {0, 2000}, {3, 0}, {3, 200}, {2, 3200}}),
         11431148354432672300ULL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run_steps(pages, c.steps), c.digest);
    }
}

} // namespace
