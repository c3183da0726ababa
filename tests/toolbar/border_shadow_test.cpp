// The border-and-shadow images (margins, ring offsets and alphas, corner radius), the popup
// that adjusts them, and the effect's state, settings, export hook and preview in a capture.
#include "../canvas/canvas_test_support.h"

#include "canvas/mask_overlay_widget.h"
#include "canvas/selection_model.h"
#include "canvas/widgets/color_picker_button.h"
#include "screenshot/export_service.h"
#include "settings/tool_settings_manager.h"
#include "tests/support/wait_until.h"
#include "toolbar/border_shadow_effect.h"
#include "toolbar/border_shadow_logic.h"
#include "toolbar/border_shadow_popup.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

using namespace velqa;

namespace border_shadow_test {

// The fill is opaque and matches neither the red nor the blue drawn around it, so a pixel that
// reads (10, 200, 30) in a result must come from the capture itself.
QImage picture(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(10, 200, 30));
    return image;
}

// Drops the alphas, so a test can compare where the rings sit without also fixing how strong each
// one is.
QList<int> offsets(const QList<ShadowRing>& rings)
{
    QList<int> list;
    for (const ShadowRing& ring : rings)
        list << ring.offset;
    return list;
}

TEST(BorderShadow, RingsFollowTheirTablesToTheLastPixel)
{
    // A list of rings starts next to the capture at its strongest and fades outward: size 21 at
    // opacity 255 begins with alphas 85, 81, 77. The ASSERT on the count must come first, because
    // indexing a shorter QList would abort the whole run instead of failing this test.
    const QList<ShadowRing> r21 = shadow_rings(21, 255, false);
    ASSERT_GE(r21.size(), 3);
    EXPECT_EQ(r21[0].offset, 1);
    EXPECT_EQ(r21[0].alpha, 85);
    EXPECT_EQ(r21[1].alpha, 81);
    EXPECT_EQ(r21[2].alpha, 77);
    // Size 1 has no ring at all, although the image still grows by its margin; size 2 is the
    // smallest checked here that draws one.
    EXPECT_TRUE(shadow_rings(1, 255, false).isEmpty());
    const QList<ShadowRing> r2 = shadow_rings(2, 255, false);
    ASSERT_EQ(r2.size(), 1);
    EXPECT_EQ(r2[0].offset, 1);
    EXPECT_EQ(r2[0].alpha, 45);
    // The full list for size 50 is 2, 4, … 48: the last ring stays inside the margin, and no ring
    // sits at 50 itself.
    QList<int> expected;
    for (int v = 2; v <= 48; v += 2)
        expected << v;
    EXPECT_EQ(offsets(shadow_rings(50, 255, false)), expected);
    // The preview list is spaced wider than the export's, its first offsets 2, 5, 7, 10 stepping
    // by 3, 2, 3. The last ring at 47 shows that it also runs to the outer end.
    const QList<int> preview = offsets(shadow_rings(50, 255, true));
    EXPECT_EQ(preview.mid(0, 4), QList<int>({2, 5, 7, 10}));
    EXPECT_EQ(preview.last(), 47);
    // 22 · (15 / 22) is 14.999… in double: that ring sits at 14.
    EXPECT_TRUE(offsets(shadow_rings(22, 255, false)).contains(14));
    // Rounding to the nearest pixel would give 15, so this and the check above together hold the
    // offset to truncation.
    EXPECT_FALSE(offsets(shadow_rings(22, 255, false)).contains(15));
}

TEST(BorderShadow, ImagesGrowByTheMarginAndKeepTheCapture)
{
    const QImage source = picture(40, 30);
    // The margin is added on both sides: 40 + 2 · 5 = 50 and 30 + 2 · 5 = 40. Pixel (25, 20) of
    // the result is therefore pixel (20, 15) of the source.
    const QImage border = add_border(source, 5, QColor("#FF0000"), 0);
    ASSERT_EQ(border.size(), QSize(50, 40));
    EXPECT_EQ(border.pixelColor(1, 1), QColor(255, 0, 0));
    EXPECT_EQ(border.pixelColor(25, 20), QColor(10, 200, 30));
    const QImage rounded = add_border(source, 5, QColor("#FF0000"), 10);
    EXPECT_EQ(rounded.pixelColor(0, 0).alpha(), 0); // the outer corner follows radius r + s
    // With size 1 the image still grows to 42 by 32, but the ring list is empty, so the corner and
    // the middle of the top edge both stay fully transparent.
    const QImage one = add_shadow(source, 1, QColor("#0078FF"), 0);
    ASSERT_EQ(one.size(), QSize(42, 32));
    EXPECT_EQ(one.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(one.pixelColor(20, 0).alpha(), 0);
    // The margin is 21, so column 20 touches the capture and column 2 is near the outer edge: the
    // shadow must fade outward. Pixel (40, 35) lies inside the capture, which the shadow must not
    // tint.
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
    // The same click again: choosing the mode that is already active must emit nothing, so the
    // count below stays at 1.
    QTest::mouseClick(popup.border_group(), Qt::LeftButton, {}, QPoint(popup.border_group()->width() - 4, 6));
    ASSERT_EQ(modes.count(), 1);
    EXPECT_EQ(popup.mode, "border");
    QSignalSpy colours(&popup, &BorderShadowPopup::border_color_changed);
    // Emitting the button's own signal stands for a choice in its colour dialog. The alpha of 100
    // must not reach the popup's listeners, who get the plain "#010203".
    emit popup.border_button()->color_changed(QColor(1, 2, 3, 100));
    ASSERT_EQ(colours.count(), 1);
    EXPECT_EQ(colours[0][0].toString(), "#010203");
    QSignalSpy sizes(&popup, &BorderShadowPopup::size_changed);
    // QSlider signals only a real change of value. Fifty signals therefore need a range that
    // covers 1 to 50 and a starting value other than 1; a minimum of 2, for instance, would
    // swallow a step.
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
    // Ten pixels from the right edge and two from the top, this anchor leaves room neither to the
    // right nor above. The popup must be pushed back until its right edge is at 400, and must open
    // below: bottom() is 2 + 10 - 1 = 11, so y is 15.
    top_anchor.setGeometry(390, 2, 10, 10);
    BorderShadowPopup popup(&parent);
    popup.show_at(&top_anchor);
    EXPECT_EQ(popup.x() + popup.width(), 400);
    EXPECT_EQ(popup.y(), top_anchor.geometry().bottom() + 4);
    QWidget left_anchor(&parent);
    // Here there is room above, so the popup takes that side, with its lower edge 4 pixels over
    // the anchor, and is held at the left edge of the parent.
    left_anchor.setGeometry(0, 250, 10, 10);
    popup.show_at(&left_anchor);
    EXPECT_EQ(popup.x(), 0);
    EXPECT_EQ(popup.y(), 250 - popup.height() - 4);
}

TEST(BorderShadow, PopupIsWideEnoughForItsLongestText)
{
    QWidget parent;
    parent.resize(600, 300);
    BorderShadowPopup popup(&parent);
    popup.show_at(&parent);
    QCheckBox* keep = popup.persist_box();
    // The width is compared with the size hint because the text's width depends on the font of the
    // machine. right() is the last column inside a rectangle, hence the - 1 in the next check.
    EXPECT_GE(keep->width(), keep->sizeHint().width());
    EXPECT_LE(keep->geometry().right(), popup.width() - 1);
    EXPECT_GE(popup.width(), 200);
}

// The capture editor's pieces the effect works with: a scene with its selection, the export
// service over it and the mask overlay on a window.
class BorderShadowSession : public ::testing::Test {
  protected:
    // Removes the effect's settings first, since a choice stored by one test would otherwise
    // decide how the next one starts. The window is shown because a child popup counts as visible
    // only while its parent is.
    void SetUp() override
    {
        for (const char* path :
             {"app/screenshot_border_enabled", "app/screenshot_border_persist", "app/screenshot_border_mode",
              "app/screenshot_border_size", "app/screenshot_border_color", "app/screenshot_shadow_color"})
            test::settings_store()->store_for_path(path)->remove(path);
        scene = test::make_scene(QSize(200, 150));
        scene->selection_model()->confirm(QRectF(40, 30, 60, 40));
        service = std::make_unique<ExportService>(scene.get());
        window.resize(200, 150);
        window.show();
        // The window owns the overlay and the toggle as their parent, so the fixture holds plain
        // pointers and must not delete them.
        overlay = new MaskOverlayWidget(&window, scene->selection_model());
        overlay->resize(200, 150);
        toggle = new QPushButton(&window);
        toggle->setCheckable(true);
    }

    // Builds the logic over the fixture's pieces, with a fixed corner radius. The radius is
    // captured by value because the logic keeps asking for it after this call has returned.
    std::unique_ptr<BorderShadowLogic> make_logic(int radius = 0)
    {
        return std::make_unique<BorderShadowLogic>(&window, toggle, overlay, ExportHookList::of(service.get()),
                                                   scene->selection_model(), test::settings_store(),
                                                   [radius] { return radius; });
    }

    QVariant stored(const char* path) { return test::settings_store()->store_for_path(path)->value(path); }

    // Members are destroyed in reverse order: the window goes first, with the overlay that was
    // given the scene's selection model, then the service that works on the scene, and the scene
    // last. Keep that order when adding members.
    std::unique_ptr<CanvasScene> scene;
    std::unique_ptr<ExportService> service;
    QWidget window;
    MaskOverlayWidget* overlay = nullptr;
    QPushButton* toggle = nullptr;
};

TEST_F(BorderShadowSession, FreshSettingsStartOffAndGiveARedBorderWhenSwitchedOn)
{
    auto logic = make_logic();
    EXPECT_FALSE(logic->enabled());
    EXPECT_FALSE(toggle->isChecked());
    const QRectF selection(40, 30, 60, 40);
    EXPECT_EQ(service->render_selection(selection).size(), QSize(60, 40));
    logic->set_enabled(true);
    EXPECT_EQ(stored("app/screenshot_border_enabled").toBool(), true);
    const QImage framed = service->render_selection(selection);
    // With no size stored the margin is 21 on each side, which makes 102 by 82.
    ASSERT_EQ(framed.size(), QSize(60 + 42, 40 + 42));
    EXPECT_EQ(framed.pixelColor(3, 3), QColor("#FF0000"));
    EXPECT_TRUE(logic->popup()->isVisible());
    EXPECT_TRUE(logic->preview());
}

TEST_F(BorderShadowSession, TheStoredStateCarriesOverOnlyWithPersistence)
{
    struct Case {
        bool persist;
        bool starts_on;
    };
    // The stored enabled flag is true in both cases, so only the persist flag can make the
    // difference.
    for (const Case& c : {Case{false, false}, Case{true, true}}) {
        test::settings_store()
            ->store_for_path("app/screenshot_border_enabled")
            ->setValue("app/screenshot_border_enabled", true);
        test::settings_store()
            ->store_for_path("app/screenshot_border_persist")
            ->setValue("app/screenshot_border_persist", c.persist);
        // Sets the toggle to the wrong state beforehand, so the check passes only if the logic
        // itself corrects it.
        toggle->setChecked(!c.starts_on);
        auto logic = make_logic();
        EXPECT_EQ(logic->enabled(), c.starts_on) << c.persist;
        EXPECT_EQ(toggle->isChecked(), c.starts_on) << c.persist;
        // Both rounds share one service and one overlay, so the first logic has to take its hooks
        // off before the second is made.
        logic->shutdown();
    }
}

TEST_F(BorderShadowSession, PopupChangesAreStoredAndShapeTheExport)
{
    auto logic = make_logic(6);
    logic->set_enabled(true);
    BorderShadowPopup* popup = logic->popup();
    QTest::mouseClick(popup->shadow_group(), Qt::LeftButton, {}, QPoint(popup->shadow_group()->width() - 4, 6));
    // Size 2 gives a single ring at offset 1 and a margin of 2, hence the 64 by 44 export below.
    popup->size_slider()->setValue(2);
    emit popup->shadow_button()->color_changed(QColor(0, 0, 255, 90)); // the chosen opacity is dropped
    popup->persist_box()->setChecked(true);
    EXPECT_EQ(stored("app/screenshot_border_mode").toString(), "shadow");
    EXPECT_EQ(stored("app/screenshot_border_size").toInt(), 2);
    EXPECT_EQ(stored("app/screenshot_shadow_color").toString(), "#0000ff");
    EXPECT_EQ(stored("app/screenshot_border_persist").toBool(), true);
    EXPECT_EQ(logic->current_color(), QColor(0, 0, 255));
    const QImage shadowed = service->render_selection(QRectF(40, 30, 60, 40));
    ASSERT_EQ(shadowed.size(), QSize(64, 44));
    // Row 22 is the middle of the 44 rows, well away from the corners that the radius of 6 rounds.
    const QColor ring = shadowed.pixelColor(1, 22); // the one ring, at v = 1
    EXPECT_GT(ring.alpha(), 0);
    EXPECT_GT(ring.blue(), ring.red());
    EXPECT_EQ(shadowed.pixelColor(2, 22), QColor(240, 240, 240)); // the capture starts at the margin
}

TEST_F(BorderShadowSession, ThePreviewFollowsThePopupAndStopsWhenSwitchedOff)
{
    auto logic = make_logic();
    logic->set_enabled(true);
    ASSERT_TRUE(test::wait_until([&] { return logic->preview(); }));
    const QRect hole = overlay->scene_to_widget(QRectF(40, 30, 60, 40));
    // Three pixels left of the selection at half its height lies within the 21-pixel border, an
    // area the mask alone would cover. grab() paints the overlay at once, so each check sees the
    // current state.
    const QPoint outside(hole.left() - 3, hole.center().y());
    EXPECT_EQ(overlay->grab().toImage().pixelColor(outside), QColor("#FF0000"));
    logic->set_enabled(false);
    EXPECT_FALSE(logic->popup()->isVisible());
    EXPECT_FALSE(logic->preview());
    EXPECT_NE(overlay->grab().toImage().pixelColor(outside), QColor("#FF0000"));
}

TEST_F(BorderShadowSession, HoveringTheButtonShowsThePopupOnlyWhileOn)
{
    auto logic = make_logic();
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(toggle, &enter);
    EXPECT_FALSE(logic->popup()->isVisible());
    logic->set_enabled(true);
    // Switching on opens the popup by itself, so it is hidden first; otherwise the next check
    // would pass without any hover.
    logic->popup()->hide();
    QApplication::sendEvent(toggle, &enter);
    EXPECT_TRUE(logic->popup()->isVisible());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(toggle, &leave);
    // Leaving the button starts a timer for hiding the popup, so the test looks at the timer and
    // does not wait for it.
    EXPECT_TRUE(logic->popup()->hide_timer.isActive());
}

TEST_F(BorderShadowSession, ShutdownRemovesBothHooks)
{
    auto logic = make_logic();
    logic->set_enabled(true);
    logic->shutdown();
    // The effect was never switched off, yet the export is back to the bare 60 by 40: shutdown
    // alone must take the export hook away.
    EXPECT_EQ(service->render_selection(QRectF(40, 30, 60, 40)).size(), QSize(60, 40));
    QPointer<BorderShadowPopup> popup = logic->popup();
    // Waiting lets the event loop run, which a deferred deletion needs; the QPointer turns null
    // once the popup is gone.
    EXPECT_TRUE(test::wait_until([&] { return popup.isNull(); }));
    overlay->grab(); // the preview hook is gone: painting touches nothing of the logic
}

} // namespace border_shadow_test
