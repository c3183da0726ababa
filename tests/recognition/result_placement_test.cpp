// Where the text recognition window opens: the chosen screen and the top-left point, over two
// side-by-side screens with task bars.
#include "recognition/result_placement.h"

#include <gtest/gtest.h>

using namespace velqa;

namespace {

// Each screen pairs its full geometry with the part a task bar leaves free: 40 px less at the
// bottom, so the lowest free row is 1039 here and 983 on the second screen. The second screen
// starts at x = 1920 because the last column of the first is 1919.
const ResultScreen kFirst{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)};
const ResultScreen kSecond{QRect(1920, 0, 1280, 1024), QRect(1920, 0, 1280, 984)};
const QList<ResultScreen> kScreens = {kFirst, kSecond};
// The sizes are even, so half is taken as (718 - 1) / 2 = 358 and (580 - 1) / 2 = 289; the
// expected points below use these same offsets.
const QSize kWindow(718, 580);

std::optional<QRect> no_region;
std::optional<QPoint> no_point;

// Computes the expected top-left point apart from the code under test. QRect::right() and bottom()
// are the last pixels inside, so on the first screen x is (0 + 1919) / 2 - 358 = 601 and y is (0 +
// 1039) / 2 - 289 = 230.
QPoint centred_on(const QRect& a, QSize size)
{
    return QPoint((a.left() + a.right()) / 2 - (size.width() - 1) / 2,
                  (a.top() + a.bottom()) / 2 - (size.height() - 1) / 2);
}

} // namespace

TEST(ResultPlacement, ChoosesTheScreenByModeThenFallsBack)
{
    struct Case {
        const char* mode;
        std::optional<QRect> region;
        std::optional<QPoint> cursor;
        std::optional<QPoint> last;
        const ResultScreen* expected;
    };
    const QRect on_second(2100, 100, 300, 200);
    // Where the region and the cursor lie on different screens, the row shows which one wins. With
    // the stored centre at x = 9000, on neither screen, the region on the first screen beats the
    // cursor on the second. With no region and a cursor at (-500, -500), the fallback argument,
    // kFirst, is returned.
    const Case cases[] = {
        {"primary_screen", on_second, QPoint(2200, 300), no_point, &kFirst},
        {"region_screen", on_second, QPoint(10, 10), no_point, &kSecond},
        {"region_screen", no_region, QPoint(2500, 500), no_point, &kSecond},
        {"region_screen", no_region, QPoint(-500, -500), no_point, &kFirst},
        {"near_cursor", QRect(10, 10, 50, 50), QPoint(2500, 500), no_point, &kSecond},
        {"last_position", QRect(10, 10, 50, 50), QPoint(2500, 500), QPoint(2200, 400), &kSecond},
        // A stored centre on a screen that is gone: the region decides.
        {"last_position", QRect(10, 10, 50, 50), QPoint(2500, 500), QPoint(9000, 400), &kFirst},
        // The right and bottom edge pixels are on the screen.
        {"region_screen", no_region, QPoint(1919, 1079), no_point, &kFirst},
    };
    for (const Case& c : cases) {
        const ResultScreen chosen =
            choose_result_screen({QString::fromLatin1(c.mode), c.region, c.cursor, c.last}, kScreens, kFirst);
        // Comparing the full geometry is enough to identify the screen, since the two differ.
        EXPECT_EQ(chosen.geometry, c.expected->geometry) << c.mode;
    }
}

TEST(ResultPlacement, PlacesTheWindowBesideNearOrAtTheLastCentre)
{
    struct Case {
        const char* name;
        const char* mode;
        std::optional<QRect> region;
        std::optional<QPoint> cursor;
        std::optional<QPoint> last;
        QSize size;
        const ResultScreen* screen;
        QPoint expected;
    };
    // Beside a region the gap is 12 px, and 13 is added to right() or bottom() because these are
    // the last pixels inside. For the region at 1500, the right side would need 1899 + 13 + 718 =
    // 2630 px of 1920, so the window goes left to 770. Near the cursor the gap is 16 px and each
    // axis flips on its own side: 1900 - 718 - 16 = 1166 and 1030 - 580 - 16 = 434.
    const Case cases[] = {
        {"region screen centres", "region_screen", QRect(2100, 100, 300, 200), no_point, no_point, kWindow, &kSecond,
         centred_on(kSecond.available, kWindow)},
        {"narrow region at the left edge", "beside_region", QRect(0, 100, 40, 300), no_point, no_point, kWindow,
         &kFirst, QPoint(39 + 13, 100)},
        {"no room right: left of the region", "beside_region", QRect(1500, 200, 400, 100), no_point, no_point, kWindow,
         &kFirst, QPoint(1500 - 718 - 12, 200)},
        {"no room either side: below", "beside_region", QRect(300, 100, 1300, 200), no_point, no_point, kWindow,
         &kFirst, QPoint(300, 299 + 13)},
        {"whole screen region centres", "beside_region", QRect(0, 0, 1920, 1040), no_point, no_point, kWindow, &kFirst,
         centred_on(kFirst.available, kWindow)},
        {"region low on the screen is lifted", "beside_region", QRect(0, 900, 40, 100), no_point, no_point, kWindow,
         &kFirst, QPoint(52, 1040 - 580)},
        {"cursor in the bottom-right corner", "near_cursor", no_region, QPoint(1900, 1030), no_point, kWindow, &kFirst,
         QPoint(1900 - 718 - 16, 1030 - 580 - 16)},
        {"cursor top-left", "near_cursor", no_region, QPoint(100, 100), no_point, kWindow, &kFirst, QPoint(116, 116)},
        {"window larger than the screen", "near_cursor", no_region, QPoint(100, 100), no_point, QSize(3000, 2000),
         &kFirst, QPoint(0, 0)},
        {"last centre", "last_position", no_region, QPoint(5, 5), QPoint(1000, 500), kWindow, &kFirst,
         QPoint(1000 - 358, 500 - 289)},
        {"last centre near an edge is clamped", "last_position", no_region, QPoint(5, 5), QPoint(10, 10), kWindow,
         &kFirst, QPoint(0, 0)},
        {"last centre off this screen centres", "last_position", QRect(10, 10, 50, 50), QPoint(5, 5), QPoint(9000, 400),
         kWindow, &kFirst, centred_on(kFirst.available, kWindow)},
        {"cursor mode without the cursor on the screen", "near_cursor", no_region, QPoint(2500, 10), no_point, kWindow,
         &kFirst, centred_on(kFirst.available, kWindow)},
    };
    for (const Case& c : cases) {
        // The screen is passed in directly, so a wrong screen choice can't disturb these results.
        // It also allows rows whose cursor or last centre is off the given screen, where the
        // window is centred instead.
        const QPoint at =
            place_result_window({QString::fromLatin1(c.mode), c.region, c.cursor, c.last}, c.size, *c.screen);
        EXPECT_EQ(at, c.expected) << c.name;
    }
}
