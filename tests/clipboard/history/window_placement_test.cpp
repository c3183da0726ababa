// Where the history window opens: its saved place on a screen that still holds it, beside the
// pointer (flipping to the other side near the work area's edges), and clear of the rectangle
// the opener hands over.
#include "clipboard/history/window_placement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using velqa::clipboard::PlacementRequest;
using velqa::clipboard::position_on_show;
using velqa::clipboard::ScreenArea;

// Two screens side by side; the left one has a 40 px panel at its bottom.
const QList<ScreenArea> kScreens = {
    {QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)},
    {QRect(1920, 0, 1280, 1024), QRect(1920, 0, 1280, 1024)},
};
const QSize kWindow(450, 600);

PlacementRequest at_pointer(QPoint pointer)
{
    PlacementRequest request;
    request.current = QPoint(-5000, -5000);
    request.size = kWindow;
    request.pointer = pointer;
    return request;
}

PlacementRequest at_saved(QPoint saved, QPoint pointer = QPoint(100, 100))
{
    PlacementRequest request = at_pointer(pointer);
    request.reopen_at_saved = true;
    request.saved = saved;
    return request;
}

PlacementRequest avoiding(PlacementRequest request, QRect avoid)
{
    request.avoid = avoid;
    return request;
}

struct Case {
    std::string name;
    PlacementRequest request;
    QPoint expected;
};

TEST(WindowPlacement, SavedPlacePointerAndTheAvoidedRectangle)
{
    PlacementRequest not_previous = at_pointer(QPoint(100, 100));
    not_previous.saved = QPoint(2000, 50);
    const std::vector<Case> cases = {
        {"beside the pointer", at_pointer(QPoint(100, 100)), QPoint(110, 110)},
        {"near the bottom-right corner: above and to the left", at_pointer(QPoint(1900, 1030)),
         QPoint(1900 - 450 - 10, 1030 - 600 - 10)},
        {"flipped above, then kept inside the work area's top", at_pointer(QPoint(100, 500)), QPoint(110, 0)},
        {"no screen under the pointer: no move", at_pointer(QPoint(-300, -300)), QPoint(-5000, -5000)},
        {"saved place on the second screen", at_saved(QPoint(2000, 50)), QPoint(2000, 50)},
        {"saved place pulled into the work area", at_saved(QPoint(1600, 600)), QPoint(1920 - 450, 1040 - 600)},
        {"saved place only kept in \"previous\"", not_previous, QPoint(110, 110)},
        {"saved place on a screen that is gone: beside the pointer", at_saved(QPoint(4000, 100)), QPoint(110, 110)},
        {"avoided rectangle: below it", avoiding(at_pointer(QPoint(100, 100)), QRect(50, 50, 600, 300)),
         QPoint(110, 50 + 300 - 1 + 10)},
        {"avoided rectangle too low for below: above it",
         avoiding(at_pointer(QPoint(100, 100)), QRect(50, 700, 600, 300)), QPoint(110, 700 - 600 - 10)},
        {"no room either side: stays", avoiding(at_pointer(QPoint(100, 100)), QRect(50, 100, 600, 700)),
         QPoint(110, 110)},
        {"a rectangle it does not touch changes nothing",
         avoiding(at_pointer(QPoint(100, 100)), QRect(1000, 100, 200, 200)), QPoint(110, 110)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(position_on_show(c.request, kScreens), c.expected);
    }
}

TEST(WindowPlacement, ASavedPlaceOnAScreenTooSmallForTheWindowFallsBackToThePointer)
{
    const QList<ScreenArea> small = {{QRect(0, 0, 400, 500), QRect(0, 0, 400, 500)},
                                     {QRect(400, 0, 1920, 1080), QRect(400, 0, 1920, 1080)}};
    // The centre of the saved window lies on the small screen.
    EXPECT_EQ(position_on_show(at_saved(QPoint(-20, 0), QPoint(500, 100)), small), QPoint(510, 110));
}

} // namespace
