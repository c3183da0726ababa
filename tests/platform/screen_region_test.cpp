// The screen grabber's regions on the test desktop: the same pixels as its one-shot grab, black
// past the screen's edge, the same pixels whichever way they are read, a change reported once the
// screen shows one, and its displays.
#include "platform/composed_grab.h"
#include "platform/screen_grabber.h"
#include "tests/support/shared_segments.h"
#include "tests/support/wait_until.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace velqa::platform {
namespace {

using test::wait_until;

std::vector<std::uint8_t> read(RegionSnapshot& region)
{
    std::vector<std::uint8_t> bytes(region.size());
    EXPECT_TRUE(region.grab_into(bytes));
    return bytes;
}

// The row of an image's pixels from column x on, as BGRA bytes.
std::vector<std::uint8_t> row_of(const QImage& image, int y, int x, int width)
{
    const auto* start = image.constScanLine(y) + std::size_t(x) * 4;
    return {start, start + std::size_t(width) * 4};
}

struct ScreenRegion : testing::Test {
    std::unique_ptr<ScreenGrabber> grabber = make_screen_grabber();
    QWidget patch;

    void SetUp() override
    {
        ASSERT_TRUE(grabber->is_available());
        patch.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint);
        patch.setAutoFillBackground(true);
        QPalette palette;
        palette.setColor(QPalette::Window, QColor(10, 200, 90));
        patch.setPalette(palette);
    }
};

TEST_F(ScreenRegion, ReadsWhatTheGrabberReadsAndBlackPastTheEdge)
{
    const QRect root = grabber->virtual_desktop(); // the root window on this desktop
    patch.setGeometry(root.right() - 29, 40, 30, 20);
    patch.show();
    grabber->flush_before_grab();
    ASSERT_TRUE(
        wait_until([&] { return grabber->grab(QRect(root.right() - 20, 45, 1, 1)).pixel(0, 0) == qRgb(10, 200, 90); }));

    // Ten columns on the screen, ten past its right edge.
    const QRect rect(root.right() - 9, 40, 20, 12);
    const auto region = grabber->open_region(rect, ScreenRead::shared_memory);
    ASSERT_EQ(region->size(), 20u * 12 * 4);
    const std::vector<std::uint8_t> bytes = read(*region);
    const QImage inside = grabber->grab(QRect(rect.topLeft(), QSize(10, 12)));
    for (int y = 0; y < 12; ++y) {
        SCOPED_TRACE(y);
        const auto* line = bytes.data() + std::size_t(y) * 20 * 4;
        EXPECT_EQ(std::vector<std::uint8_t>(line, line + 40), row_of(inside, y, 0, 10));
        for (int x = 10; x < 20; ++x)
            EXPECT_EQ(std::memcmp(line + x * 4, "\0\0\0\xff", 4), 0) << x;
    }
    // The free-standing snapshot is the same read.
    const auto snapshot = make_region_snapshot(rect);
    EXPECT_EQ(read(*snapshot), bytes);

    std::vector<std::uint8_t> wrong(region->size() - 4);
    EXPECT_FALSE(region->grab_into(wrong));
    EXPECT_THROW(grabber->open_region(QRect(0, 0, 0, 5), ScreenRead::copy), std::runtime_error);
}

TEST_F(ScreenRegion, EachWayOfReadingGoesItsOwnWayToTheSamePixels)
{
    patch.setGeometry(100, 100, 40, 30);
    patch.show();
    grabber->flush_before_grab();
    ASSERT_TRUE(wait_until([&] { return grabber->grab(QRect(110, 110, 1, 1)).pixel(0, 0) == qRgb(10, 200, 90); }));
    const QRect rect(90, 95, 60, 40); // the patch and the desktop around it
    const std::shared_ptr<ComposedGrabber> composer = make_composed_grabber();
    const qint64 self = QCoreApplication::applicationPid();

    // Both plain regions and, under a compositor, both composed grabs; the first one read shares
    // memory with the server, which the others must match.
    const struct {
        ScreenRead read;
        bool composed;
    } cases[] = {{ScreenRead::shared_memory, false},
                 {ScreenRead::copy, false},
                 {ScreenRead::shared_memory, true},
                 {ScreenRead::copy, true}};
    std::vector<std::uint8_t> shared;
    // A segment given back is listed until the X server has let go of it too, which it does in
    // its own time: each case starts once the last case's segment is gone.
    const int baseline = test::shared_segments_made_by(self);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.read == ScreenRead::copy ? "copy" : "shared memory")
                                        << (c.composed ? ", composed" : ""));
        if (c.composed && !composer->composing())
            continue;
        ASSERT_TRUE(test::wait_until([&] { return test::shared_segments_made_by(self) == baseline; }, 5000));
        const int before = baseline;
        std::unique_ptr<RegionSnapshot> region;
        std::unique_ptr<ComposedGrab> composed;
        if (c.composed)
            composed = composer->open(rect, c.read);
        else
            region = grabber->open_region(rect, c.read);
        EXPECT_EQ(test::shared_segments_made_by(self) - before, c.read == ScreenRead::shared_memory ? 1 : 0);
        std::vector<std::uint8_t> bytes(std::size_t(rect.width()) * std::size_t(rect.height()) * 4);
        const auto grab = [&] { return c.composed ? composed->grab_into(bytes) : region->grab_into(bytes); };
        ASSERT_TRUE(grab());
        EXPECT_EQ(std::memcmp(bytes.data() + (std::size_t(20) * rect.width() + 25) * 4, "\x5a\xc8\x0a\xff", 4), 0);
        if (shared.empty())
            shared = bytes;
        // A live screen may still settle (a compositor's fade): the same pixels once it has.
        EXPECT_TRUE(wait_until([&] { return grab() && bytes == shared; }));
    }
}

// The working-set trim gives back the memory of a grab's buffer once no image holds it, never
// the pixels of an image still in use, and the next grab reads the screen into it again.
TEST_F(ScreenRegion, TheIdleTrimGivesBackOnlyBuffersNoImageHolds)
{
    const QRect root = grabber->virtual_desktop();
    const QRect rect(root.left(), root.top(), std::min(root.width(), 1024), std::min(root.height(), 768));
    const qint64 buffer = qint64(rect.width()) * rect.height() * 4;
    patch.setGeometry(rect.left() + 100, rect.top() + 100, 40, 40);
    patch.show();
    grabber->flush_before_grab();
    const QPoint inside(120, 120);
    ASSERT_TRUE(wait_until([&] { return grabber->grab(rect).pixel(inside) == qRgb(10, 200, 90); }));
    const qint64 self = QCoreApplication::applicationPid();

    QImage held = grabber->grab(rect);
    ASSERT_EQ(held.pixel(inside), qRgb(10, 200, 90));
    grabber->release_idle_buffers();
    EXPECT_EQ(held.pixel(inside), qRgb(10, 200, 90)) << "an image in use keeps its pixels";
    ASSERT_GE(test::shared_segment_bytes_resident(self), buffer);

    held = QImage(); // its buffer goes back to the grabber, still filled
    const qint64 resident = test::shared_segment_bytes_resident(self);
    grabber->release_idle_buffers();
    EXPECT_LE(test::shared_segment_bytes_resident(self), resident - buffer);

    EXPECT_EQ(grabber->grab(rect).pixel(inside), qRgb(10, 200, 90)) << "the next grab fills it again";
}

TEST_F(ScreenRegion, ReportsAChangeOnceTheScreenShowsIt)
{
    const QRect rect(60, 60, 16, 16);
    const auto region = grabber->open_region(rect, ScreenRead::shared_memory);
    EXPECT_EQ(region->wait_for_change(std::chrono::milliseconds(0)), RegionSnapshot::Change::changed); // the first
    const std::vector<std::uint8_t> before = read(*region);

    patch.setGeometry(rect);
    patch.show();
    ASSERT_TRUE(wait_until([&] {
        return region->wait_for_change(std::chrono::milliseconds(20)) == RegionSnapshot::Change::changed &&
               read(*region) != before;
    }));
}

TEST_F(ScreenRegion, DisplaysAreTheMonitorsOfTheVirtualDesktop)
{
    const std::vector<ScreenDisplay> displays = grabber->displays();
    ASSERT_FALSE(displays.empty());
    QRect united;
    for (const ScreenDisplay& display : displays) {
        EXPECT_FALSE(display.name.isEmpty());
        united = united.united(display.geometry);
    }
    EXPECT_EQ(united, grabber->virtual_desktop());
}

} // namespace
} // namespace velqa::platform
