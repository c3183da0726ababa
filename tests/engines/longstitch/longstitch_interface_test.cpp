// The engine as its caller sees it: only the flat header.
#include "longstitch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kWidth = 640;
constexpr uint32_t kFrameRows = 480;
constexpr uint32_t kPictureRows = 3000;
constexpr uint32_t kBar = 30; // fixed header and footer of the scrolled window
constexpr size_t kStride = size_t{kWidth} * 4;
constexpr size_t kFrameBytes = kStride * kFrameRows;
constexpr uint32_t kContentRows = kPictureRows - 2 * kBar;
constexpr uint32_t kVisibleContent = kFrameRows - 2 * kBar;
// Largest offset frame_at is asked for: 2940 content rows less the 420 visible leave 2520, where
// the frame's content ends exactly at the picture's footer. Sequences must end here, or the
// picture's last content rows never reach the stitcher.
constexpr uint32_t kLastOffset = kContentRows - kVisibleContent;

// A BGRA picture of noise (alpha 255) with an optional uniform band across the content.
std::vector<uint8_t> noise_picture(uint32_t seed, uint32_t blank_from = 0, uint32_t blank_to = 0)
{
    std::vector<uint8_t> picture(kStride * kPictureRows);
    std::mt19937 random(seed);
    // Alpha is fixed at 255 because the export writes opaque alpha; with random alpha, comparing
    // an export with the picture byte for byte would fail.
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = (i % 4 == 3) ? 255 : static_cast<uint8_t>(random());
    // The band is painted over finished noise, so a seed gives the same rows outside it whether or
    // not there is a band. The range is half-open in picture rows, and the default 0 to 0 paints
    // nothing.
    for (uint32_t row = blank_from; row < blank_to; ++row)
        for (size_t x = 0; x < kWidth; ++x) {
            uint8_t* px = picture.data() + row * kStride + x * 4;
            px[0] = 200, px[1] = 190, px[2] = 180;
        }
    return picture;
}

// What the window shows when its content is scrolled by `offset` rows: the fixed bars stay.
std::vector<uint8_t> frame_at(const std::vector<uint8_t>& picture, uint32_t offset)
{
    std::vector<uint8_t> frame(kFrameBytes);
    auto rows = [&](uint32_t to, uint32_t from, uint32_t count) {
        std::memcpy(frame.data() + to * kStride, picture.data() + from * kStride, count * kStride);
    };
    rows(0, 0, kBar);
    // Content moves while both bars are copied from fixed picture rows. At offset 100, frame rows
    // 30 to 449 come from picture rows 130 to 549.
    rows(kBar, kBar + offset, kVisibleContent);
    rows(kBar + kVisibleContent, kPictureRows - kBar, kBar);
    return frame;
}

// Owns one engine handle for the length of a test and frees it on destruction, so helpers take a
// Session by reference. A copy would free the same handle twice.
struct Session {
    Session() : handle(longstitch_create(kWidth, kFrameRows, 20, 0, 0.01f, error, sizeof error)) {}
    ~Session() { longstitch_free(handle); }

    int32_t submit(const std::vector<uint8_t>& frame, int32_t hint = -1, VqStitchResult* result = nullptr)
    {
        VqStitchResult ignored{};
        // The float after the hint depends on direction: 0.05 for an upward hint, 0.15 for a
        // downward one and for -1, when no direction is known yet.
        return longstitch_submit_frame(handle, frame.data(), frame.size(), hint, hint == LONGSTITCH_UP ? 0.05f : 0.15f,
                                       0.0f, 0, result ? result : &ignored, error, sizeof error);
    }

    std::vector<uint8_t> exported()
    {
        // The buffer is sized from the current height because the engine accepts only the exact
        // byte count. The check below is an EXPECT since gtest's ASSERT macros need a function
        // returning void.
        std::vector<uint8_t> out(longstitch_height(handle) * kStride);
        EXPECT_TRUE(longstitch_export(handle, out.data(), out.size()));
        return out;
    }

    VqStitchSession* handle;
    char error[512] = {};
};

// Drives a session the way the stitcher does: the hint follows the direction found so far.
void stitch(Session& session, const std::vector<uint8_t>& picture, const std::vector<uint32_t>& offsets)
{
    int32_t hint = -1;
    for (const uint32_t offset : offsets) {
        // A failed ASSERT leaves only this helper; the calling test carries on with whatever has
        // been stitched so far.
        ASSERT_EQ(session.submit(frame_at(picture, offset), hint), LONGSTITCH_PLACED) << "offset " << offset;
        if (hint < 0)
            hint = longstitch_direction(session.handle);
    }
}

std::vector<uint32_t> evenly(uint32_t step)
{
    std::vector<uint32_t> offsets;
    // The bound is strict so that the last offset, appended below, appears once even when the step
    // divides it: 2520 is 63 steps of 40, which gives 0 to 2480 and then 2520.
    for (uint32_t o = 0; o < kLastOffset; o += step)
        offsets.push_back(o);
    offsets.push_back(kLastOffset);
    return offsets;
}

std::vector<uint32_t> randomly(uint32_t seed)
{
    std::mt19937 random(seed);
    // Steps stay below the 420 visible content rows, so neighbouring frames share at least 20 of
    // them; a larger step could leave nothing to align. The minimum of 1 rules out repeats and
    // makes the loop end. The standard leaves the distribution's algorithm open, so a seed may
    // give other offsets under another standard library.
    std::uniform_int_distribution<uint32_t> step(1, 400);
    std::vector<uint32_t> offsets{0};
    while (offsets.back() < kLastOffset)
        offsets.push_back(std::min(kLastOffset, offsets.back() + step(random)));
    return offsets;
}

// One scroll sequence and the direction the session must report after it. The blank range is
// passed to noise_picture.
struct RoundTrip {
    const char* name;
    std::vector<uint32_t> offsets;
    uint32_t blank_from;
    uint32_t blank_to;
    int32_t direction;
};

std::vector<uint32_t> reversed(std::vector<uint32_t> offsets)
{
    std::reverse(offsets.begin(), offsets.end());
    return offsets;
}

TEST(LongstitchRoundTrip, ScrolledFramesExportThePictureWithHeaderAndFooterOnce)
{
    // The blank band is 300 rows, shorter than the 420 visible content rows, so even a frame
    // covering all of it still shows at least 120 rows of noise to align by.
    const RoundTrip cases[] = {
        {"every 40 rows", evenly(40), 0, 0, LONGSTITCH_DOWN},
        {"random steps", randomly(7), 0, 0, LONGSTITCH_DOWN},
        {"other random steps", randomly(1234), 0, 0, LONGSTITCH_DOWN},
        {"scrolling up", reversed(evenly(40)), 0, 0, LONGSTITCH_UP},
        {"scrolling up in random steps", reversed(randomly(99)), 0, 0, LONGSTITCH_UP},
        {"blank band in the middle", evenly(40), 1400, 1700, LONGSTITCH_DOWN},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> picture = noise_picture(42, c.blank_from, c.blank_to);
        Session session;
        ASSERT_NE(session.handle, nullptr);
        stitch(session, picture, c.offsets);
        // Header, 2940 content rows and footer add up to 3000 only if each bar is kept once. The
        // height is asserted before the byte comparison, so a wrong row count is reported as such.
        ASSERT_EQ(longstitch_height(session.handle), kPictureRows);
        EXPECT_TRUE(session.exported() == picture);
        EXPECT_EQ(longstitch_direction(session.handle), c.direction);
    }
}

TEST(LongstitchRoundTrip, TheLastFrameAgainChangesNothing)
{
    const std::vector<uint8_t> picture = noise_picture(5);
    Session session;
    stitch(session, picture, evenly(40));
    VqStitchResult again{};
    ASSERT_EQ(session.submit(frame_at(picture, kLastOffset), LONGSTITCH_DOWN, &again), LONGSTITCH_PLACED);
    const uint64_t height = longstitch_height(session.handle);
    EXPECT_EQ(again.removed_top, 0u);
    EXPECT_EQ(again.inserted_top, 0u);
    // Appending at the image's end, from a frame row past the last one, means that nothing is cut
    // and nothing is added.
    EXPECT_EQ(again.append_at, height);
    EXPECT_EQ(again.append_from, kFrameRows);
    EXPECT_EQ(again.height, height);
    EXPECT_EQ(again.frame_top, height - kFrameRows);
}

TEST(LongstitchRoundTrip, ResultRecordsTellWhichRowsChanged)
{
    const std::vector<uint8_t> picture = noise_picture(11);
    Session session;
    VqStitchResult first{};
    ASSERT_EQ(session.submit(frame_at(picture, 100), -1, &first), LONGSTITCH_PLACED);
    EXPECT_EQ(first.append_at, 0u);
    EXPECT_EQ(first.height, kFrameRows);
    EXPECT_EQ(first.frame_top, 0u);
    EXPECT_EQ(longstitch_direction(session.handle), LONGSTITCH_UNDECIDED);

    // 60 rows further down: the image is cut above the old footer and continues with new rows.
    VqStitchResult down{};
    ASSERT_EQ(session.submit(frame_at(picture, 160), -1, &down), LONGSTITCH_PLACED);
    EXPECT_EQ(down.height, kFrameRows + 60);
    EXPECT_EQ(down.frame_top, 60u);
    // Only the sum is fixed, not where the cut falls. A cut at image row 450, for instance,
    // continues from frame row 390: 450 + 90 = 540.
    EXPECT_EQ(down.append_at + (kFrameRows - down.append_from), down.height);
    EXPECT_EQ(longstitch_direction(session.handle), LONGSTITCH_DOWN);
    EXPECT_EQ(longstitch_crop_bottom(session.handle), 0u) << "the frame ends at the image bottom";

    // Back up above where the image started: rows come in at the top.
    VqStitchResult up{};
    ASSERT_EQ(session.submit(frame_at(picture, 50), LONGSTITCH_UP, &up), LONGSTITCH_PLACED);
    EXPECT_EQ(up.frame_top, 0u);
    // The new frame lies 110 rows above the previous one but only 50 above the image's start, so
    // the height grows from 540 to 590.
    EXPECT_EQ(up.height, kFrameRows + 110);
    // Rows may be removed at the top before new ones go in, so the net growth is what counts. The
    // casts keep the difference signed should more be removed than inserted.
    EXPECT_EQ(static_cast<int64_t>(up.inserted_top) - static_cast<int64_t>(up.removed_top), 50);
    EXPECT_EQ(up.append_at, up.height);
    EXPECT_EQ(longstitch_direction(session.handle), LONGSTITCH_UP);
}

TEST(LongstitchRoundTrip, CropsCutAtTheLastPlacedFrame)
{
    const std::vector<uint8_t> picture = noise_picture(3);
    Session session;
    ASSERT_EQ(session.submit(frame_at(picture, 0)), LONGSTITCH_PLACED);
    EXPECT_EQ(longstitch_crop_top(session.handle), 0u) << "nothing lies above the first frame";
    stitch(session, picture, {200, 400});
    // The frame at 300 lies inside the image and becomes the last one placed, covering image rows
    // 300 to 779 of 880. That leaves 100 rows to crop below it and 300 above.
    stitch(session, picture, {300});
    ASSERT_EQ(longstitch_height(session.handle), kFrameRows + 400);
    const std::vector<uint8_t> whole = session.exported();
    EXPECT_EQ(longstitch_crop_bottom(session.handle), 100u);
    EXPECT_EQ(longstitch_crop_top(session.handle), 300u);
    EXPECT_EQ(longstitch_height(session.handle), kFrameRows);
    // Expected rows come from the export made before cropping. The frame itself would not do,
    // since its fixed bars are not what the image holds at those rows.
    const std::vector<uint8_t> kept(whole.begin() + 300 * kStride, whole.begin() + 780 * kStride);
    EXPECT_TRUE(session.exported() == kept);
    // After the crop the last frame starts at image row 0, so a second crop finds nothing to
    // remove.
    EXPECT_EQ(longstitch_crop_top(session.handle), 0u);
}

TEST(LongstitchRoundTrip, AFrameThatDoesNotJoinIsRefusedAndChangesNothing)
{
    Session session;
    ASSERT_EQ(session.submit(frame_at(noise_picture(1), 0)), LONGSTITCH_PLACED);
    const std::vector<uint8_t> before = session.exported();
    // The buffer starts out zeroed, so an empty message would go unnoticed; the filler makes even
    // a lone terminator show.
    std::memset(session.error, 'x', sizeof session.error);
    EXPECT_EQ(session.submit(frame_at(noise_picture(2), 0)), LONGSTITCH_NOT_PLACED);
    EXPECT_EQ(session.error[0], 'x') << "a refusal writes no message";
    EXPECT_TRUE(session.exported() == before);
}

TEST(LongstitchLifecycle, ResetEmptiesTheSessionAndTheNextFrameStartsAgain)
{
    const std::vector<uint8_t> picture = noise_picture(9);
    Session session;
    stitch(session, picture, {0, 100});
    longstitch_reset(session.handle);
    EXPECT_EQ(longstitch_height(session.handle), 0u);
    EXPECT_EQ(longstitch_direction(session.handle), LONGSTITCH_UNDECIDED);
    EXPECT_EQ(longstitch_width(session.handle), kWidth);
    EXPECT_EQ(longstitch_crop_top(session.handle), 0u);
    EXPECT_EQ(longstitch_crop_bottom(session.handle), 0u);
    uint8_t byte = 0;
    EXPECT_TRUE(longstitch_export(session.handle, &byte, 0)) << "an empty image exports into 0 bytes";
    // The size must match exactly: a buffer larger than the empty image is refused too.
    EXPECT_FALSE(longstitch_export(session.handle, &byte, 1));

    VqStitchResult first{};
    // Offset 700 shares no content with the frames at 0 and 100, whose content ends before picture
    // row 550, so it can be placed only if the reset really dropped them.
    ASSERT_EQ(session.submit(frame_at(picture, 700), -1, &first), LONGSTITCH_PLACED);
    EXPECT_EQ(first.height, kFrameRows);
    EXPECT_TRUE(session.exported() == frame_at(picture, 700));
}

TEST(LongstitchLifecycle, ExportIntoAShortBufferWritesNothing)
{
    Session session;
    ASSERT_EQ(session.submit(frame_at(noise_picture(4), 0)), LONGSTITCH_PLACED);
    std::vector<uint8_t> out(kFrameBytes - 1, 0xab);
    EXPECT_FALSE(longstitch_export(session.handle, out.data(), out.size()));
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](uint8_t b) { return b == 0xab; }));
    // The size is right here, so the null pointer alone causes the refusal.
    EXPECT_FALSE(longstitch_export(session.handle, nullptr, kFrameBytes));
}

TEST(LongstitchLifecycle, ExportGivesBgraWithOpaqueAlpha)
{
    std::vector<uint8_t> frame(kFrameBytes);
    // Three different colour values expose a swapped channel order, and alpha 7 shows that the
    // export writes 255 instead of passing the input through.
    for (size_t px = 0; px < frame.size() / 4; ++px) {
        frame[px * 4] = 1, frame[px * 4 + 1] = 2, frame[px * 4 + 2] = 3, frame[px * 4 + 3] = 7;
    }
    Session session;
    ASSERT_EQ(session.submit(frame), LONGSTITCH_PLACED);
    const std::vector<uint8_t> out = session.exported();
    ASSERT_EQ(out.size(), frame.size());
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 4), (std::vector<uint8_t>{1, 2, 3, 255}));
}

TEST(LongstitchErrors, CreationRefusesAnEmptyOrOversizedFrame)
{
    struct Case {
        uint32_t width, height;
        std::string message;
    };
    // Each dimension is zero in turn. In the last case the pixel count still fits in 64 bits, but
    // four bytes per pixel do not.
    const Case cases[] = {
        {0, 480, "invalid frame: frame size must be positive, got 0x480"},
        {640, 0, "invalid frame: frame size must be positive, got 640x0"},
        {0xffffffffu, 0xffffffffu, "invalid frame: frame size 4294967295x4294967295 is too large"},
    };
    for (const Case& c : cases) {
        char error[128] = {};
        EXPECT_EQ(longstitch_create(c.width, c.height, 20, 0, 0.01f, error, sizeof error), nullptr);
        EXPECT_EQ(std::string(error), c.message);
    }
}

TEST(LongstitchErrors, AWrongFrameLengthIsRefusedWithoutChangingTheSession)
{
    Session session;
    std::vector<uint8_t> frame(kFrameBytes - 1);
    EXPECT_EQ(session.submit(frame), LONGSTITCH_ERROR);
    EXPECT_STREQ(session.error, "invalid frame: expected 1228800 bytes for a 640x480 BGRA frame, got 1228799");
    // A null frame pointer counts as an empty frame whatever length is passed, hence "got 0" in
    // the message below.
    EXPECT_EQ(longstitch_submit_frame(session.handle, nullptr, kFrameBytes, -1, 0, 0, 0, nullptr, session.error,
                                      sizeof session.error),
              LONGSTITCH_ERROR);
    EXPECT_STREQ(session.error, "invalid frame: expected 1228800 bytes for a 640x480 BGRA frame, got 0");
    EXPECT_EQ(longstitch_height(session.handle), 0u);

    VqStitchResult first{};
    // One more byte makes the length right. The refused submits must have left no trace, so this
    // frame founds the image.
    frame.push_back(0);
    ASSERT_EQ(session.submit(frame, -1, &first), LONGSTITCH_PLACED) << "the next good frame is still a first frame";
    EXPECT_EQ(first.height, kFrameRows);
}

TEST(LongstitchErrors, MessagesAreCutToTheBufferAtCharacterBoundaries)
{
    char one[1] = {'x'};
    EXPECT_EQ(longstitch_create(0, 480, 20, 0, 0.01f, one, sizeof one), nullptr);
    EXPECT_EQ(one[0], '\0');

    // Left uninitialised, so the terminator must come from the call: nine bytes hold eight
    // characters and the zero.
    char short_buffer[9];
    EXPECT_EQ(longstitch_create(0, 480, 20, 0, 0.01f, short_buffer, sizeof short_buffer), nullptr);
    EXPECT_STREQ(short_buffer, "invalid ");

    EXPECT_EQ(longstitch_create(0, 480, 20, 0, 0.01f, nullptr, 0), nullptr);
}

TEST(LongstitchErrors, NullHandlesGiveTheNeutralAnswers)
{
    char error[32] = {};
    // The frame is null as well, yet the message names the session, so the handle is checked
    // first.
    EXPECT_EQ(longstitch_submit_frame(nullptr, nullptr, 0, -1, 0, 0, 0, nullptr, error, sizeof error),
              LONGSTITCH_ERROR);
    EXPECT_STREQ(error, "invalid session");
    EXPECT_EQ(longstitch_submit_frame(nullptr, nullptr, 0, -1, 0, 0, 0, nullptr, nullptr, 0), LONGSTITCH_ERROR);
    EXPECT_EQ(longstitch_height(nullptr), 0u);
    EXPECT_EQ(longstitch_width(nullptr), 0u);
    EXPECT_EQ(longstitch_direction(nullptr), LONGSTITCH_UNDECIDED);
    EXPECT_EQ(longstitch_crop_top(nullptr), 0u);
    EXPECT_EQ(longstitch_crop_bottom(nullptr), 0u);
    uint8_t byte = 0;
    // An empty session exports into 0 bytes successfully; a null handle does not.
    EXPECT_FALSE(longstitch_export(nullptr, &byte, 0));
    // Neither call returns anything to check; the test is that both accept null and return.
    longstitch_reset(nullptr);
    longstitch_free(nullptr);
}

} // namespace
