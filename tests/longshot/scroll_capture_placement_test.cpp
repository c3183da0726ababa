#include "longshot/scroll_capture_placement.h"

#include <gtest/gtest.h>

namespace velqa {
namespace {

const QRect kScreen(0, 0, 1920, 1080);
const QSize kToolbar(400, 40);

TEST(ScrollCapturePlacement, TheToolbarGoesAboveElseBelowElseBeside)
{
    struct Case {
        const char* name;
        QRect window;
        QPoint expected;
    };
    const Case cases[] = {
        {"room above", QRect(600, 300, 500, 400), QPoint(650, 250)},
        {"near the top", QRect(600, 20, 500, 400), QPoint(650, 430)},
        {"near top and bottom: left", QRect(600, 20, 500, 1040), QPoint(190, 520)},
        {"no room on the left: right", QRect(100, 20, 500, 1040), QPoint(610, 520)},
        {"centred but kept on screen", QRect(0, 300, 100, 100), QPoint(10, 250)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toolbar_position(c.window, kScreen, kToolbar, 10), c.expected) << c.name;
}

TEST(ScrollCapturePlacement, TheVerticalPreviewIsAColumnBesideTheWindow)
{
    const QSize card(190, 300);
    const int longest = 1020;
    // Right of the window, its bottom aligned with the window's bottom.
    EXPECT_EQ(preview_position(true, QRect(600, 300, 500, 400), kScreen, std::nullopt, card, longest),
              QPoint(1114, 400));
    // A toolbar in the way of the full-height column pushes it right of the toolbar.
    const QRect toolbar(1050, 250, 200, 40);
    EXPECT_EQ(preview_position(true, QRect(600, 300, 500, 400), kScreen, toolbar, card, longest).x(), 1264);
    // No room on the right: the left side.
    EXPECT_EQ(preview_position(true, QRect(1500, 300, 400, 400), kScreen, std::nullopt, card, longest),
              QPoint(1500 - 190 - 14, 400));
    // No room on either side: above the window, centred.
    EXPECT_EQ(preview_position(true, QRect(100, 500, 1720, 400), kScreen, std::nullopt, card, longest),
              QPoint(100 + (1720 - 190) / 2, 500 - 14 - 300));
}

TEST(ScrollCapturePlacement, TheHorizontalPreviewIsAStripAboveOrBelow)
{
    const QSize strip(600, 190);
    EXPECT_EQ(preview_position(false, QRect(600, 400, 800, 300), kScreen, std::nullopt, strip, 1860),
              QPoint(1400 - 600, 400 - 14 - 190));
    EXPECT_EQ(preview_position(false, QRect(600, 100, 800, 300), kScreen, std::nullopt, strip, 1860), QPoint(800, 414));
}

} // namespace
} // namespace velqa
