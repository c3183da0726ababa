// The pointer in a recording: the same region recorded with and without it, with the pointer
// held inside the region, differs exactly around the pointer.
#include "tests/support/x11_driver.h"
#include "tests/video/worker_process.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

using velqa::test::options_for;

// The first frame of a short recording of 240 x 200 at (200, 140), the pointer drawn or not.
QImage recorded_frame(const QString& output, bool cursor)
{
    return velqa::test::first_recorded_frame(
        output, options_for(output, {"--left", "200", "--top", "140", "--width", "240", "--height", "200", "--cursor",
                                     cursor ? "on" : "off"}));
}

// The largest difference of one colour channel between the two images inside area.
int largest_difference(const QImage& a, const QImage& b, const QRect& area)
{
    int largest = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max(
                {largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

TEST(VideoRecorderCursor, PointerIsDrawnWhereItIsOnlyWhenAsked)
{
    velqa::test::X11Driver x;
    ASSERT_TRUE(x.ok());
    x.move_to(320, 240);
    x.sync();
    QTemporaryDir folder;
    const QImage with = recorded_frame(folder.filePath("with.mp4"), true);
    const QImage without = recorded_frame(folder.filePath("without.mp4"), false);
    ASSERT_FALSE(with.isNull());
    ASSERT_FALSE(without.isNull());
    ASSERT_EQ(with.size(), QSize(240, 200));
    // The pointer sits at (120, 100) of the region; the far corner never sees it.
    EXPECT_GT(largest_difference(with, without, QRect(116, 96, 24, 24)), 100);
    EXPECT_LT(largest_difference(with, without, QRect(0, 150, 60, 50)), 24);
}

} // namespace
