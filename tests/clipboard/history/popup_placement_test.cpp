// Where the clipboard popups open: beside the window's frame on the preferred side when it has
// room, else the other or the roomier side; beside the pointer otherwise; always inside the area.
#include "clipboard/history/popup_placement.h"

#include <gtest/gtest.h>

using namespace velqa::clipboard;

// The gap is 10. Left of the frame: 800 - 10 - 420 = 370; right of it: 599 + 10 = 609. The pointer
// keeps twice the gap: 500 + 20 = 520, or 1800 - 20 - 420 = 1360.
TEST(PopupPlacement, PicksASideAndStaysInsideTheArea)
{
    // Clamping keeps the gap at the far edges, 1919 - 420 - 10 = 1489 and 1039 - 240 - 10 = 789,
    // but not at the near ones, where 0 is allowed. In the roomier-left case 300 - 430 = -130
    // becomes 0.
    const QRect area(0, 0, 1920, 1040); // right() 1919, bottom() 1039
    const QSize size(420, 240);
    const struct {
        const char* what;
        QPoint anchor;
        std::optional<QRect> rect;
        const char* placement;
        QPoint expected;
    } cases[] = {
        {"left asked, room on the left", {900, 300}, QRect(800, 100, 400, 600), "left", {370, 300}},
        {"left asked, no room left, room right", {300, 300}, QRect(200, 100, 400, 600), "left", {609, 300}},
        {"auto prefers the right side", {900, 300}, QRect(800, 100, 400, 600), "auto", {1209, 300}},
        {"auto, no room right", {1500, 300}, QRect(1400, 100, 400, 600), "auto", {970, 300}},
        {"no room either side: the roomier left, clamped", {700, 300}, QRect(300, 100, 1400, 600), "left", {0, 300}},
        {"no room either side, equal rooms: the right, pulled back inside",
         {700, 300},
         QRect(200, 100, 1520, 600),
         "left",
         {1489, 300}},
        {"pointer: opens right of it", {500, 300}, std::nullopt, "auto", {520, 300}},
        {"pointer near the right edge: opens left of it", {1800, 300}, std::nullopt, "auto", {1360, 300}},
        {"pointer near the bottom: lifted above the gap", {500, 1000}, std::nullopt, "auto", {520, 789}},
        {"pointer left of the area: raised to its edges", {-900, -50}, std::nullopt, "auto", {0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(popup_position_in(area, size, c.anchor, c.rect, QString::fromLatin1(c.placement), 10), c.expected)
            << c.what;
}

// Room is measured from the area's own left edge: 1925 - 1920 leaves 5 pixels, so the popup goes
// right, to 2324 + 10 = 2334. Measured from 0 it would open on the neighbouring monitor.
TEST(PopupPlacement, AreaWithAnOffsetOrigin)
{
    const QRect area(1920, 0, 1280, 1024); // a second monitor right of the first
    EXPECT_EQ(popup_position_in(area, {420, 240}, {1930, 50}, QRect(1925, 10, 400, 500), "left", 10), QPoint(2334, 50))
        << "no room left of a window at the monitor's left edge";
    // 1900 + 20 = 1920, exactly the first column of the area.
    EXPECT_EQ(popup_position_in(area, {420, 240}, {1900, 50}, std::nullopt, "auto", 10), QPoint(1920, 50));
}
