// The border-and-shadow images (margins, ring offsets and alphas, corner radius) and the popup
// that adjusts them.
#include "../canvas/canvas_test_support.h"

#include "canvas/widgets/color_picker_button.h"
#include "toolbar/border_shadow_effect.h"
#include "toolbar/border_shadow_popup.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

using namespace velqa;

namespace {

QImage picture(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(10, 200, 30));
    return image;
}

QList<int> offsets(const QList<ShadowRing>& rings)
{
    QList<int> list;
    for (const ShadowRing& ring : rings)
        list << ring.offset;
    return list;
}

} // namespace

TEST(BorderShadow, RingsFollowTheirTablesToTheLastPixel)
{
    const QList<ShadowRing> r21 = shadow_rings(21, 255, false);
    ASSERT_GE(r21.size(), 3);
    EXPECT_EQ(r21[0].offset, 1);
    EXPECT_EQ(r21[0].alpha, 85);
    EXPECT_EQ(r21[1].alpha, 81);
    EXPECT_EQ(r21[2].alpha, 77);
    EXPECT_TRUE(shadow_rings(1, 255, false).isEmpty());
    const QList<ShadowRing> r2 = shadow_rings(2, 255, false);
    ASSERT_EQ(r2.size(), 1);
    EXPECT_EQ(r2[0].offset, 1);
    EXPECT_EQ(r2[0].alpha, 45);
    QList<int> expected;
    for (int v = 2; v <= 48; v += 2)
        expected << v;
    EXPECT_EQ(offsets(shadow_rings(50, 255, false)), expected);
    const QList<int> preview = offsets(shadow_rings(50, 255, true));
    EXPECT_EQ(preview.mid(0, 4), QList<int>({2, 5, 7, 10}));
    EXPECT_EQ(preview.last(), 47);
    // 22 · (15 / 22) is 14.999… in double: that ring sits at 14.
    EXPECT_TRUE(offsets(shadow_rings(22, 255, false)).contains(14));
    EXPECT_FALSE(offsets(shadow_rings(22, 255, false)).contains(15));
}

TEST(BorderShadow, ImagesGrowByTheMarginAndKeepTheCapture)
{
    const QImage source = picture(40, 30);
    const QImage border = add_border(source, 5, QColor("#FF0000"), 0);
    ASSERT_EQ(border.size(), QSize(50, 40));
    EXPECT_EQ(border.pixelColor(1, 1), QColor(255, 0, 0));
    EXPECT_EQ(border.pixelColor(25, 20), QColor(10, 200, 30));
    const QImage rounded = add_border(source, 5, QColor("#FF0000"), 10);
    EXPECT_EQ(rounded.pixelColor(0, 0).alpha(), 0); // the outer corner follows radius r + s
    const QImage one = add_shadow(source, 1, QColor("#0078FF"), 0);
    ASSERT_EQ(one.size(), QSize(42, 32));
    EXPECT_EQ(one.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(one.pixelColor(20, 0).alpha(), 0);
    const QImage shadow = add_shadow(source, 21, QColor("#0078FF"), 0);
    EXPECT_GT(shadow.pixelColor(20, 35).alpha(), shadow.pixelColor(2, 35).alpha());
    EXPECT_EQ(shadow.pixelColor(40, 35), QColor(10, 200, 30));
}

TEST(BorderShadow, PopupSelectsModesOnceAndPassesOpaqueColours)
{
    QWidget parent;
    parent.resize(400, 300);
    BorderShadowPopup popup(&parent);
    QSignalSpy modes(&popup, &BorderShadowPopup::mode_changed);
    QTest::mouseClick(popup.border_group(), Qt::LeftButton, {}, QPoint(popup.border_group()->width() - 4, 6));
    QTest::mouseClick(popup.border_group(), Qt::LeftButton, {}, QPoint(popup.border_group()->width() - 4, 6));
    ASSERT_EQ(modes.count(), 1);
    EXPECT_EQ(popup.mode, "border");
    QSignalSpy colours(&popup, &BorderShadowPopup::border_color_changed);
    emit popup.border_button()->color_changed(QColor(1, 2, 3, 100));
    ASSERT_EQ(colours.count(), 1);
    EXPECT_EQ(colours[0][0].toString(), "#010203");
    QSignalSpy sizes(&popup, &BorderShadowPopup::size_changed);
    for (int n = 1; n <= 50; ++n)
        popup.size_slider()->setValue(n);
    EXPECT_EQ(sizes.count(), 50); // every value from 1 to 50, each a change
    EXPECT_EQ(popup.size_value()->text(), "50");
}

TEST(BorderShadow, PopupStaysInsideItsParentAndFlipsBelowAtTheTop)
{
    QWidget parent;
    parent.resize(400, 300);
    QWidget top_anchor(&parent);
    top_anchor.setGeometry(390, 2, 10, 10);
    BorderShadowPopup popup(&parent);
    popup.show_at(&top_anchor);
    EXPECT_EQ(popup.x() + popup.width(), 400);
    EXPECT_EQ(popup.y(), top_anchor.geometry().bottom() + 4);
    QWidget left_anchor(&parent);
    left_anchor.setGeometry(0, 250, 10, 10);
    popup.show_at(&left_anchor);
    EXPECT_EQ(popup.x(), 0);
    EXPECT_EQ(popup.y(), 250 - popup.height() - 4);
}
