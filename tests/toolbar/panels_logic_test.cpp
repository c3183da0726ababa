// The panel kit (stepper, pill combo, hover popup placement, line styles, opacity), the
// frosted card's cache, and the stroke panels' values, signals and silent setters.
#include "../canvas/canvas_test_support.h"
#include "../ui/memory_kit_settings.h"

#include "canvas/items/rect_item.h"
#include "canvas/items/stroke_item.h"
#include "canvas/items/text_item.h"
#include "canvas/widgets/color_picker_button.h"
#include "core/environment.h"
#include "platform/base/font_families.h"
#include "settings/tool_settings_manager.h"
#include "toolbar/arrow_settings_panel.h"
#include "toolbar/color_row.h"
#include "toolbar/frosted_background.h"
#include "toolbar/hover_popup.h"
#include "toolbar/line_style_panels.h"
#include "toolbar/number_settings_panel.h"
#include "toolbar/panel_controls.h"
#include "toolbar/panel_helpers.h"
#include "toolbar/text_settings_panel.h"
#include "toolbar/toolbar.h"
#include "toolbar/toolbar_buttons.h"
#include "toolbar/toolbar_layouts.h"
#include "toolbar/toolbar_panels.h"
#include "ui/svg_icons.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPen>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <random>

using namespace velqa;

namespace {

// Works up from conversion functions and single controls to the painted card, whole panels, and
// panels hosted in a Toolbar that stores their choices. Setters called from code are mostly
// expected to stay silent while clicks report, and signal spies tell the two apart. Theme and
// scale belong to process-wide managers, so a test that changes them puts them back before it
// ends. The text and line style fixtures reset the stored tool options before each test, since the
// settings store is shared as well.
void wheel(QWidget* widget, int delta)
{
    QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

// A bare widget that paints the card and nothing else. The painting function leaves its cached
// pixmap and the key it was rendered for as dynamic properties of the widget, which the tests
// below read.
class FrostedWidget : public QWidget {
  protected:
    void paintEvent(QPaintEvent*) override { paint_frosted_background(this); }
};

} // namespace

// Opacity runs from 0 to 255 and percentages from 0 to 100, and the two directions must agree on
// common values such as 50 and 128.
TEST(PanelKit, OpacityPercentagesRoundHalvesToEven)
{
    // 128 / 255 is 50.2 percent and gives 50, 3 / 255 is 1.2 percent and gives 1; 300 is above the
    // range and is held at 100.
    const std::pair<int, int> to_percent[] = {{128, 50}, {0, 0}, {255, 100}, {3, 1}, {300, 100}};
    for (auto [opacity, percent] : to_percent)
        EXPECT_EQ(opacity_to_percent(opacity), percent) << opacity;
    // 50 percent is 127.5, a half that goes to the even 128, and 1 percent is 2.55, which rounds
    // to 3.
    const std::pair<int, int> to_opacity[] = {{50, 128}, {1, 3}, {0, 0}, {100, 255}};
    for (auto [percent, opacity] : to_opacity)
        EXPECT_EQ(percent_to_opacity(percent), opacity) << percent;
}

// A pen stores no style name, so the name has to be recovered from its dash pattern.
TEST(PanelKit, LineStyleOfAPen)
{
    auto pen_with = [](QList<qreal> pattern) {
        QPen pen(Qt::red, 2);
        pen.setDashPattern(pattern);
        return pen;
    };
    EXPECT_EQ(line_style_name(pen_with({1, 2})), "dashed_dense");
    // Slightly off on purpose: 1.04 and 1.96 still count as 1 and 2, so small deviations in a
    // pattern do not change the name.
    EXPECT_EQ(line_style_name(pen_with({1.04, 1.96})), "dashed_dense");
    EXPECT_EQ(line_style_name(pen_with({3, 2})), "dashed");
    // Qt's built-in dash style has to give the same name as a custom pattern of 3 and 2.
    EXPECT_EQ(line_style_name(QPen(Qt::red, 2, Qt::DashLine)), "dashed");
    EXPECT_EQ(line_style_name(QPen(Qt::red, 2)), "solid");
}

TEST(PanelKit, StepperClampsStepsOncePerWheelEventAndEmitsOnlyOnChange)
{
    StepperWidget stepper(98, 1, 99, "%", nullptr, "size");
    EXPECT_EQ(stepper.indicator(), ""); // an unknown kind is no indicator
    QSignalSpy spy(&stepper, &StepperWidget::valueChanged);
    // 15 is an eighth of the usual wheel notch of 120, yet it moves the value a full step, from 98
    // to 99.
    wheel(&stepper, 15);
    wheel(&stepper, 240); // at the maximum: nothing
    stepper.up_button()->click();
    EXPECT_EQ(stepper.value(), 99);
    // The wheel at the maximum and the click on the up button add nothing, so one signal remains
    // from three actions.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(stepper.label()->text(), "99%");
    wheel(&stepper, -120);
    EXPECT_EQ(stepper.value(), 98);
    stepper.resize(80, 26);
    EXPECT_EQ(stepper.label()->x(), 0);
    StepperWidget width(5, 1, 99, "", nullptr, "width");
    width.resize(80, 26);
    // The "width" indicator takes the first 18 pixels, and the label starts after it; without an
    // indicator the label starts at 0.
    EXPECT_EQ(width.label()->x(), 18);
}

TEST(PanelKit, PillComboWithAnIconShowsOnlyTheIcon)
{
    PillComboBox combo;
    // Both combos get the same size, because images of different sizes would be unequal whatever
    // they show.
    combo.resize(120, 26);
    QPixmap swatch(16, 16);
    swatch.fill(Qt::blue);
    combo.addItem(QIcon(swatch), "text that must not show");
    const QImage with_icon = combo.grab().toImage();
    PillComboBox plain;
    plain.resize(120, 26);
    plain.addItem("");
    const QImage empty = plain.grab().toImage();
    int blue = 0;
    for (int y = 0; y < with_icon.height(); ++y)
        for (int x = 0; x < with_icon.width(); ++x)
            blue += with_icon.pixelColor(x, y) == QColor(Qt::blue) ? 1 : 0;
    // The swatch has 16 * 16 = 256 blue pixels; asking for more than 100 leaves room for it to be
    // drawn smaller.
    EXPECT_GT(blue, 100);
    EXPECT_NE(with_icon, empty);
}

// The panel is placed above, below and far above the toolbar, and the popup has to open on the
// side facing away from it.
TEST(PanelKit, HoverPopupOpensAwayFromTheToolbarAndStaysOnScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget toolbar;
    toolbar.setGeometry(area.left() + 100, area.top() + 300, 400, 40);
    QWidget panel;
    // The popup learns which toolbar the panel belongs to from this property. The template
    // argument stores it as a QWidget pointer.
    panel.setProperty("owner_toolbar", QVariant::fromValue<QWidget*>(&toolbar));
    QWidget anchor(&panel);
    anchor.setGeometry(10, 5, 20, 20);
    HoverPopup popup(&panel);
    popup.resize(120, 80);
    struct Case {
        int panel_y;
        bool above;
    };
    // With the toolbar at 300, a panel at 200 opens upwards: 200 - 80 - 4 = 116. One at 360 opens
    // downwards: 360 + 40 - 1 + 4 = 403. A panel at 10 would need 10 - 80 - 4 = -74, off the
    // screen, so it opens downwards at 53.
    for (const Case& c : {Case{200, true}, Case{360, false}, Case{10, false}}) {
        panel.setGeometry(area.left() + 100, area.top() + c.panel_y, 300, 40);
        const QPoint at = popup.popup_position(&panel, &anchor);
        if (c.above)
            EXPECT_EQ(at.y(), area.top() + c.panel_y - 80 - 4);
        else
            EXPECT_EQ(at.y(), area.top() + c.panel_y + 40 - 1 + 4);
    }
    panel.setGeometry(area.right() - 40, area.top() + 100, 40, 40); // too little room to the right
    // Starting at the panel's left edge, 120 pixels would run past the screen, so the popup is
    // pulled in from the right edge by its own width.
    EXPECT_EQ(popup.popup_position(&panel, &anchor).x(), area.right() - 120);
}

TEST(PanelKit, HidingThePopupsParentHidesThePopup)
{
    QWidget parent;
    parent.show();
    HoverPopup popup(&parent);
    popup.show_for(&parent, &parent);
    ASSERT_TRUE(popup.isVisible());
    // Stopped so that a delayed hide cannot be what makes the popup vanish; only hiding the parent
    // is left as the cause.
    popup.hide_timer.stop();
    parent.hide();
    EXPECT_FALSE(popup.isVisible());
}

// Covers everything that follows the theme: the card, the text colour, style sheets and icons.
TEST(FrostedCard, PanelsTurnDarkWithTheTheme)
{
    // Static because the theme manager outlives this test and is handed a pointer to it.
    static test::MemoryKitSettings kit;
    UIThemeManager::instance()->init(&kit, qApp);
    UIThemeManager::instance()->set_mode("dark", false);
    FrostedWidget widget;
    widget.resize(300, 40);
    const QImage card = widget.grab().toImage();
    // The last field of the cache key is the theme, 2 for dark and 1 for light; without it a card
    // rendered in one theme would be reused in the other.
    EXPECT_TRUE(widget.property("_panel_background_key").toString().endsWith("|2"));
    EXPECT_LT(card.pixelColor(150, 20).lightness(), 80);
    EXPECT_GT(QColor(panel_text_color()).lightness(), 180);
    // The dark hover tint and the text colour are both replaced, while the tint keeps its strength
    // of 0.06.
    EXPECT_EQ(themed_panel_sheet("QPushButton:hover { background-color: rgba(15, 23, 42, 0.06); color: #2a3243; }"),
              "QPushButton:hover { background-color: rgba(255, 255, 255, 0.06); color: " + panel_text_color() + "; }");
    const QImage pen = panel_svg_icon(svg_path("画笔.svg")).pixmap(QSize(32, 32)).toImage();
    int ink = 0;
    for (int y = 0; y < pen.height(); ++y)
        for (int x = 0; x < pen.width(); ++x)
            if (pen.pixelColor(x, y).alpha() > 200) {
                ++ink;
                EXPECT_GT(pen.pixelColor(x, y).lightness(), 150);
            }
    // Makes sure the loop judged something: an empty icon would pass all its checks.
    EXPECT_GT(ink, 20);
    // The bar's icons turn pale; the layout dialog shows them on white tiles, so it keeps the ink.
    Toolbar toolbar(nullptr, &screenshot_toolbar_definition());
    // Gives the mean lightness of the nearly opaque pixels, or -1 when there are none.
    auto mean_ink = [](const QIcon& icon) {
        const QImage image = icon.pixmap(QSize(32, 32)).toImage();
        int sum = 0;
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).alpha() > 200) {
                    sum += image.pixelColor(x, y).lightness();
                    ++count;
                }
        return count > 0 ? sum / count : -1;
    };
    EXPECT_GT(mean_ink(toolbar.button("pen")->icon()), 150);
    const int dialog_ink = mean_ink(toolbar.layout_dialog_icons().value("pen"));
    // Needed beside the upper bound, since the -1 of an empty icon would also be below 100.
    EXPECT_GE(dialog_ink, 0);
    EXPECT_LT(dialog_ink, 100);
    // Returns to the light theme, which other tests rely on, such as the one that expects a key
    // ending in 1.
    UIThemeManager::instance()->set_mode("light", false);
    EXPECT_EQ(panel_text_color(), "#2a3243");
}

// Rendering the card is costly enough to cache, so the cache has to be kept while nothing changed
// and dropped when size, ratio, scale or theme do.
TEST(FrostedCard, RendersOncePerSizeDprAndScale)
{
    FrostedWidget widget;
    widget.resize(300, 40);
    // Grabbing forces a paint without showing the widget, and the paint fills the cache.
    widget.grab();
    const QString key = widget.property("_panel_background_key").toString();
    EXPECT_EQ(key, "300|40|1|1|1"); // size, dpr, scale, light theme
    // A pixmap's cache key identifies its contents, so an equal key after the second grab means
    // the card was not rendered again.
    const qint64 first = widget.property("_panel_background").value<QPixmap>().cacheKey();
    widget.grab();
    EXPECT_EQ(widget.property("_panel_background").value<QPixmap>().cacheKey(), first);
    UIScaleManager::instance()->set_percent(150);
    widget.grab();
    EXPECT_EQ(widget.property("_panel_background_key").toString(), "300|40|1|1.5|1");
    EXPECT_NE(widget.property("_panel_background").value<QPixmap>().cacheKey(), first);
    UIScaleManager::instance()->set_percent(100);

    FrostedWidget empty;
    // A widget without an area has nothing to render, so no key may be left behind.
    empty.resize(0, 40);
    empty.grab();
    EXPECT_FALSE(empty.property("_panel_background_key").isValid());
}

TEST(FrostedCard, NoiseIsTheSameEveryRun)
{
    const QImage& noise = panel_noise_texture();
    ASSERT_EQ(noise.size(), QSize(64, 64));
    // The standard fixes the sequence of this generator for a given seed, so the expected values
    // are the same on each platform.
    std::mt19937 generator(7);
    // The top 8 of 32 bits give a value from 0 to 255, used as the alpha of a black pixel; the
    // texture takes them along the row.
    const int first = int(generator() >> 24);
    const int second = int(generator() >> 24);
    EXPECT_EQ(qAlpha(noise.pixel(0, 0)), first);
    EXPECT_EQ(qAlpha(noise.pixel(1, 0)), second);
    EXPECT_EQ(qRed(noise.pixel(0, 0)), 0);
}

class StrokePanels : public ::testing::Test {
  protected:
    // Only asks for the settings store; unlike the fixtures further down, it does not reset the
    // tool options.
    void SetUp() override { test::settings_store(); }
};

// Opacity and colour share one panel but report separately: neither may be announced as a change
// of the other.
TEST_F(StrokePanels, OpacityStepperAndColoursFollowTheirOwnSignalRules)
{
    PaintSettingsPanel panel;
    QSignalSpy colours(&panel, &BaseSettingsPanel::color_changed);
    QSignalSpy opacities(&panel, &BaseSettingsPanel::opacity_changed);
    // 50 percent becomes an opacity of 128, which the panel's colour takes on as its alpha.
    panel.opacity_stepper()->set_value(50);
    EXPECT_EQ(panel.opacity(), 128);
    EXPECT_EQ(panel.color().alpha(), 128);
    EXPECT_EQ(colours.count(), 0);
    panel.color_row()->swatches()[3]->click(); // blue, opaque; the opacity stays
    ASSERT_EQ(colours.count(), 1);
    // The signal carries the plain opaque blue, although the panel is still at 50 percent.
    EXPECT_EQ(colours[0][0].value<QColor>(), QColor(0, 0, 255, 255));
    EXPECT_EQ(panel.opacity_stepper()->value(), 50);
    // Still the one report from the stepper; picking a colour adds none.
    EXPECT_EQ(opacities.count(), 1);
    EXPECT_TRUE(panel.color_row()->swatches()[3]->is_selected());
    EXPECT_FALSE(panel.color_row()->swatches()[0]->is_selected());
    // Not in the row of swatches, so the mark moves from the swatch to the button for custom
    // colours.
    panel.set_color(QColor(1, 2, 3));
    EXPECT_FALSE(panel.color_row()->swatches()[3]->is_selected());
    EXPECT_TRUE(panel.color_button()->custom_selected());
}

// Loading settings goes through these setters, so they bring values into range without sending
// anything.
TEST_F(StrokePanels, SettersClampAndStaySilent)
{
    PaintSettingsPanel paint;
    ShapeSettingsPanel shape;
    QSignalSpy sizes(&paint, &BaseSettingsPanel::size_changed);
    QSignalSpy line_styles(&paint, &PaintSettingsPanel::line_style_changed);
    paint.set_size(150);
    EXPECT_EQ(paint.size(), 99);
    paint.set_size(0);
    EXPECT_EQ(paint.width_stepper()->value(), 1);
    // Shapes stop at 40, while the paint panel goes up to 99.
    shape.set_size(60);
    EXPECT_EQ(shape.size(), 40);
    paint.set_opacity(64);
    EXPECT_EQ(paint.opacity_stepper()->value(), 25);
    paint.set_line_style("dashed");
    // An unknown line style leaves the last valid one in place, unlike an empty highlighter mode,
    // which selects freehand.
    paint.set_line_style("dotted");
    EXPECT_EQ(paint.line_style(), "dashed");
    EXPECT_EQ(line_style_of_combo(paint.line_style_combo()), "dashed");
    paint.set_highlighter_mode("");
    EXPECT_EQ(paint.highlighter_mode(), "freehand");
    EXPECT_TRUE(paint.freehand_button()->isChecked());
    EXPECT_EQ(sizes.count() + line_styles.count(), 0);
    QSignalSpy modes(&paint, &PaintSettingsPanel::highlighter_mode_changed);
    paint.freehand_button()->click(); // already checked: reported again
    EXPECT_EQ(modes.count(), 1);
}

// Editing an item starts by copying its pen into the panel, which must not come back as a change
// to that item.
TEST_F(StrokePanels, ItemsLoadTheirPenAndAHighlighterItsOwnWidth)
{
    QPainterPath path(QPointF(0, 0));
    path.lineTo(50, 50);
    QPen pen(QColor(0, 128, 0, 64), 30);
    pen.setDashPattern({1, 2});
    // The last argument marks the stroke as a highlighter, whose pen is three times as wide as the
    // width the user chose: 30 is shown as 10.
    StrokeItem highlighter(path, pen, true);
    PaintSettingsPanel paint;
    QSignalSpy any(&paint, &BaseSettingsPanel::size_changed);
    paint.load_from_item(&highlighter);
    EXPECT_EQ(paint.width_stepper()->value(), 10);
    EXPECT_EQ(paint.line_style(), "dashed_dense");
    EXPECT_EQ(paint.opacity_stepper()->value(), 25);
    EXPECT_EQ(paint.color().rgb(), QColor(0, 128, 0).rgb());
    EXPECT_EQ(any.count(), 0);
    RectItem box(QRectF(0, 0, 20, 20), QPen(Qt::red, 12));
    // A box marked as highlighter keeps its pen width: 12 stays 12, so the division applies to
    // strokes only.
    box.highlighter = true;
    ShapeSettingsPanel shape;
    shape.load_from_item(&box);
    EXPECT_EQ(shape.width_stepper()->value(), 12);
    // No item is a valid argument, and the call has to return without touching one.
    paint.load_from_item(nullptr);
}

// Entries without data are recognised by their text: "- -" is a known one, and an unknown text is
// returned as it is.
TEST_F(StrokePanels, LineStyleComboFallsBackToItemTexts)
{
    QComboBox combo;
    combo.addItem("- -");
    combo.addItem("wavy");
    EXPECT_EQ(line_style_of_combo(&combo), "dashed_dense");
    combo.setCurrentIndex(1);
    EXPECT_EQ(line_style_of_combo(&combo), "wavy");
}

TEST_F(StrokePanels, ArrowPanelStylesPreviewsAndOpacity)
{
    ArrowSettingsPanel panel;
    PillComboBox* combo = panel.style_combo();
    ASSERT_EQ(combo->count(), 9);
    for (int i = 0; i < combo->count(); ++i) {
        // The entries show only a preview icon, so the tooltip is what tells the user the style in
        // words.
        EXPECT_TRUE(combo->itemText(i).isEmpty());
        EXPECT_FALSE(combo->itemIcon(i).isNull());
        EXPECT_FALSE(combo->itemData(i, Qt::ToolTipRole).toString().isEmpty());
    }
    QSignalSpy styles(&panel, &ArrowSettingsPanel::arrow_style_changed);
    panel.set_arrow_style("Single");
    panel.set_arrow_style("curved");
    panel.set_arrow_style("bar");
    EXPECT_EQ(panel.arrow_style(), "bar");
    EXPECT_EQ(combo->currentData().toString(), "bar");
    EXPECT_EQ(styles.count(), 0);

    QSignalSpy colours(&panel, &ArrowSettingsPanel::color_changed);
    QSignalSpy opacities(&panel, &ArrowSettingsPanel::opacity_changed);
    panel.opacity_stepper()->set_value(20);
    EXPECT_EQ(opacities.count(), 1);
    EXPECT_EQ(panel.color().alpha(), 255); // the arrow keeps its colour's alpha apart
    EXPECT_EQ(colours.count(), 0);
    panel.set_size(0);
    // The panel keeps the 0 it was given, while the stepper, which starts at 1, shows 1.
    EXPECT_EQ(panel.size(), 0);
    EXPECT_EQ(panel.width_stepper()->value(), 1);

    // The previews are the canvas's own arrows: a double arrow differs from a single one.
    const QImage single = render_arrow_preview("single", Qt::black, {80, 22}, 1).toImage();
    const QImage both = render_arrow_preview("double", Qt::black, {80, 22}, 1).toImage();
    EXPECT_NE(single, both);
    // The middle of the 80 by 22 preview lies on the arrow's shaft, so it must be drawn; this
    // rules out two differing but misplaced pictures.
    EXPECT_GT(qAlpha(single.pixel(40, 11)), 0);
}

TEST_F(StrokePanels, NumberPanelStepsStylesAndLabelGroupStaySilentWhereTheyShould)
{
    NumberSettingsPanel panel;
    // Asks whether the row would show if the panel did, since the panel itself is never shown
    // here.
    for (QWidget* widget : panel.label_row_widgets())
        EXPECT_FALSE(widget->isVisibleTo(&panel));
    EXPECT_EQ(panel.size(), 16);
    EXPECT_EQ(panel.width_stepper()->indicator(), "");
    QSignalSpy next(&panel, &NumberSettingsPanel::next_number_changed);
    panel.next_down_button()->click(); // at 1: stays, still reported
    ASSERT_EQ(next.count(), 1);
    EXPECT_EQ(next[0][0].toInt(), 1);
    panel.next_up_button()->click();
    EXPECT_EQ(panel.next_number(), 2);
    // Values below 1 become 1 without a signal, so the count stays at the two button clicks.
    panel.set_next_number(-4);
    EXPECT_EQ(panel.next_number(), 1);
    EXPECT_EQ(next.count(), 2);

    panel.set_style("diamond");
    EXPECT_EQ(panel.style(), "solid");
    QSignalSpy label_signals(&panel, &NumberSettingsPanel::label_size_changed);
    QSignalSpy fonts(&panel, &NumberSettingsPanel::label_font_changed);
    QSignalSpy arrows(&panel, &NumberSettingsPanel::arrow_style_changed);
    // The size argument is an entry number and is held in range: 7 gives entry 4, and -1 further
    // down gives entry 0. A font that is not in the list is shown by its name all the same.
    panel.set_label_settings("Unlisted Sans", 7, true, true, "line");
    EXPECT_EQ(panel.label_size_combo()->currentIndex(), 4);
    EXPECT_EQ(panel.label_font_combo()->currentText(), "Unlisted Sans");
    EXPECT_EQ(panel.arrow_style_combo()->currentData().toString(), "line");
    EXPECT_TRUE(panel.label_outline_button()->isChecked());
    panel.set_label_settings("Unlisted Sans", -1, false, false, "bar_arrow"); // not offered: unchanged
    EXPECT_EQ(panel.label_size_combo()->currentIndex(), 0);
    EXPECT_EQ(panel.arrow_style_combo()->currentData().toString(), "line");
    // One sum for both calls, covering the font, the size and the arrow style.
    EXPECT_EQ(label_signals.count() + fonts.count() + arrows.count(), 0);
    panel.set_label_rows_visible(true);
    for (QWidget* widget : panel.label_row_widgets())
        EXPECT_TRUE(widget->isVisibleTo(&panel));
}

TEST_F(StrokePanels, NumberStylePopupReportsEvenTheCurrentStyleAndCloses)
{
    NumberSettingsPanel panel;
    panel.show();
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(panel.style_preview(), &enter);
    NumberStylePopup* popup = panel.style_popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(popup->style_button("solid")->isChecked());
    QSignalSpy styles(&panel, &NumberSettingsPanel::style_changed);
    // Solid is already the style, yet the click is reported and closes the popup, so choosing the
    // current style also ends the choice.
    popup->style_button("solid")->click();
    EXPECT_EQ(styles.count(), 1);
    EXPECT_FALSE(popup->isVisible());
    // The event lives on the stack and sending does not take it over, so it can be sent a second
    // time to open the popup again.
    QApplication::sendEvent(panel.style_preview(), &enter);
    popup->style_button("hollow_all")->click();
    EXPECT_EQ(panel.style(), "hollow_all");
}

// Each test starts from reset tool options, with the toolbar and its panels reading from the
// test's store.
class TextPanel : public ::testing::Test {
  protected:
    void SetUp() override
    {
        test::reset_tool_settings();
        Toolbar::set_settings_manager(test::settings_store());
    }
    // Looks the text tool's settings up again on each call, so no pointer is kept across changes.
    static ToolSettings* text() { return test::settings_store()->find_tool_settings("text"); }
};

TEST_F(TextPanel, LoadingClampsTheSizeAndReportsOnlyChangedFontControls)
{
    TextSettingsPanel panel;
    test::settings_store()->update_tool_settings("text", {{"font_size", 200}, {"font_bold", true}}, true);
    QSignalSpy fonts(&panel, &TextSettingsPanel::font_changed);
    QSignalSpy effects(&panel, &TextSettingsPanel::background_changed);
    QSignalSpy outlines(&panel, &TextSettingsPanel::outline_changed);
    panel.load_settings();
    // The stored size of 200 is above the largest size, so 144 is used, and the reported font has
    // to carry the same value.
    EXPECT_EQ(panel.font_size_stepper()->value(), 144);
    // Several font controls may change in one load and each may report, so only the last signal is
    // sure to hold the complete font.
    ASSERT_GE(fonts.count(), 1);
    EXPECT_EQ(fonts.last()[0].value<QFont>().pointSize(), 144);
    EXPECT_TRUE(panel.bold_button()->isChecked());
    EXPECT_EQ(effects.count() + outlines.count(), 0);
    const int after_first = int(fonts.count());
    // The controls already hold the stored values, and a control that does not change sends
    // nothing.
    panel.load_settings(); // nothing changes the second time
    EXPECT_EQ(fonts.count(), after_first);

    panel.bold_button()->setChecked(false);
    EXPECT_EQ(panel.font().weight(), QFont::Normal);
    EXPECT_FALSE(panel.font().italic());
}

// The font box names the family drawn here, each once, and the text is drawn in it, while the
// settings keep the program's own name of the family.
TEST_F(TextPanel, TheFontBoxShowsTheInstalledFamilyAndTheSettingsKeepTheirName)
{
    // The name the program uses for its default font and the family that is really installed in
    // its place can differ; the test follows both.
    const QString named = default_font_family();
    const QString installed = platform::installed_font_family(named);
    Toolbar toolbar(nullptr, &screenshot_toolbar_definition());
    toolbar.set_current_tool("text", false);
    TextSettingsPanel* panel = toolbar.panels().text_panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->font_combo()->currentText(), installed);
    QStringList shown;
    for (int i = 0; i < panel->font_combo()->count(); ++i)
        shown << panel->font_combo()->itemText(i);
    // removeDuplicates returns how many entries it took out, so 0 means two names never led to the
    // same shown family.
    EXPECT_EQ(shown.removeDuplicates(), 0) << shown.join(", ").toStdString();
    EXPECT_FALSE(shown.contains("Segoe UI"));
    EXPECT_EQ(panel->font().family(), named);
    // QFontInfo tells which family is really used for drawing, whereas QFont only repeats the name
    // it was given.
    EXPECT_EQ(QFontInfo(panel->font()).family(), installed);

    // Changing the weight stores the font again, which is the moment the shown family could
    // replace the program's own name.
    panel->bold_button()->click();
    EXPECT_EQ(text()->value("font_family").toString(), named);
    EXPECT_EQ(QFontInfo(panel->font()).family(), installed);

    // A stored family that maps onto the shown one is kept as stored; another choice stores the
    // program's name of the family picked.
    test::settings_store()->update_tool_settings("text", {{"font_family", "Arial"}}, true);
    // The store was changed behind the panel's back, so it has to be read again.
    panel->load_settings();
    EXPECT_EQ(panel->font_combo()->currentText(), "Noto Sans");
    panel->bold_button()->click();
    EXPECT_EQ(text()->value("font_family").toString(), "Arial");
    panel->font_combo()->setCurrentText("Noto Sans CJK SC");
    // The choice is translated back before it is stored: the box shows the installed family, the
    // settings get the name the program knows it by.
    EXPECT_EQ(text()->value("font_family").toString(), "Microsoft YaHei UI");
    EXPECT_EQ(QFontInfo(panel->font()).family(), "Noto Sans CJK SC");
}

TEST_F(TextPanel, EffectStatesLoadSilentlyAndSlidersReportTheirRules)
{
    TextSettingsPanel panel;
    QSignalSpy outlines(&panel, &TextSettingsPanel::outline_changed);
    QSignalSpy shadows(&panel, &TextSettingsPanel::shadow_changed);
    panel.set_outline_state(true, Qt::white, 0.05); // no step matches: the last, width kept
    EXPECT_EQ(panel.outline_width_slider()->value(), 3);
    EXPECT_EQ(panel.outline_width_slider()->toolTip(), "Outline: Extra Thick");
    EXPECT_DOUBLE_EQ(panel.outline_width(), 0.05);
    // Step 1 stands for a width of 0.07, the third value of the signal; the odd 0.05 from before
    // is replaced by it.
    panel.outline_width_slider()->setValue(1);
    ASSERT_EQ(outlines.count(), 1);
    EXPECT_DOUBLE_EQ(outlines[0][2].toDouble(), 0.07);
    // A slider set to its current value emits nothing, so the outline is not reported twice.
    panel.outline_width_slider()->setValue(1);
    EXPECT_EQ(outlines.count(), 1);

    panel.set_shadow_state(true, QColor(0, 0, 0, 0x66));
    EXPECT_EQ(shadows.count(), 0);
    // The slider's value is the alpha itself, from 0 to 255, and not a percentage.
    panel.shadow_opacity_slider()->setValue(200);
    ASSERT_EQ(shadows.count(), 1);
    EXPECT_EQ(shadows[0][1].value<QColor>(), QColor(0, 0, 0, 200));
    panel.set_background_state(true, Qt::black, 128);
    EXPECT_EQ(panel.background_opacity_label()->text(), "50%");
    EXPECT_TRUE(panel.background_button()->styleSheet().contains("color: #ffffff"));
    // The button's text is chosen against the background colour alone: yellow is light and gets
    // black text even at an opacity of 0.
    panel.set_background_state(true, QColor("#FFFF00"), 0);
    EXPECT_TRUE(panel.background_button()->styleSheet().contains("rgba(255, 255, 0, 0)"));
    EXPECT_TRUE(panel.background_button()->styleSheet().contains("color: #000000"));
}

// A shadow keeps its alpha inside the colour text, while a background stores colour and opacity
// under two keys.
TEST_F(TextPanel, SavesWriteColoursWithTheirOwnAlphaRules)
{
    TextSettingsPanel::save_shadow(true, QColor(0, 0, 0, 0x66));
    TextSettingsPanel::save_background(true, QColor(10, 20, 30, 40), 40);
    // Alpha comes first in this notation, so 0x66 stands in front of the black.
    EXPECT_EQ(text()->value("shadow_color").toString(), "#66000000");
    // 10, 20 and 30 are 0a, 14 and 1e; the colour's own alpha of 40 is dropped here and stored
    // separately.
    EXPECT_EQ(text()->value("background_color").toString(), "#0a141e");
    EXPECT_EQ(text()->value("background_opacity").toInt(), 40);
}

TEST_F(TextPanel, ItemsLoadWithoutSignalsAndTheToolbarStoresNothingInEditMode)
{
    TextSettingsPanel panel;
    QFont font("Arial", 30);
    font.setItalic(true);
    TextItem item("x", {}, font, QColor(1, 2, 3), false, false);
    item.set_background(true, QColor(9, 9, 9), 0.5);
    QSignalSpy fonts(&panel, &TextSettingsPanel::font_changed);
    // Fills the panel from the item, and font_changed must stay silent, or the item would be told
    // to change while it is only being read.
    panel.load_from_item(&item);
    EXPECT_EQ(fonts.count(), 0);
    EXPECT_EQ(panel.font_size_stepper()->value(), 30);
    EXPECT_TRUE(panel.italic_button()->isChecked());
    EXPECT_EQ(panel.text_color(), QColor(1, 2, 3));

    Toolbar toolbar(nullptr, &screenshot_toolbar_definition());
    toolbar.set_current_tool("text", false);
    TextSettingsPanel* hosted = toolbar.panels().text_panel();
    QSignalSpy text_colours(hosted, &TextSettingsPanel::color_changed);
    // From here on, choices belong to the item being edited: the signals still go out, but the
    // stored options stay as they were.
    toolbar.panels().set_item_edit_mode(true);
    hosted->italic_button()->click();
    hosted->color_row()->swatches()[3]->click();
    EXPECT_EQ(text_colours.count(), 1);
    EXPECT_FALSE(text()->value("font_italic").toBool());
    EXPECT_EQ(text()->value("color").toString().toLower(), "#000000");
    // After leaving the mode, the same kind of click is stored again.
    toolbar.panels().set_item_edit_mode(false);
    hosted->color_row()->swatches()[0]->click();
    EXPECT_EQ(text()->value("color").toString(), "#ff0000");
}

// The store is reset for each test, so a line style found there was written by the test itself.
class LineStyleRouting : public ::testing::Test {
  protected:
    void SetUp() override
    {
        test::reset_tool_settings();
        Toolbar::set_settings_manager(test::settings_store());
    }
};

// A tool that joins a shared panel showing the line style must be known to the panels' routing
// too: otherwise its choice shows on the combo and is never stored, nor read back.
TEST_F(LineStyleRouting, EveryToolShowingALineStyleStoresItsChoiceAndShowsItAgain)
{
    Toolbar toolbar(nullptr, &screenshot_toolbar_definition());
    QStringList shown;
    // Walks the table of buttons instead of a list of names, so a tool added later is covered
    // without changing this test.
    for (const ToolbarButton& button : toolbar_buttons()) {
        if (!button.tool || (button.panel != ToolbarPanel::paint && button.panel != ToolbarPanel::shape))
            continue;
        const QString tool = QString::fromLatin1(button.id);
        SCOPED_TRACE(button.id);
        toolbar.set_current_tool(tool, false);
        ASSERT_NE(toolbar.panels().ensure_settings_panel(tool), nullptr);
        // Several tools share one panel, so the combo is the same object for them and shows the
        // style of the tool selected last.
        QComboBox* combo = button.panel == ToolbarPanel::shape ? toolbar.panels().shape_panel()->line_style_combo()
                                                               : toolbar.panels().paint_panel()->line_style_combo();
        // Some tools hide the line style on the shared panel; those have nothing to store.
        if (combo->isHidden())
            continue;
        shown << tool;
        // Selecting by data, not by position, keeps this independent of the order of the entries.
        combo->setCurrentIndex(combo->findData(QStringLiteral("dashed")));
        EXPECT_EQ(test::settings_store()->find_tool_settings(tool)->value("line_style").toString(), "dashed");

        // Writes a different style than the one on the combo, so the next check can only pass if
        // the panel really reads the store.
        test::settings_store()->update_tool_settings(
            tool, {{QStringLiteral("line_style"), QStringLiteral("dashed_dense")}}, true);
        toolbar.panels().load_panel_settings(tool);
        EXPECT_EQ(line_style_of_combo(combo), "dashed_dense");
    }
    // The walk reached the panels at all: the pen's and the shapes' show the combo.
    EXPECT_TRUE(shown.contains("pen") && shown.contains("rect")) << shown.join(' ').toStdString();
}
