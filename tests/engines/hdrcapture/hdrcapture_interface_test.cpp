// The flat interface: texts and codes of its failures, the records it fills, and its release rules.
#include "hdrcapture.h"

#include "fake_capture_backend.h"

#include "engine_common.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <mutex>

namespace velqa::hdr {
namespace {

// Gives each test a session over two 4 x 2 displays side by side, an 8 x 2 desktop. The state
// stays reachable, so a test can make the system fail after the session exists.
struct InterfaceFixture : testing::Test {
    std::shared_ptr<test::FakeState> state = std::make_shared<test::FakeState>();
    ::HdrCaptureSession* session = nullptr;

    void SetUp() override
    {
        state->displays = {test::solid_display(1, 0, 0, 4, 2, 0xFF112233u),
                           test::solid_display(2, 4, 0, 4, 2, 0xFF445566u)};
        // Only the description says advanced colour; the frames stay 8-bit, so the flag and the
        // content can be told apart.
        state->displays[1].description.advanced_colour_enabled = true;
        // Must come before the session is made, as hdrcapture_session_new takes no backend
        // argument and works with the installed one.
        install_backend(std::make_shared<test::FakeBackend>(state));
        char err[256] = {};
        // A value that no expected failure here uses, so a write on success would show.
        int32_t code = -1;
        session = hdrcapture_session_new(0, err, sizeof err, &code);
        ASSERT_NE(session, nullptr) << err;
        EXPECT_EQ(code, -1); // left as it was on success
    }
    void TearDown() override
    {
        // The session goes first, while its backend is still installed; the backend is global and
        // would otherwise carry over into the next test.
        hdrcapture_session_free(session);
        install_backend(nullptr);
    }
};

TEST_F(InterfaceFixture, FailuresGiveTheirCodesAndTexts)
{
    // The call is wrapped so that one table can hold both grab functions. The buffer field is the
    // size the function is told, which may be less than the real 256 bytes.
    struct Case {
        const char* what;
        std::function<int32_t(char*, size_t)> call;
        size_t buffer;
        int32_t status;
        std::string text;
    };
    // Shared by all cases and never filled: its pixels must still be null after each failure.
    VqHdrFrame frame{};
    // A 5-byte buffer holds four characters and the terminator, hence "capt". The region cases
    // miss the 8 x 2 desktop by one: 1 + 8 = 9 columns, and 1 + 2 = 3 rows. A missing monitor has
    // its own code, 5, while the other failures share 1.
    const Case cases[] = {
        {"null session", [&](char* e, size_t n) { return hdrcapture_session_grab(nullptr, 0, 0, 0, &frame, e, n); }, 64,
         1, "capture is closed"},
        {"small buffer", [&](char* e, size_t n) { return hdrcapture_session_grab(nullptr, 0, 0, 0, &frame, e, n); }, 5,
         1, "capt"},
        {"null region session",
         [&](char* e, size_t n) { return hdrcapture_session_grab_region(nullptr, 0, 0, 1, 1, 0, 0, &frame, e, n); }, 64,
         1, "capture is closed"},
        {"monitor not present",
         [&](char* e, size_t n) { return hdrcapture_session_grab(session, 7, 0, 0, &frame, e, n); }, 128, 5,
         "monitor index 7 is not present in the current topology"},
        {"empty region",
         [&](char* e, size_t n) { return hdrcapture_session_grab_region(session, 0, 0, 0, 2, 0, 0, &frame, e, n); },
         128, 1, "region Rect { x: 0, y: 0, width: 0, height: 2 } is empty or lies outside the virtual desktop"},
        {"past the right edge",
         [&](char* e, size_t n) { return hdrcapture_session_grab_region(session, 1, 0, 8, 2, 0, 0, &frame, e, n); },
         128, 1, "region Rect { x: 1, y: 0, width: 8, height: 2 } is empty or lies outside the virtual desktop"},
        {"past the bottom edge",
         [&](char* e, size_t n) { return hdrcapture_session_grab_region(session, 0, 1, 8, 2, 0, 0, &frame, e, n); },
         128, 1, "region Rect { x: 0, y: 1, width: 8, height: 2 } is empty or lies outside the virtual desktop"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        char err[256];
        // Filling the buffer with a visible character means a missing terminator would leave stray
        // text in the comparison.
        std::memset(err, 'x', sizeof err);
        EXPECT_EQ(k.call(err, k.buffer), k.status);
        EXPECT_EQ(std::string(err), k.text);
        EXPECT_EQ(frame.pixels, nullptr);
    }
}

TEST_F(InterfaceFixture, ListsDisplaysAndTheSessionsMonitors)
{
    size_t count = 0;
    char err[128] = {};
    // A null array with capacity 0 asks only for the count.
    EXPECT_TRUE(hdrcapture_list_monitors(nullptr, 0, &count, err, sizeof err));
    EXPECT_EQ(count, 2u);
    VqHdrMonitor one[1] = {};
    // With room for one, one record is written but the count still gives the full total, so a
    // caller can tell that its array was too small.
    EXPECT_TRUE(hdrcapture_list_monitors(one, 1, &count, err, sizeof err));
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(one[0].index, 1u);
    EXPECT_EQ(one[0].is_virtual_desktop, 0);

    // One more than the displays: entry 0 is the whole virtual desktop, and the displays follow.
    ASSERT_EQ(hdrcapture_session_monitors(session, nullptr, 0), 3u);
    VqHdrMonitor all[3] = {};
    hdrcapture_session_monitors(session, all, 3);
    EXPECT_EQ(all[0].index, 0u);
    EXPECT_EQ(all[0].is_virtual_desktop, 1);
    EXPECT_EQ(all[0].hdr_enabled, 1); // any display has it on
    // The two 4-wide displays together.
    EXPECT_EQ(all[0].width, 8u);
    EXPECT_EQ(all[2].index, 2u);
    EXPECT_EQ(all[2].left, 4);
    EXPECT_EQ(hdrcapture_session_monitors(nullptr, all, 3), 0u);

    // Set after the session was made; the listing asks the system again each time, so it fails at
    // once.
    state->topology_error = "EnumDisplayMonitors failed: gone";
    // A marker to show that failure leaves the caller's count alone.
    count = 9;
    EXPECT_FALSE(hdrcapture_list_monitors(nullptr, 0, &count, err, sizeof err));
    EXPECT_EQ(count, 9u);
    EXPECT_STREQ(err, "failed to inspect Windows display topology: EnumDisplayMonitors failed: gone");
}

TEST_F(InterfaceFixture, GrabFillsTheRecordAndFreeIsIdempotent)
{
    VqHdrFrame frame{};
    char err[128] = {};
    ASSERT_EQ(hdrcapture_session_grab(session, 2, -1, 1, &frame, err, sizeof err), 0) << err;
    EXPECT_EQ(frame.width, 4u);
    EXPECT_EQ(frame.height, 2u);
    EXPECT_EQ(frame.pixels_len, 4u * 2 * 4);
    ASSERT_EQ(frame.monitor_count, 1u);
    EXPECT_EQ(frame.monitors[0].index, 2u);
    // The display is flagged for advanced colour, but its frame is 8-bit, so no curve is applied
    // and no peak measured.
    EXPECT_EQ(frame.monitors[0].adaptive_active, 0);
    EXPECT_EQ(frame.monitors[0].percentile_peak, 0.0f);
    // The lowest byte of 0xFF445566 is blue and comes first.
    EXPECT_EQ(frame.pixels[0], 0x66);
    hdrcapture_frame_free(&frame);
    // The cleared pointer is what lets the same record be freed again below.
    EXPECT_EQ(frame.pixels, nullptr);
    EXPECT_EQ(frame.width, 4u); // the size stays
    hdrcapture_frame_free(&frame);
    hdrcapture_frame_free(nullptr);
    VqHdrFrame zero{};
    hdrcapture_frame_free(&zero);
    // A null record discards the frame and still succeeds; the whole desktop has both entries.
    EXPECT_EQ(hdrcapture_session_grab(session, 0, 0, 0, nullptr, err, sizeof err), 0);
    // Columns 2 to 5 cross the border at 4, so the region takes two columns from each display and
    // lists both.
    ASSERT_EQ(hdrcapture_session_grab_region(session, 2, 0, 4, 2, 0, 0, &frame, err, sizeof err), 0) << err;
    EXPECT_EQ(frame.monitor_count, 2u);
    hdrcapture_frame_free(&frame);
}

// A backend that fails in a way the engine does not expect: the fault is contained.
class BrokenBackend final : public CaptureBackend {
  public:
    // A std::logic_error, not the engine's own CaptureError, so it takes the fault path instead of
    // the ordinary failure path.
    std::vector<DisplayDescription> query_topology() override { throw std::logic_error("topology exploded"); }
    int adapter_of(const DisplayDescription&) override { return 0; }
    std::unique_ptr<FrameSource> duplicate(const DisplayDescription&) override { return nullptr; }
};

// The callback is a plain function pointer and its lambda can capture nothing, so the reports live
// at namespace level. The mutex guards them whichever thread reports.
std::mutex reports_mutex;
std::vector<std::string> reports;

TEST(HdrCaptureInterface, FaultsAreContainedAndReported)
{
    engine_set_panic_callback([](const char* report) {
        std::lock_guard lock(reports_mutex);
        // Copies the text, so nothing depends on how long the pointer stays valid.
        reports.emplace_back(report);
    });
    install_backend(std::make_shared<BrokenBackend>());
    char err[128] = {};
    size_t count = 3;
    // A fault still reaches the caller as a normal failure with the exception's text, and the
    // count is left alone.
    EXPECT_FALSE(hdrcapture_list_monitors(nullptr, 0, &count, err, sizeof err));
    EXPECT_STREQ(err, "topology exploded");
    EXPECT_EQ(count, 3u);
    int32_t code = 0;
    EXPECT_EQ(hdrcapture_session_new(0, err, sizeof err, &code), nullptr);
    EXPECT_EQ(code, 0); // not written on the fault path
    {
        std::lock_guard lock(reports_mutex);
        // One report for each of the two failed calls.
        ASSERT_EQ(reports.size(), 2u);
        EXPECT_EQ(reports[0].rfind("thread '", 0), 0u);
        EXPECT_NE(reports[0].find("' panicked at "), std::string::npos);
        EXPECT_NE(reports[0].find("hdrcapture.cpp"), std::string::npos);
        EXPECT_NE(reports[0].find("topology exploded"), std::string::npos);
    }
    // The callback and the backend are both global, so they are cleared for later tests.
    engine_set_panic_callback(nullptr);
    install_backend(nullptr);
}

TEST(HdrCaptureInterface, SessionFailureWritesItsCode)
{
    // A state without displays: the query itself succeeds but returns an empty list.
    install_backend(std::make_shared<test::FakeBackend>(std::make_shared<test::FakeState>()));
    char err[128] = {};
    int32_t code = 0;
    EXPECT_EQ(hdrcapture_session_new(0, err, sizeof err, &code), nullptr);
    // Unlike a contained fault, an expected failure does write its code.
    EXPECT_EQ(code, 1);
    EXPECT_STREQ(err, "Windows reported no active displays");
    // Freeing a null session is allowed, so callers need no check after a failed creation.
    hdrcapture_session_free(nullptr);
    install_backend(nullptr);
}

} // namespace
} // namespace velqa::hdr
