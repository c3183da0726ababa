// Session assembly, composition of the virtual desktop, region grabs, and the rebuild after lost
// access, a size change or a changed topology, all against the scripted backend.
#include "capture_session.h"
#include "fake_capture_backend.h"

#include <gtest/gtest.h>

namespace velqa::hdr {
namespace {

using test::FakeBackend;
using test::FakeDisplay;
using test::FakeState;
using test::Outcome;
using test::solid_display;

// Opens capture sessions over a scripted backend and checks the pixels, sizes, monitor records and
// errors that their grabs give. The tests and the backend share one FakeState, so a test can
// change displays, outcomes or topology after open() and the next grab meets the change. Grab
// index 0 means the whole virtual desktop, and monitors count from 1. Expected failures arrive as
// CaptureError, checked by status, text or both. The last test needs no session and feeds the
// timing records directly.
constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kBlue = 0xFF0000FFu;
constexpr std::uint32_t kBlack = 0xFF000000u;

// Rows are tightly packed, four bytes a pixel: (0, 2) in an 18 wide grab starts at byte (2 * 18 +
// 0) * 4 = 144. The bytes B, G, R, A read as one little-endian word give 0xAARRGGBB, the form of
// the colour constants. The position must lie inside the grab, as nothing checks it here.
std::uint32_t pixel(const GrabResult& r, std::uint32_t x, std::uint32_t y)
{
    std::uint32_t p;
    // memcpy because the byte buffer may not be read through a uint32_t pointer under the aliasing
    // rules.
    std::memcpy(&p, r.pixels.data() + (std::size_t{y} * r.width + x) * 4, 4);
    return p;
}

// GoogleTest builds a new fixture for each test, so scripts and counters do not carry over. state
// is declared before backend because backend's initialiser uses it.
struct SessionFixture : testing::Test {
    std::shared_ptr<FakeState> state = std::make_shared<FakeState>();
    std::shared_ptr<FakeBackend> backend = std::make_shared<FakeBackend>(state);
    // The topology is read at this moment, so a test fills state->displays first; with none set,
    // this call throws.
    std::unique_ptr<HdrCaptureSession> open()
    {
        return std::make_unique<HdrCaptureSession>(backend, backend->query_topology(), 0);
    }
};

TEST_F(SessionFixture, ComposesDisplaysOfDifferentHeightsOnOpaqueBlack)
{
    // Scaled-down form of 1920x1080 at (0,0) beside 2560x1440 at (1920,-360).
    state->displays = {solid_display(1, 0, 0, 8, 4, kRed), solid_display(2, 8, -2, 10, 6, kBlue)};
    // Runs once with both displays on one adapter and once with the second on another; the
    // composed picture must be the same.
    for (int adapters : {1, 2}) {
        SCOPED_TRACE(adapters);
        state->displays[1].adapter = adapters - 1;
        auto session = open();
        const auto& list = session->monitor_list();
        ASSERT_EQ(list.size(), 3u);
        EXPECT_EQ(list[0].id, "VIRTUAL_DESKTOP");
        EXPECT_EQ(list[0].name, "Virtual desktop");
        // The union of both displays: x runs from 0 to 8 + 10 = 18 and y from -2 to 4, which gives
        // 18 by 6 with its origin at (0, -2).
        EXPECT_EQ(std::tie(list[0].x, list[0].y, list[0].width, list[0].height), std::make_tuple(0, -2, 18u, 6u));
        const GrabResult r = session->grab(0, 0, false);
        ASSERT_EQ(r.width, 18u);
        ASSERT_EQ(r.height, 6u);
        EXPECT_EQ(pixel(r, 0, 0), kBlack); // above the first display
        EXPECT_EQ(pixel(r, 0, 2), kRed);   // first display starts at offset (0, 2)
        EXPECT_EQ(pixel(r, 7, 5), kRed);
        EXPECT_EQ(pixel(r, 8, 0), kBlue); // second display at offset (8, 0)
        // The grab's records cover the displays alone, so monitors[1] is the second display, while
        // list[1] is the first.
        EXPECT_EQ(r.monitors.size(), 2u);
        EXPECT_EQ(r.monitors[1].source_format, "bgra8");
        EXPECT_EQ(r.monitors[1].output_format, "bgra8");
    }
}

TEST_F(SessionFixture, RejectsEmptyAndOversizedDesktops)
{
    // The inner catch checks the text and throws again; without the outer EXPECT_THROW an open()
    // that succeeded would pass unnoticed.
    EXPECT_THROW(
        {
            try {
                open();
            } catch (const CaptureError& e) {
                EXPECT_STREQ(e.what(), "Windows reported no active displays");
                throw;
            }
        },
        CaptureError);
    // The desktop would span 40002 by 30002, beyond the 16384 a side that D3D11 allows a texture.
    // Opening still succeeds; the refusal comes with the grab of the composed desktop.
    state->displays = {solid_display(1, 0, 0, 2, 2, kRed), solid_display(2, 40000, 30000, 2, 2, kRed)};
    state->displays[1].adapter = 1;
    auto session = open();
    try {
        session->grab(0, 0, false);
        FAIL() << "an oversized desktop was composed";
    } catch (const CaptureError& e) {
        EXPECT_STREQ(e.what(), "virtual desktop dimensions are invalid or exceed D3D11 limits");
    }
}

TEST_F(SessionFixture, RotatedDisplayReportsItsUprightSize)
{
    FakeDisplay d = solid_display(1, 0, 0, 3, 5, kRed);
    // The native image is 5 by 3 and the rotation stands it upright as 3 by 5, so pixel (2, 4)
    // below is the last one of the grab.
    d.native_width = 5;
    d.native_height = 3;
    d.rotation = 1;
    state->displays = {d};
    auto session = open();
    const GrabResult r = session->grab(1, 0, false);
    EXPECT_EQ(r.width, 3u);
    EXPECT_EQ(r.height, 5u);
    EXPECT_EQ(r.monitors[0].width, 3u);
    EXPECT_EQ(pixel(r, 2, 4), kRed);
}

TEST_F(SessionFixture, MissingMonitorAndFirstFrameTimeout)
{
    state->displays = {solid_display(1, 0, 0, 2, 2, kRed), solid_display(2, 2, 0, 2, 2, kRed),
                       solid_display(3, 4, 0, 2, 2, kRed)};
    auto session = open();
    try {
        session->grab(7, 0, false);
        FAIL();
    } catch (const CaptureError& e) {
        EXPECT_EQ(e.status(), Status::missing_monitor);
        EXPECT_STREQ(e.what(), "monitor index 7 is not present in the current topology");
    }
    // displays[1] is monitor 2, as the vector counts from 0. With no earlier frame to fall back
    // on, an unchanged desktop has nothing to serve and the wait of 0 ms runs out.
    state->displays[1].script = {Outcome::unchanged};
    try {
        session->grab(2, 0, false);
        FAIL();
    } catch (const CaptureError& e) {
        EXPECT_EQ(e.status(), Status::first_frame_late);
        EXPECT_STREQ(e.what(), "monitor 2 did not deliver an initial frame within 0 ms");
    }
    // Once a display has content an unchanged desktop serves the last frame.
    session->grab(2, 0, false);
    state->displays[1].script = {Outcome::unchanged};
    EXPECT_EQ(pixel(session->grab(2, 0, false), 0, 0), kRed);
}

TEST_F(SessionFixture, RebuildsOnceAfterLostAccessOrResize)
{
    struct Case {
        std::deque<Outcome> script;
        std::optional<Status> failure;
    };
    // One lost access or resize is cured by a rebuild within the same grab; a second loss straight
    // after the rebuild reaches the caller.
    const Case cases[] = {
        {{Outcome::access_lost}, std::nullopt},
        {{Outcome::resized}, std::nullopt},
        {{Outcome::access_lost, Outcome::access_lost}, Status::access_lost},
    };
    for (const Case& k : cases) {
        state->displays = {solid_display(1, 0, 0, 2, 2, kRed)};
        auto session = open();
        // Read after open() so that the session's own first duplication is left out; with one
        // display, one more means exactly one rebuild, in the failing case too.
        const int before = state->duplications;
        state->displays[0].script = k.script;
        if (k.failure) {
            try {
                session->grab(1, 0, false);
                FAIL();
            } catch (const CaptureError& e) {
                EXPECT_EQ(e.status(), *k.failure);
                EXPECT_STREQ(e.what(), "DXGI duplication access was lost");
            }
        } else {
            EXPECT_EQ(pixel(session->grab(1, 0, false), 1, 1), kRed);
            // The attempt that failed and its retry count as one grab.
            EXPECT_EQ(session->timing().grab_count, 1u);
        }
        EXPECT_EQ(state->duplications, before + 1);
    }
}

TEST_F(SessionFixture, SizeChangeNamesTheOldAndNewSize)
{
    state->displays = {solid_display(1, 0, 0, 2, 2, kRed), solid_display(2, 2, 0, 4, 2, kRed)};
    auto session = open();
    // The first resize is spent on the rebuild, and the second makes the grab fail with the sizes
    // in its text.
    state->displays[1].script = {Outcome::resized, Outcome::resized};
    try {
        session->grab(2, 0, false);
        FAIL();
    } catch (const CaptureError& e) {
        EXPECT_EQ(e.status(), Status::size_changed);
        EXPECT_STREQ(e.what(), "monitor 2 changed dimensions from 4x2 to 5x2");
    }
}

TEST_F(SessionFixture, TopologyChangeRebuildsAndKeepsTheHandle)
{
    state->displays = {solid_display(1, 0, 0, 2, 2, kRed)};
    auto session = open();
    session->grab(0, 0, false);
    // No outcome is scripted, so the changed display list alone has to make the next grab rebuild.
    state->displays.push_back(solid_display(2, 2, 0, 2, 2, kBlue));
    const GrabResult r = session->grab(0, 0, false);
    EXPECT_EQ(r.width, 4u);
    EXPECT_EQ(session->monitor_list().size(), 3u);
    EXPECT_EQ(session->monitor_list()[2].index, 2u);
    EXPECT_EQ(session->timing().grab_count, 2u); // the rebuild kept the records
    // A failing topology query ends the grab with its text.
    state->topology_error = "EnumDisplayMonitors failed: gone";
    EXPECT_THROW(session->grab(0, 0, false), CaptureError);
}

TEST_F(SessionFixture, RegionsComeFromOneMonitorOrTheComposedDesktop)
{
    state->displays = {solid_display(1, 0, 0, 4, 4, kRed), solid_display(2, 4, 0, 4, 4, kBlue)};
    auto session = open();
    // entries is the number of monitor records expected: 1 when a single display holds the whole
    // region, 2 when it is cut from the composed desktop.
    struct Case {
        std::int32_t x, y;
        std::uint32_t w, h;
        bool ok;
        std::size_t entries;
        std::uint32_t first_pixel;
    };
    // The desktop is 8 by 4 with the border at x = 4. A region partly outside is refused, not
    // clipped: x = -1 with width 2 would still cover column 0.
    const Case cases[] = {
        {5, 1, 2, 2, true, 1, kBlue}, // wholly on the second display
        {3, 0, 2, 4, true, 2, kRed},  // across the border
        {0, 0, 8, 4, true, 2, kRed},  // exactly the desktop
        {0, 0, 9, 4, false, 0, 0},    // one pixel too wide
        {0, 0, 0, 4, false, 0, 0},    // empty
        {-1, 0, 2, 2, false, 0, 0},   // left of the desktop
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x << "," << k.y << " " << k.w << "x" << k.h);
        if (!k.ok) {
            try {
                session->grab_region(k.x, k.y, k.w, k.h, 0, false);
                FAIL();
            } catch (const CaptureError& e) {
                EXPECT_EQ(e.status(), Status::failure);
                EXPECT_NE(std::string(e.what()).find("is empty or lies outside the virtual desktop"),
                          std::string::npos);
            }
            continue;
        }
        const GrabResult r = session->grab_region(k.x, k.y, k.w, k.h, 0, false);
        EXPECT_EQ(r.width, k.w);
        EXPECT_EQ(r.pixels.size(), std::size_t{k.w} * k.h * 4);
        EXPECT_EQ(r.monitors.size(), k.entries);
        EXPECT_EQ(pixel(r, 0, 0), k.first_pixel);
        // The far corner is blue once the region reaches past x = 4: 3 + 2 = 5 puts its last
        // column at 4, the second display's first.
        EXPECT_EQ(pixel(r, k.w - 1, k.h - 1),
                  k.entries == 1 || k.x + static_cast<std::int32_t>(k.w) > 4 ? kBlue : kRed);
    }
}

TEST(TimingRecords, KeepsTheLast240AndTheirPercentile)
{
    TimingRecords t;
    // The 241st push drops the oldest value, leaving 2 to 241, while grab_count and first_grab
    // still reflect the dropped one.
    for (int i = 1; i <= 241; ++i) {
        t.push_compose(std::chrono::nanoseconds(i));
        t.push_grab(std::chrono::nanoseconds(i));
    }
    EXPECT_EQ(t.compose_durations.size(), 240u);
    EXPECT_EQ(t.compose_durations.front().count(), 2);
    EXPECT_EQ(t.grab_count, 241u);
    EXPECT_EQ(t.first_grab->count(), 1);
    // 95 percent of 240 is rank 228, and the 228th value counted from 2 is 229.
    EXPECT_EQ(t.grab_p95->count(), 2 + 227);
    TimingRecords twenty;
    // Pushed in falling order to show that the percentile goes by size, not arrival: rank 19 of 20
    // is 19, whereas the 19th value pushed is 2.
    for (int i = 20; i >= 1; --i) {
        twenty.push_grab(std::chrono::nanoseconds(i));
    }
    EXPECT_EQ(twenty.grab_p95->count(), 19);
    EXPECT_EQ(twenty.grab_mean->count(), 10); // 210 / 20, integer division
}

} // namespace
} // namespace velqa::hdr
