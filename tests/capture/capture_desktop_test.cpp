// The standard engine, the pointer snapshot and the HDR engine's X11 backend on the test desktop,
// with a known picture on both monitors, checked against xwd's reading of the root window.
#include "capture/capture_service.h"
#include "capture/hdr_session.h"
#include "capture/system_cursor.h"
#include "tests/support/wait_until.h"

#include "hdrcapture.h"
#include "platform/screen_grabber.h"
#include "platform/window_system.h"
#include "tests/support/test_env.h"
#include "tests/support/x11_driver.h"

#include <QApplication>
#include <QBitmap>
#include <QElapsedTimer>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace velqa {
namespace {

using test::wait_until;

// A full-screen, undecorated window with a picture that differs in every pixel row and column.
class PatternWindow : public QWidget {
  public:
    explicit PatternWindow(QScreen* screen, int seed)
        : QWidget(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint), seed_(seed)
    {
        setGeometry(screen->geometry());
        setCursor(Qt::BlankCursor);
    }
    bool painted = false;

    // The picture's pixel at (x, y) of the window.
    static QRgb pixel(int x, int y, int seed)
    {
        return qRgb((x * 7 + seed) & 0xFF, (y * 5) & 0xFF, ((x ^ y) + seed * 40) & 0xFF);
    }

  protected:
    void paintEvent(QPaintEvent*) override
    {
        QImage image(size(), QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                row[x] = pixel(x, y, seed_);
            }
        }
        QPainter(this).drawImage(0, 0, image);
        painted = true;
    }

  private:
    int seed_;
};

QString run(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError()).trimmed();
}

// Every pixel's alpha byte, which RGB32 images keep but do not compare.
bool all_opaque(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(row[x]) != 255) {
                ADD_FAILURE() << "alpha " << qAlpha(row[x]) << " at " << x << "," << y;
                return false;
            }
        }
    }
    return true;
}

class CaptureDesktop : public testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_GE(QGuiApplication::screens().size(), 2) << "the test desktop has two monitors";
        int seed = 1;
        for (QScreen* screen : QGuiApplication::screens()) {
            windows_.push_back(std::make_unique<PatternWindow>(screen, seed++));
            windows_.back()->show();
        }
        ASSERT_TRUE(wait_until([&] {
            for (auto& w : windows_) {
                if (!w->painted) {
                    return false;
                }
            }
            return true;
        }));
        CaptureService::flush_screen();
        // Painted is not yet shown: the compositor fades windows in (and a window an earlier
        // program closed out), so the comparisons start once two grabs in a row agree.
        QImage previous;
        ASSERT_TRUE(wait_until([&] {
            QImage current = CaptureService("mss").capture_desktop().image;
            const bool settled = !previous.isNull() && current == previous;
            previous = std::move(current);
            return settled;
        }));
    }

    test::Sandbox sandbox_;
    std::vector<std::unique_ptr<PatternWindow>> windows_;
};

TEST_F(CaptureDesktop, StandardEngineEqualsXwdPixelForPixel)
{
    const DesktopCapture capture = CaptureService("mss").capture_desktop();
    EXPECT_EQ(capture.geometry, QRectF(0, 0, 3840, 1080));
    ASSERT_EQ(capture.image.format(), QImage::Format_RGB32);
    EXPECT_TRUE(all_opaque(capture.image));
    const QString ours = sandbox_.path() + "/ours.png";
    const QString theirs = sandbox_.path() + "/root.xwd";
    ASSERT_TRUE(capture.image.save(ours));
    run("xwd", {"-root", "-silent", "-out", theirs});
    EXPECT_EQ(run("compare", {"-metric", "AE", ours, theirs, "null:"}), "0");

    // A region across the monitors' border equals the same cut of the desktop.
    const QRect region(QPoint(1900, 100), QPoint(1949, 139));
    EXPECT_EQ(CaptureService("mss").capture_region(region), capture.image.copy(region));
    // Past the desktop's corner: the part on screen as shown, the rest opaque black.
    const QRect corner(3820, 1060, 40, 40);
    QImage expected(corner.size(), QImage::Format_RGB32);
    expected.fill(0xFF000000u);
    QPainter(&expected).drawImage(0, 0, capture.image.copy(corner.intersected(capture.image.rect())));
    const QImage past = CaptureService("mss").capture_region(corner);
    EXPECT_EQ(past, expected);
    EXPECT_TRUE(all_opaque(past)) << "equality of RGB32 images leaves the alpha byte out";
    EXPECT_THROW(CaptureService("mss").capture_region(QRect(QPoint(10, 10), QPoint(9, 20))), std::invalid_argument);
}

TEST_F(CaptureDesktop, PointerSnapshotHoldsTheShownCursorAndItsHotSpot)
{
    QBitmap shape(16, 16);
    shape.fill(Qt::color0);
    QBitmap mask(16, 16);
    mask.fill(Qt::color0);
    {
        QPainter m(&mask);
        m.fillRect(0, 0, 6, 6, Qt::color1);
        QPainter s(&shape);
        s.fillRect(0, 0, 3, 6, Qt::color1); // black left half, white right half
    }
    for (auto& w : windows_) {
        w->setCursor(QCursor(shape, mask, 3, 2));
    }
    run("xdotool", {"mousemove", "200", "300"});
    std::shared_ptr<SystemCursor> cursor;
    ASSERT_TRUE(wait_until([&] {
        cursor = SystemCursor::grab();
        return cursor && cursor->x() == 197 && cursor->icon().pixel(0, 0) == 0xFF000000u;
    })) << "pointer not shown with the test cursor";
    EXPECT_EQ(cursor->y(), 298);
    EXPECT_EQ(cursor->icon().pixel(4, 0), 0xFFFFFFFFu);
    EXPECT_EQ(qAlpha(cursor->icon().pixel(7, 0)), 0);

    // Drawn into a region that cuts the cursor: only the inner part appears, at its place.
    const QRect region(QPoint(199, 299), QPoint(260, 340));
    const QImage plain = CaptureService("mss").capture_region(region);
    const QImage with = CaptureService("mss").capture_region(region, cursor);
    EXPECT_EQ(with.pixel(0, 0), 0xFF000000u);       // desktop (199, 299) is icon (2, 1): black half
    EXPECT_EQ(with.pixel(1, 0), 0xFFFFFFFFu);       // icon (3, 1): white half
    EXPECT_EQ(with.pixel(5, 0), plain.pixel(5, 0)); // icon (7, 1): outside the mask
    EXPECT_EQ(with.copy(10, 10, 40, 20), plain.copy(10, 10, 40, 20));
}

TEST_F(CaptureDesktop, WindowsExcludedFromCaptureDoNotShow)
{
    const QRect area(QPoint(300, 300), QPoint(499, 449));
    const QImage before = CaptureService("mss").capture_region(area);
    QWidget red(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    red.setStyleSheet("background: #ff0000");
    red.setAutoFillBackground(true);
    red.setGeometry(320, 320, 100, 80);
    red.show();
    const QPoint inside(350 - area.left(), 350 - area.top());
    ASSERT_TRUE(wait_until([&] {
        CaptureService::flush_screen();
        return CaptureService("mss").capture_region(area).pixel(inside) == 0xFFFF0000u;
    }));
    platform::set_excluded_from_capture(red.winId(), true);
    EXPECT_EQ(CaptureService("mss").capture_region(area), before);
    platform::set_excluded_from_capture(red.winId(), false);
    EXPECT_TRUE(wait_until([&] { // restored once the compositor repaints
        CaptureService::flush_screen();
        return CaptureService("mss").capture_region(area).pixel(inside) == 0xFFFF0000u;
    }));
}

// The root's top left pixels as another client reads them, over and over on a connection of its
// own from its making until finish(): how many reads there were and how many differed from the
// first monitor's pattern window there.
class CornerWatch {
  public:
    CornerWatch() : thread_([this] { run(); }) {}
    ~CornerWatch() { finish(); }
    CornerWatch(const CornerWatch&) = delete;
    CornerWatch& operator=(const CornerWatch&) = delete;

    void finish()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    int reads = 0;
    int differing = 0;

  private:
    void run()
    {
        test::X11Driver other;
        if (!other.ok())
            return;
        xcb_connection_t* c = other.connection();
        while (!stop_) {
            auto* reply = xcb_get_image_reply(
                c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, other.root(), 0, 0, 2, 1, ~0u), nullptr);
            if (reply && xcb_get_image_data_length(reply) >= 8) {
                const auto* data = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(reply));
                ++reads;
                for (int x = 0; x < 2; ++x)
                    if ((data[x] | 0xFF000000u) != PatternWindow::pixel(x, 0, 1))
                        ++differing;
            }
            free(reply);
        }
    }

    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// An area asked for is grabbed once what the windows drew before the request is on the screen,
// however closely the grab follows the drawing: each colour a window changes to is in the next
// grab, and the compositor's round trip shows nothing of its own to anyone (another client
// reading the root's corner all along, where it paints, sees only the picture beneath).
TEST_F(CaptureDesktop, AnAreaAskedForHoldsWhatWasDrawnJustBefore)
{
    QWidget box(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    box.setAutoFillBackground(true);
    box.setGeometry(520, 320, 120, 90);
    const auto paint = [&](QColor colour) {
        QPalette palette = box.palette();
        palette.setColor(QPalette::Window, colour);
        box.setPalette(palette);
        box.repaint();
    };
    paint(Qt::red);
    box.show();
    const QRect area(500, 300, 160, 130);
    const QPoint inside(560 - area.left(), 360 - area.top());
    ASSERT_TRUE(wait_until([&] {
        CaptureService::flush_screen();
        return CaptureService("mss").capture_region(area).pixel(inside) == 0xFFFF0000u;
    }));
    CornerWatch corner;
    const QColor colours[] = {Qt::blue, Qt::green, Qt::white, Qt::black, Qt::yellow, Qt::red};
    for (int round = 0; round < 5; ++round) {
        for (const QColor& colour : colours) {
            paint(colour);
            CaptureService::flush_screen(platform::ScreenGrabber::Wait::presented);
            ASSERT_EQ(CaptureService("mss").capture_region(area).pixel(inside), colour.rgb())
                << "round " << round << ", " << colour.name().toStdString();
        }
    }
    corner.finish();
    EXPECT_GT(corner.reads, 0);
    EXPECT_EQ(corner.differing, 0) << "of " << corner.reads << " reads of the corner";
}

TEST_F(CaptureDesktop, HdrEngineSeesBothMonitorsWithHdrOff)
{
    size_t count = 0;
    char err[512] = {};
    std::vector<VqHdrMonitor> monitors(4);
    ASSERT_TRUE(hdrcapture_list_monitors(monitors.data(), monitors.size(), &count, err, sizeof err)) << err;
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(monitors[1].left, 1920);
    EXPECT_EQ(monitors[1].width, 1920u);
    EXPECT_EQ(monitors[0].hdr_enabled + monitors[1].hdr_enabled, 0);
    EXPECT_FALSE(CaptureService::should_use_hdr("auto"));

    // Forced through the HDR engine the pixels are the standard engine's.
    const DesktopCapture gdi = CaptureService("mss").capture_desktop();
    const DesktopCapture hdr = CaptureService("hdr").capture_desktop();
    EXPECT_EQ(hdr.geometry, gdi.geometry);
    EXPECT_EQ(hdr.image, gdi.image);
    // Closed, not shut down: the process-wide session stays usable for the tests after this one.
    HdrSession::instance().release();
    HdrSession::instance().wait_for_queued_jobs();
}

// The resident captures many times in one process: each time a standard capture has closed the
// HDR session, the next HDR capture opens a fresh one on the same backend and reads the same pixels.
TEST_F(CaptureDesktop, HdrSessionOpensAgainAfterEachClose)
{
    HdrSession& session = HdrSession::instance();
    const QRect region(QPoint(1900, 100), QPoint(1949, 139));
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const DesktopCapture gdi = CaptureService("mss").capture_desktop();
        session.wait_for_queued_jobs();
        ASSERT_FALSE(session.is_open());
        const DesktopCapture hdr = CaptureService("hdr").capture_desktop();
        ASSERT_TRUE(session.is_open());
        EXPECT_EQ(hdr.image, gdi.image);
        EXPECT_EQ(CaptureService("hdr").capture_region(region), gdi.image.copy(region));
        EXPECT_FALSE(session.has_failed());
    }
    CaptureService("mss").capture_desktop(); // closes the last one
    session.wait_for_queued_jobs();
    EXPECT_FALSE(session.is_open());
}

} // namespace
} // namespace velqa
