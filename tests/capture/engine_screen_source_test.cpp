// The capture engines read the screen only through the grabber of the installed integration: the
// HDR engine's displays and frames and the GIF recorder's direct frames come from a fake screen,
// byte for byte where the format keeps them.
#include "capture/engine_screen_source.h"

#include "gifrecorder.h"
#include "hdrcapture.h"
#include "platform/fake/fake_integration.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <cstring>

namespace velqa {
namespace {

// A picture whose every pixel differs from its neighbours, so that an offset or a swapped
// channel shows.
QImage pattern(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 7 % 256, y * 11 % 256, (x + y) * 5 % 256));
    return image;
}

struct EngineScreen : testing::Test {
    platform::FakeIntegration fake;
    platform::IntegrationScope scope{fake};
    const QPoint origin{-30, 10};
    const QImage desktop = pattern(120, 80);

    void SetUp() override
    {
        fake.screen->set_desktop(desktop, origin);
        install_engine_screen_source();
    }
};

TEST_F(EngineScreen, HdrEngineListsTheGrabbersDisplayAndGrabsItsPixelsUnchanged)
{
    VqHdrMonitor monitors[2] = {};
    size_t count = 0;
    char err[512] = {};
    ASSERT_TRUE(hdrcapture_list_monitors(monitors, 2, &count, err, sizeof err)) << err;
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(monitors[0].left, origin.x());
    EXPECT_EQ(monitors[0].top, origin.y());
    EXPECT_EQ(monitors[0].width, 120u);
    EXPECT_EQ(monitors[0].height, 80u);
    EXPECT_EQ(monitors[0].hdr_enabled, 0);

    int32_t code = 0;
    HdrCaptureSession* session = hdrcapture_session_new(0, err, sizeof err, &code);
    ASSERT_NE(session, nullptr) << err;
    const QRect region(origin.x() + 5, origin.y() + 3, 40, 30);
    VqHdrFrame frame{};
    ASSERT_EQ(hdrcapture_session_grab_region(session, region.x(), region.y(), 40, 30, 250, 0, &frame, err, sizeof err),
              HDRCAPTURE_OK)
        << err;
    ASSERT_EQ(frame.pixels_len, 40u * 30 * 4);
    const QImage expected = desktop.copy(region.translated(-origin));
    for (int y = 0; y < 30; ++y) {
        SCOPED_TRACE(y);
        ASSERT_EQ(std::memcmp(frame.pixels + std::size_t(y) * 40 * 4, expected.constScanLine(y), 40 * 4), 0);
    }
    hdrcapture_frame_free(&frame);
    hdrcapture_session_free(session);
}

TEST_F(EngineScreen, GifRecorderGrabsItsDirectFramesThroughTheGrabber)
{
    const QRgb colour = qRgb(200, 60, 120);
    QImage plain(120, 80, QImage::Format_RGB32);
    plain.fill(colour); // one colour: the frame store's JPEG keeps it within a step
    fake.screen->set_desktop(plain, origin);
    VqGifFrameStore* store = gifrecorder_frame_store_new(32, 16, 30, 90, 0, 0);
    VqGifSession* session = gifrecorder_session_new(0);
    char err[512] = {};
    const int grabs_before = fake.screen->grabs.load();
    ASSERT_EQ(gifrecorder_session_start(session, store, origin.x() + 4, origin.y() + 4, 32, 16, 30, err, sizeof err),
              ENGINE_OK)
        << err;
    ASSERT_TRUE(test::wait_until([&] { return gifrecorder_frame_store_count(store) >= 3; }));
    gifrecorder_session_stop(session);
    EXPECT_EQ(gifrecorder_session_backend(session), GIFRECORDER_BACKEND_DIRECT);
    EXPECT_GE(fake.screen->grabs.load() - grabs_before, 3);

    uint8_t* rgb = nullptr;
    uint64_t len = 0;
    ASSERT_EQ(gifrecorder_frame_store_read_frame(store, 0, 0, 0, &rgb, &len, err, sizeof err), ENGINE_OK) << err;
    ASSERT_EQ(len, 32u * 16 * 3);
    EXPECT_NEAR(rgb[0], qRed(colour), 2);
    EXPECT_NEAR(rgb[1], qGreen(colour), 2);
    EXPECT_NEAR(rgb[2], qBlue(colour), 2);
    engine_buffer_free(rgb, len);
    gifrecorder_session_free(session);
    gifrecorder_frame_store_free(store);
}

} // namespace
} // namespace velqa
