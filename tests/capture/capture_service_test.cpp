// The capture service against a fake screen, a fake pointer and the HDR engine over its scripted
// backend: engine choice and fallback, regions, geometry, and the pointer drawn into captures.
#include "capture/capture_service.h"
#include "capture/hdr_session.h"
#include "capture/system_cursor.h"

#include "platform/fake/fake_cursor_source.h"
#include "platform/fake/fake_integration.h"
#include "tests/engines/hdrcapture/fake_capture_backend.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace velqa {
namespace {

constexpr QRgb kScreen = 0xFF203040;    // what the standard engine sees
constexpr QRgb kHdrScreen = 0xFF0000FF; // what the HDR engine delivers (pure blue)

QImage solid(int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

bool all_opaque(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(row[x]) != 255) {
                return false;
            }
        }
    }
    return true;
}

struct CaptureFixture : testing::Test {
    platform::FakeIntegration platform;
    std::shared_ptr<platform::FakeScreenGrabber> screen = platform.screen;
    std::shared_ptr<hdr::test::FakeState> displays = std::make_shared<hdr::test::FakeState>();

    void SetUp() override
    {
        screen->set_desktop(solid(40, 20, kScreen), QPoint(-20, 0));
        CaptureService::set_engine_setting({});
        hdr::install_backend(std::make_shared<hdr::test::FakeBackend>(displays));
        set_hdr_display(false);
        CaptureService::apply_engine("mss"); // clears failed, closes
        HdrSession::instance().wait_for_queued_jobs();
    }
    void TearDown() override
    {
        HdrSession::instance().wait_for_queued_jobs();
        // The engine's backend is process-wide: the next test's engine reads the screen again.
        hdr::install_backend(nullptr);
    }
    void set_hdr_display(bool hdr_on)
    {
        auto d = hdr::test::solid_display(1, -20, 0, 40, 20, kHdrScreen);
        d.description.advanced_colour_enabled = hdr_on;
        displays->displays = {d};
    }
};

TEST_F(CaptureFixture, RegionsMustHavePositiveSize)
{
    struct Case {
        QRect rect;
        bool valid;
    };
    const Case cases[] = {
        {QRect(QPoint(0, 0), QPoint(0, 0)), true},    // one pixel
        {QRect(QPoint(-20, 3), QPoint(19, 3)), true}, // one row, the full width
        {QRect(QPoint(5, 0), QPoint(4, 5)), false},   // right < left
        {QRect(QPoint(0, 5), QPoint(5, 4)), false},   // bottom < top
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.rect.left() << "," << k.rect.top() << " " << k.rect.right() << ","
                                        << k.rect.bottom());
        CaptureService service("mss");
        if (k.valid) {
            const QImage image = service.capture_region(k.rect);
            EXPECT_EQ(image.size(), k.rect.size());
            EXPECT_EQ(image.pixel(0, 0), kScreen);
            continue;
        }
        try {
            service.capture_region(k.rect);
            FAIL() << "accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "Capture region must have positive dimensions");
        }
    }
}

TEST_F(CaptureFixture, DesktopKeepsANegativeOriginAndAConsistentSize)
{
    CaptureService service("mss");
    DesktopCapture capture = service.capture_desktop();
    EXPECT_EQ(capture.geometry, QRectF(-20, 0, 40, 20));
    EXPECT_EQ(capture.image.format(), QImage::Format_RGB32);
    EXPECT_TRUE(all_opaque(capture.image));

    // A display change while the capture runs: geometry and pixels still agree.
    screen->change_before_next_grab(solid(60, 30, kScreen), QPoint(0, 0));
    capture = service.capture_desktop();
    EXPECT_EQ(capture.geometry.size(), QSizeF(capture.image.size()));
    EXPECT_EQ(capture.geometry, QRectF(0, 0, 60, 30));
}

TEST_F(CaptureFixture, CursorIsPlacedByItsHotSpotAndClipped)
{
    QImage arrow(4, 4, QImage::Format_ARGB32_Premultiplied);
    arrow.fill(Qt::transparent);
    arrow.setPixel(0, 0, 0xFFFFFFFF); // opaque white tip
    arrow.setPixel(3, 3, 0x80000000); // half-transparent black corner
    struct Case {
        QPoint position;
        QPoint hot_spot;
        QRect region; // inclusive; empty: the whole desktop
        QPoint tip;   // expected tip in image coordinates; (-1, -1): off the image
    };
    const Case cases[] = {
        {{-20, 0}, {0, 0}, {}, {0, 0}},                                  // desktop origin at x -20
        {{0, 5}, {0, 0}, {}, {20, 5}},                                   // desktop x 0 is image x 20
        {{6, 6}, {2, 2}, QRect(QPoint(0, 0), QPoint(9, 9)), {4, 4}},     // region origin, hot spot
        {{-1, 2}, {0, 0}, QRect(QPoint(0, 0), QPoint(9, 9)), {-1, -1}},  // straddles: tip outside
        {{30, 30}, {0, 0}, QRect(QPoint(0, 0), QPoint(9, 9)), {-1, -1}}, // wholly outside
    };
    platform::FakeCursorSource pointer;
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.position.x() << "," << k.position.y());
        pointer.set_cursor(platform::CursorImage{k.position, k.hot_spot, arrow});
        const auto cursor = SystemCursor::grab(pointer);
        ASSERT_TRUE(cursor);
        EXPECT_EQ(cursor->x(), k.position.x() - k.hot_spot.x());
        CaptureService service("mss");
        const QImage image =
            k.region.isNull() ? service.capture_desktop(cursor).image : service.capture_region(k.region, cursor);
        EXPECT_TRUE(all_opaque(image));
        int changed = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                changed += image.pixel(x, y) != kScreen;
            }
        }
        if (k.tip.x() < 0) {
            const bool straddles = k.position.x() < 0;
            EXPECT_EQ(changed, straddles ? 1 : 0); // only the corner lands inside
            continue;
        }
        EXPECT_EQ(image.pixel(k.tip), 0xFFFFFFFF);
        const QRgb corner = image.pixel(k.tip + QPoint(3, 3));
        EXPECT_NEAR(qRed(corner), qRed(kScreen) / 2, 1); // blended over the background
        EXPECT_EQ(changed, 2);
    }
    pointer.set_cursor(std::nullopt);
    EXPECT_FALSE(SystemCursor::grab(pointer)); // hidden pointer: no snapshot
}

TEST_F(CaptureFixture, EngineChoiceFollowsTheNameAndTheDisplays)
{
    struct Case {
        QString engine;
        bool hdr_display;
        QRgb seen;
    };
    const Case cases[] = {
        {"mss", true, kScreen},
        {"auto", false, kScreen},
        {"auto", true, kHdrScreen},
        {"hdr", false, kHdrScreen},
        {"gdi-by-another-name", true, kScreen},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.engine.toStdString() + (k.hdr_display ? " hdr on" : " hdr off"));
        set_hdr_display(k.hdr_display);
        CaptureService service(k.engine);
        const DesktopCapture capture = service.capture_desktop();
        EXPECT_EQ(capture.image.pixel(0, 0), k.seen);
        EXPECT_EQ(capture.geometry, QRectF(-20, 0, 40, 20));
        EXPECT_TRUE(all_opaque(capture.image));
        EXPECT_EQ(service.capture_region(QRect(-10, 2, 5, 5)).pixel(4, 4), k.seen);
        HdrSession::instance().wait_for_queued_jobs();
        // A standard-engine capture closes the HDR session in the background.
        EXPECT_EQ(HdrSession::instance().is_open(), k.seen == kHdrScreen);
    }
    CaptureService::set_engine_setting([] { return QStringLiteral("hdr"); });
    EXPECT_TRUE(CaptureService::should_use_hdr({}));
    EXPECT_EQ(CaptureService().engine(), "hdr");
}

TEST_F(CaptureFixture, FailedOpenFallsBackForAutoOnlyAndIsRemembered)
{
    set_hdr_display(true);
    displays->duplicate_error = "Failed to find DXGI output for the specified monitor";
    try {
        CaptureService("hdr").capture_desktop();
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "HDR capture session unavailable");
    }
    CaptureService::apply_engine("auto"); // a setting change clears the failure
    HdrSession::instance().wait_for_queued_jobs();
    EXPECT_EQ(CaptureService("auto").capture_desktop().image.pixel(0, 0), kScreen);
    EXPECT_TRUE(HdrSession::instance().has_failed());

    // The engine could open now, but "auto" stays on the standard engine without trying...
    displays->duplicate_error.clear();
    const int attempts = displays->duplications;
    EXPECT_EQ(CaptureService("auto").capture_desktop().image.pixel(0, 0), kScreen);
    EXPECT_EQ(displays->duplications, attempts);
    // ...until the displays change.
    CaptureService::refresh_after_display_change("auto");
    // The capture waits behind the refresh and finds the session it opened.
    EXPECT_EQ(CaptureService("auto").capture_desktop().image.pixel(0, 0), kHdrScreen);
}

TEST_F(CaptureFixture, AutoFallsBackWhenTheHdrGrabFails)
{
    set_hdr_display(true);
    CaptureService service("auto");
    EXPECT_EQ(service.capture_desktop().image.pixel(0, 0), kHdrScreen);
    displays->displays[0].script = {hdr::test::Outcome::access_lost, hdr::test::Outcome::access_lost};
    EXPECT_EQ(service.capture_desktop().image.pixel(0, 0), kScreen);
    displays->displays[0].script = {hdr::test::Outcome::access_lost, hdr::test::Outcome::access_lost};
    EXPECT_THROW(CaptureService("hdr").capture_desktop(), std::runtime_error);
}

TEST_F(CaptureFixture, LentDisplaysAreNotOpenedUntilGivenBack)
{
    set_hdr_display(true);
    bool lend_ran = false;
    CaptureService::lend_hdr_session([&] { lend_ran = true; }).get();
    EXPECT_TRUE(lend_ran);
    EXPECT_FALSE(HdrSession::instance().is_open());
    EXPECT_EQ(CaptureService("auto").capture_desktop().image.pixel(0, 0), kScreen);
    EXPECT_THROW(CaptureService("hdr").capture_desktop(), std::runtime_error);
    EXPECT_THROW(CaptureService::capture_region_hdr(QRect(0, 0, 2, 2), false), std::runtime_error);
    CaptureService::refresh_after_display_change("auto"); // ignored while lent
    HdrSession::instance().wait_for_queued_jobs();
    EXPECT_FALSE(HdrSession::instance().is_open());

    auto back = CaptureService::give_back_hdr_session([] { throw std::runtime_error("borrower failed"); });
    EXPECT_THROW(back.get(), std::runtime_error);
    EXPECT_FALSE(HdrSession::instance().is_lent());
    EXPECT_FALSE(HdrSession::instance().is_open());
    EXPECT_EQ(CaptureService("auto").capture_desktop().image.pixel(0, 0), kHdrScreen);

    CaptureService::lend_hdr_session({}).get();
    CaptureService::give_back_hdr_session({}).get();
    EXPECT_TRUE(HdrSession::instance().is_open()); // reopened and prefetched
}

TEST_F(CaptureFixture, ReleaseQueuedBehindAWarmUpClosesTheSessionItOpens)
{
    set_hdr_display(true);
    CaptureService::warm_up("hdr");          // queued: will open
    CaptureService("mss").capture_desktop(); // its close must not be skipped
    HdrSession::instance().wait_for_queued_jobs();
    EXPECT_FALSE(HdrSession::instance().is_open());
}

[[noreturn]] void fail_shutdown_child(const std::string& why)
{
    std::fprintf(stderr, "%s\n", why.c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

// The shutdown ends the process-wide session for good, so it runs in a child of its own: the
// tests after it, and every repeat of the run, still find the session as a started program has it.
[[noreturn]] void shut_down_then_capture()
{
    CaptureService::warm_up("auto");
    CaptureService::shutdown_hdr();
    if (HdrSession::instance().is_open())
        fail_shutdown_child("the session is still open after the shutdown");
    for (const char* engine : {"auto", "hdr"}) {
        try {
            CaptureService(engine).capture_desktop();
            fail_shutdown_child(std::string("an HDR capture after the shutdown succeeded: ") + engine);
        } catch (const std::runtime_error& e) {
            if (std::string(e.what()) != "HDR capture session unavailable")
                fail_shutdown_child(std::string(engine) + " failed with " + e.what());
        }
    }
    if (CaptureService("mss").capture_desktop().image.pixel(0, 0) != kScreen)
        fail_shutdown_child("the standard engine no longer sees the screen");
    std::fflush(nullptr);
    std::_Exit(0);
}

TEST_F(CaptureFixture, AfterShutdownHdrCapturesFail)
{
    set_hdr_display(true);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(shut_down_then_capture(), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(CaptureService("hdr").capture_desktop().image.pixel(0, 0), kHdrScreen)
        << "the shutdown reached beyond its child";
}

} // namespace
} // namespace velqa
