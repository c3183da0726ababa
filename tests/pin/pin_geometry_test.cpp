// The arithmetic of a pin's size and place, checked against worked figures.
#include "pin/pin_geometry.h"

#include <QString>

#include <gtest/gtest.h>

namespace velqa {
namespace {

const QRect kScreen(0, 0, 1920, 1080);

TEST(PinInitialGeometry, ShrinksAnOversizedImageToFitItsScreenAndCentresIt)
{
    const InitialPinGeometry first = initial_pin_geometry(QPoint(100, 100), QSize(3000, 2000), kScreen, true);
    EXPECT_NEAR(first.zoom, 0.513, 1e-9);
    EXPECT_EQ(first.rect, QRect(190, 27, 1539, 1026));

    // On the second monitor the centring uses that monitor's geometry.
    const QRect second(1920, 0, 1920, 1080);
    EXPECT_EQ(initial_pin_geometry(QPoint(2000, 10), QSize(3000, 2000), second, true).rect.topLeft(),
              QPoint(1920 + 190, 27));
}

TEST(PinInitialGeometry, KeepsTheRequestedPlaceWhenItFitsOrShrinkingIsOff)
{
    struct Case {
        QSize image;
        std::optional<QRect> screen;
        bool shrink;
    };
    for (const Case& c : {Case{{1920, 1080}, kScreen, true}, Case{{3000, 2000}, kScreen, false},
                          Case{{3000, 2000}, std::nullopt, true}}) {
        const InitialPinGeometry first = initial_pin_geometry(QPoint(40, 50), c.image, c.screen, c.shrink);
        EXPECT_EQ(first.rect, QRect(QPoint(40, 50), c.image));
        EXPECT_EQ(first.zoom, 1.0);
    }
}

TEST(PinZoomGrid, StepsToTheNextGridPointInTheWheelsDirection)
{
    struct Case {
        double from;
        double step;
        int direction;
        double expected;
    };
    const Case cases[] = {
        {1.0, 0.1, 120, 1.1},    {0.95, 0.1, -120, 0.9}, {0.95, 0.1, 120, 1.0},   {1.1, 0.1, -120, 1.0},
        {1.0, 0.01, -120, 0.99}, {0.513, 0.1, 120, 0.6}, {0.513, 0.1, -120, 0.5},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(next_zoom_step(c.from, c.step, c.direction), c.expected) << c.from << " " << c.direction;
}

TEST(PinZoomLimits, KeepTheSmallerSideAtThirtyPixelsAndStopAtFourTimes)
{
    // 1000 x 600 stops at 5 %: 50 x 30.
    const QSize wide(1000, 600);
    EXPECT_DOUBLE_EQ(clamp_pin_zoom(0.01, wide), 0.05);
    EXPECT_EQ(scaled_size(wide, clamp_pin_zoom(0.01, wide)), QSize(50, 30));
    // An image already below 30 pixels on a side cannot go below 100 %.
    EXPECT_DOUBLE_EQ(clamp_pin_zoom(0.5, QSize(1000, 20)), 1.0);
    EXPECT_DOUBLE_EQ(clamp_pin_zoom(9.0, wide), 4.0);
    EXPECT_DOUBLE_EQ(clamp_pin_zoom(1.0000001, wide), 1.0);
}

TEST(PinZoomAnchor, NamesTheFixedPointAndMouseLeavesItToThePointer)
{
    EXPECT_EQ(parse_zoom_anchor(QStringLiteral("center")), QPointF(0.5, 0.5));
    EXPECT_EQ(parse_zoom_anchor(QStringLiteral("bottom_right")), QPointF(1.0, 1.0));
    EXPECT_EQ(parse_zoom_anchor(QStringLiteral("top_right")), QPointF(1.0, 0.0));
    EXPECT_EQ(parse_zoom_anchor(QStringLiteral("bottom_left")), QPointF(0.0, 1.0));
    EXPECT_EQ(parse_zoom_anchor(QStringLiteral("Center")), QPointF(0.0, 0.0)); // exact names only
    EXPECT_FALSE(parse_zoom_anchor(QStringLiteral("mouse")).has_value());

    // The anchor point stays where it was: the centre of a 200 x 100 window at (100, 100).
    const QRect zoomed = zoomed_geometry(QPointF(200, 150), QPointF(0.5, 0.5), QSize(400, 200));
    EXPECT_EQ(zoomed, QRect(0, 50, 400, 200));
    EXPECT_EQ(zoomed_geometry(QPointF(300, 200), QPointF(1, 1), QSize(100, 50)).bottomRight(), QPoint(299, 199));
}

TEST(PinOpacity, StepsByPercentInsideItsRange)
{
    EXPECT_DOUBLE_EQ(stepped_opacity(1.0, 5, -120), 0.95);
    EXPECT_DOUBLE_EQ(stepped_opacity(0.97, 5, 120), 1.0);
    EXPECT_DOUBLE_EQ(stepped_opacity(0.15, 5, -120), 0.15);
    EXPECT_DOUBLE_EQ(stepped_opacity(0.16, 5, -120), 0.15);
}

TEST(PinBorder, FindsTheEdgesWithinTheMarginAndTheAxisThatMovedFarther)
{
    const QSize window(200, 100);
    EXPECT_FALSE(border_edges(QPoint(100, 50), window, 96).hit());
    const BorderEdges corner = border_edges(QPoint(2, 98), window, 96);
    EXPECT_EQ(corner.horizontal, -1);
    EXPECT_EQ(corner.vertical, 1);
    EXPECT_EQ(border_edges(QPoint(194, 50), window, 96).horizontal, 1);
    EXPECT_EQ(border_edges(QPoint(193, 50), window, 96).horizontal, 0);
    // At 144 dpi the margin is 9 pixels; a tiny window keeps a quarter of its side.
    EXPECT_EQ(border_edges(QPoint(8, 50), window, 144).horizontal, -1);
    EXPECT_FALSE(border_edges(QPoint(2, 10), QSize(8, 40), 96).hit());

    // Left edge dragged 50 pixels right on a 200-wide pin of a 400-wide image: 150 / 400.
    const QSize base(400, 200);
    EXPECT_DOUBLE_EQ(border_drag_zoom({-1, 0}, QPoint(0, 0), QPoint(50, 0), QSize(200, 100), base), 0.375);
    // A corner: the vertical axis moved farther from the current 0.5.
    EXPECT_DOUBLE_EQ(border_drag_zoom({1, 1}, QPoint(0, 0), QPoint(10, 60), QSize(200, 100), base), 0.8);
}

} // namespace
} // namespace velqa
