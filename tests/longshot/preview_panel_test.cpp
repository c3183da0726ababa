#include "longshot/preview_panel.h"

#include "ui/ui_scale_manager.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace velqa {
namespace {

QImage preview_of(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::gray);
    return image;
}

TEST(PreviewPanel, AShortResultKeepsTheCardAtLeastSquare)
{
    PreviewPanel panel(nullptr);
    const int card = ui_px(190);
    panel.set_preview(preview_of(card, card / 2), QStringLiteral("vertical"), std::make_pair(0, card / 2));
    EXPECT_EQ(panel.content_rect().size(), QSize(card, card));
    EXPECT_EQ(panel.offset(), 0);
    panel.set_preview(preview_of(card / 3, card), QStringLiteral("horizontal"), std::nullopt);
    EXPECT_EQ(panel.content_rect().size(), QSize(card, card));
}

TEST(PreviewPanel, ALongResultScrollsToKeepTheCurrentFrameInView)
{
    PreviewPanel panel(nullptr);
    const int card = ui_px(190);
    const int longest = panel.max_length();
    const int length = longest + 2000;
    // The current frame at the very end: the card shows the end with the frame in it.
    panel.set_preview(preview_of(card, length), QStringLiteral("vertical"), std::make_pair(length - 100, length));
    EXPECT_EQ(panel.content_rect().height(), longest);
    EXPECT_EQ(panel.offset(), length - longest);
    // Back near the top: scrolled just far enough, with up to 24 scaled pixels around the frame.
    panel.set_preview(preview_of(card, length), QStringLiteral("vertical"), std::make_pair(500, 600));
    EXPECT_EQ(panel.offset(), 500 - ui_px(24));
    // Without a new span the offset stays.
    panel.set_preview(preview_of(card, length), QStringLiteral("vertical"), std::nullopt);
    EXPECT_EQ(panel.offset(), 500 - ui_px(24));
    panel.set_preview(QImage(), QStringLiteral("vertical"), std::nullopt);
    EXPECT_EQ(panel.offset(), 0);
}

TEST(PreviewPanel, TheBadgeSitsInsideTheCard)
{
    PreviewPanel panel(nullptr);
    panel.badge()->setText(QStringLiteral("Couldn't join. Scroll back a little."));
    panel.apply_position(500, 300, QRect(0, 0, 1920, 1080));
    EXPECT_EQ(panel.geometry(), QRect(500, 0, ui_px(190), 1080));
    EXPECT_EQ(panel.content_rect().topLeft(), QPoint(0, 300));
    EXPECT_EQ(panel.badge()->pos(), QPoint(ui_px(8), 300 + ui_px(8)));
}

} // namespace
} // namespace velqa
