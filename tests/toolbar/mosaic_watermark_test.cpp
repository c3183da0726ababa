// The mosaic panel (strengths, styles, previews), the watermark input dialog, panel and style
// popup, and the toolbar's routing of both tools to the canvas and to the stored options.
#include "../canvas/canvas_test_support.h"

#include "canvas/items/watermark_style.h"
#include "settings/tool_settings_manager.h"
#include "tests/support/wait_until.h"
#include "toolbar/color_row.h"
#include "toolbar/mosaic_settings_panel.h"
#include "toolbar/panel_controls.h"
#include "toolbar/toolbar.h"
#include "toolbar/toolbar_layouts.h"
#include "toolbar/toolbar_watermark.h"
#include "toolbar/watermark_input_dialog.h"
#include "toolbar/watermark_settings_panel.h"
#include "toolbar/watermark_style_popup.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

using namespace velqa;

namespace {

// Drives the mosaic and watermark widgets with clicks, setter calls and sent events, then compares
// their state, their signal counts and the stored settings. Single panels, popups and dialogs are
// built directly, while the ToolbarTools fixture goes through a Toolbar whose changes land in the
// shared settings store. A signal spy is created before the action it judges, so a silent setter
// shows as a count of zero. Code that opens a modal dialog blocks its caller, so a DialogAnswer
// has to exist before that call; its timer then fires inside the dialog's own event loop.
QSet<QRgb> colours_of(const QIcon& icon)
{
    // A transparent background counts as a colour as well, so the size of the set covers the whole
    // icon and not only its drawn part.
    const QImage image = icon.pixmap(QSize(22, 22)).toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return colours;
}

// Hands the next input dialog that opens to answer, from the event loop of its exec.
class DialogAnswer : public QObject {
  public:
    // The polling starts on construction, but a tick only arrives once an event loop runs, which
    // for the caller is the loop of the dialog's exec.
    explicit DialogAnswer(std::function<void(WatermarkInputDialog*)> answer) : answer_(std::move(answer))
    {
        // Passing this as the context ends the connection together with the object, so the
        // captured members cannot be used after it is gone.
        connect(&timer_, &QTimer::timeout, this, [this] {
            // The list also holds hidden windows, so a dialog that was closed earlier is skipped
            // by the visibility test below.
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<WatermarkInputDialog*>(widget);
                if (dialog == nullptr || !dialog->isVisible())
                    continue;
                // Stopped before the answer runs: an answer that spins the event loop would
                // otherwise be called again for the same dialog. It also makes each object good
                // for one dialog only.
                timer_.stop();
                ++opened;
                answer_(dialog);
                return;
            }
        });
        timer_.start(10);
    }
    // Stays 0 when no dialog appeared and reaches at most 1, because the timer is never restarted.
    int opened = 0;

  private:
    std::function<void(WatermarkInputDialog*)> answer_;
    QTimer timer_;
};

// Reads the raw value from the store that holds this path, so a test sees what was written and not
// what a dialog would make of it.
QString stored_time_format()
{
    const QString path = QStringLiteral("app/screenshot_watermark_time_format");
    return test::settings_store()->store_for_path(path)->value(path).toString();
}

} // namespace

// The setter takes a QVariant, so text that is no number has to be handled too. Each accepted
// value ends on one of the four strengths 4, 10, 16 and 32.
TEST(MosaicPanel, BlockSizesSnapToTheNearestStrengthSilently)
{
    MosaicSettingsPanel panel;
    QSignalSpy block(&panel, &MosaicSettingsPanel::block_size_changed);
    QSignalSpy style(&panel, &MosaicSettingsPanel::style_changed);
    QSignalSpy mode(&panel, &MosaicSettingsPanel::draw_mode_changed);
    // Ties go up: 7 lies 3 away from both 4 and 10 and becomes 10, and 13 lies between 10 and 16
    // and becomes 16. Text that is no number gives 10, and values outside the range take the
    // nearest end, 3 giving 4 and 100 giving 32.
    const std::pair<QVariant, int> cases[] = {{7, 10}, {13, 16}, {QStringLiteral("abc"), 10}, {3, 4}, {100, 32}};
    for (const auto& [value, snapped] : cases) {
        panel.set_block_size(value);
        EXPECT_EQ(panel.block_size(), snapped) << value.toString().toStdString();
        // Checks all four buttons each time, so a button left checked from the previous case is
        // noticed.
        for (int size : {4, 10, 16, 32})
            EXPECT_EQ(panel.strength_button(size)->isChecked(), size == snapped) << size;
    }
    // The getter returns "pixelate" for this name, which is also the name its button is looked up
    // by.
    panel.set_style("mosaic");
    EXPECT_EQ(panel.style(), "pixelate");
    EXPECT_TRUE(panel.style_button("pixelate")->isChecked());
    // An unknown mode selects freehand, so one of the two mode buttons still matches the value.
    panel.set_draw_mode("polygon");
    EXPECT_EQ(panel.draw_mode(), "freehand");
    EXPECT_TRUE(panel.freehand_button()->isChecked());
    panel.set_size(150);
    EXPECT_EQ(panel.size_stepper()->value(), 99);
    // One sum for all setters above: a setter that emitted would make the toolbar store a value
    // that was only being loaded.
    EXPECT_EQ(block.count() + style.count() + mode.count(), 0);
}

// The icons are judged by their number of distinct colours: flat cells give few, a smooth effect
// gives many.
TEST(MosaicPanel, PreviewsShowTheEffectAndSmartEraseDisablesStrengths)
{
    MosaicSettingsPanel panel;
    // A preview of n by n flat cells can hold at most n * n colours; smoothing between the cells
    // would exceed that.
    for (int size : {4, 10, 16, 32})
        EXPECT_LE(colours_of(panel.strength_button(size)->icon()).size(),
                  mosaic_preview_grid(size) * mosaic_preview_grid(size))
            << size;
    EXPECT_GE(colours_of(panel.strength_button(32)->icon()).size(), 3); // light, dark and mixed cells
    panel.set_style("blur");
    EXPECT_GT(colours_of(panel.strength_button(32)->icon()).size(), 20); // a gradient, not cells
    panel.set_style("smart_erase");
    for (int size : {4, 10, 16, 32})
        EXPECT_FALSE(panel.strength_button(size)->isEnabled());
    // Leaving the style has to enable the buttons again, or the strengths would stay out of reach.
    panel.set_style("pixelate");
    EXPECT_TRUE(panel.strength_button(4)->isEnabled());
}

// The three groups differ on purpose: a mode button reports each click, while a style or strength
// button reports only a change.
TEST(MosaicPanel, ClicksReportChangesButARepeatedStyleOrStrengthIsSilent)
{
    MosaicSettingsPanel panel;
    QSignalSpy mode(&panel, &MosaicSettingsPanel::draw_mode_changed);
    QSignalSpy style(&panel, &MosaicSettingsPanel::style_changed);
    QSignalSpy block(&panel, &MosaicSettingsPanel::block_size_changed);
    panel.freehand_button()->click(); // already checked: reported again
    panel.rect_button()->click();
    // Entry 0 is the repeated freehand click, so the change to "rect" is entry 1.
    ASSERT_EQ(mode.count(), 2);
    EXPECT_EQ(mode.at(1).at(0).toString(), "rect");
    // A new panel already has this style, and likewise strength 10 further down, so neither click
    // changes anything.
    panel.style_button("pixelate")->click();
    EXPECT_EQ(style.count(), 0);
    panel.style_button("blur")->click();
    ASSERT_EQ(style.count(), 1);
    EXPECT_EQ(style.at(0).at(0).toString(), "blur");
    panel.strength_button(10)->click();
    EXPECT_EQ(block.count(), 0);
    panel.strength_button(32)->click();
    ASSERT_EQ(block.count(), 1);
    EXPECT_EQ(block.at(0).at(0).toInt(), 32);
}

// A diamond layout keeps its angle under a key of its own, so turning it leaves the angle of the
// other layouts alone.
TEST(WatermarkPopup, AngleGoesToTheLayoutsOwnKeyAndLoadingIsSilent)
{
    QWidget panel;
    WatermarkStylePopup popup(&panel);
    QSignalSpy changed(&popup, &WatermarkStylePopup::changed);
    WatermarkStyle style;
    // 0.125 is 12.5 percent, which the whole-number slider and its label show as 12.
    style.opacity = 0.125;
    // Above the slider's range: 200 is shown as 96, in the slider as well as in the label.
    style.font_size = 200;
    style.line_style = "dotted";
    style.layout = "diamond";
    popup.load_style(style);
    popup.show(); // its own slider rules hold: they are 20 px high
    EXPECT_GE(popup.slider("opacity")->height(), 20);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(popup.slider("opacity")->value(), 12);
    EXPECT_EQ(popup.value_label("opacity")->text(), "12%");
    EXPECT_EQ(popup.slider("font_size")->value(), 96);
    EXPECT_EQ(popup.value_label("font_size")->text(), "96");
    // "dotted" is not one of the offered line styles, so no button may claim to be the current
    // one.
    for (const QString& id : watermark_line_styles())
        EXPECT_FALSE(popup.grid_line_button(id)->isChecked()) << id.toStdString();

    // For one layout: the key an angle change is reported under, and whether the angle and the
    // grid line controls can be used.
    struct Case {
        const char* layout;
        const char* key;
        bool angle_enabled;
        bool grid_enabled;
    };
    for (const Case& c : {Case{"diamond", "diamond_angle", true, true}, Case{"tile", "angle", true, false},
                          Case{"top_left", "angle", false, false}}) {
        style.layout = c.layout;
        // Reloading also moves the slider off the 45 left by the previous case; setting a slider
        // to the value it already has emits nothing, and the count below would be 0.
        popup.load_style(style);
        EXPECT_EQ(popup.slider("angle")->isEnabled(), c.angle_enabled) << c.layout;
        EXPECT_EQ(popup.name_label("angle")->isEnabled(), c.angle_enabled) << c.layout;
        EXPECT_EQ(popup.grid_line_button("solid")->isEnabled(), c.grid_enabled) << c.layout;
        changed.clear();
        // A value set from code reaches a disabled slider too, so the "top_left" case still
        // reports under "angle".
        popup.slider("angle")->setValue(45);
        ASSERT_EQ(changed.count(), 1) << c.layout;
        EXPECT_EQ(changed.at(0).at(0).toString(), c.key);
        EXPECT_EQ(changed.at(0).at(1).toInt(), 45);
        EXPECT_EQ(popup.value_label("angle")->text(), "45°");
    }
    changed.clear();
    popup.slider("opacity")->setValue(50);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(1).typeId(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(changed.at(0).at(1).toDouble(), 0.5);
}

TEST(WatermarkPopup, SwatchesAndGridButtonsReportTheirValue)
{
    QWidget panel;
    WatermarkStylePopup popup(&panel);
    WatermarkStyle style;
    // Grid lines are enabled for the diamond layout, and click() on a disabled button would do
    // nothing.
    style.layout = "diamond";
    popup.load_style(style);
    QSignalSpy changed(&popup, &WatermarkStylePopup::changed);
    popup.grid_line_button("dash")->click();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), "line_style");
    EXPECT_EQ(changed.at(0).at(1).toString(), "dash");
    changed.clear();
    popup.color_row()->swatches().first()->click(); // red
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), "color");
    EXPECT_EQ(changed.at(0).at(1).toString(), "#ff0000");
}

// Settings may name a layout or a font that is not offered. The combos then show their first
// entry, and no signal is sent that would overwrite the stored value.
TEST(WatermarkPanel, UnknownStoredValuesSelectTheFirstEntriesSilently)
{
    WatermarkSettingsPanel panel;
    QSignalSpy changed(&panel, &WatermarkSettingsPanel::style_changed);
    WatermarkStyle style;
    style.layout = "spiral";
    style.font_family = "No Such Font";
    panel.set_style(style);
    EXPECT_EQ(panel.position_combo()->currentIndex(), 0);
    EXPECT_EQ(panel.position_combo()->currentText(), "Tiled");
    EXPECT_EQ(panel.font_combo()->currentIndex(), 0);
    EXPECT_EQ(panel.font_combo()->currentText(), "Default Font");
    style.layout = "bottom_right";
    panel.set_style(style);
    EXPECT_EQ(panel.position_combo()->currentText(), "Bottom Right");
    EXPECT_EQ(changed.count(), 0);
    panel.show(); // the widest position fits once the style sheet took hold
    const QFontMetrics metrics(panel.position_combo()->font());
    // Leaves 50 pixels beside the text for the combo's own padding and arrow.
    EXPECT_GE(panel.position_combo()->width(), 50 + metrics.horizontalAdvance("Bottom Center"));

    // An entry without data stands for a broken choice: it is reported, and kept in the style, as
    // "tile" rather than as an empty layout. Adding it does not move the current index, so one
    // signal is expected.
    panel.position_combo()->addItem("no data");
    panel.position_combo()->setCurrentIndex(panel.position_combo()->count() - 1);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), "layout");
    EXPECT_EQ(changed.at(0).at(1).toString(), "tile");
    EXPECT_EQ(panel.watermark_style().layout, "tile");
}

// The same point of the field is clicked with and without a text, which shows that its meaning
// depends on the text and not on the place.
TEST(WatermarkPanel, TheClearButtonOnlyExistsForAText)
{
    WatermarkSettingsPanel panel;
    panel.show();
    WatermarkTextField* field = panel.text_field();
    QSignalSpy clicked(&panel, &WatermarkSettingsPanel::text_edit_requested);
    QSignalSpy cleared(&panel, &WatermarkSettingsPanel::text_cleared);
    // Taken while the field is empty: the rectangle is available even then, but a click in it
    // counts as a click on the field.
    const QPoint on_clear = field->clear_button_rect().center().toPoint();
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, on_clear);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(cleared.count(), 0);
    EXPECT_EQ(field->toolTip(), "Input watermark");

    // The fixed date makes the expansion predictable: $yyyy$ becomes 2026, and the line break is
    // kept.
    panel.set_text("Day $yyyy$\nline two", QDateTime(QDate(2026, 5, 1), QTime(8, 0)));
    EXPECT_EQ(field->display_text(), "Day 2026\nline two");
    EXPECT_EQ(field->toolTip(), "Day 2026\nline two");
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, on_clear);
    EXPECT_EQ(cleared.count(), 1);
    // Near the left end, away from the clear button, a click asks for editing even though the
    // field has a text.
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(20, field->height() / 2));
    EXPECT_EQ(clicked.count(), 2);
}

// The popup is created by the first hover, so its pointer stays null until then.
TEST(WatermarkPanel, TheStylePopupOpensOnHoverNotOnClick)
{
    WatermarkSettingsPanel panel;
    panel.show();
    panel.style_button()->click();
    EXPECT_EQ(panel.style_popup(), nullptr);
    QEvent enter(QEvent::Enter);
    // Sent directly to the button, so the result does not depend on where the real pointer is.
    QApplication::sendEvent(panel.style_button(), &enter);
    ASSERT_NE(panel.style_popup(), nullptr);
    EXPECT_TRUE(panel.style_popup()->isVisible());
    QSignalSpy changed(&panel, &WatermarkSettingsPanel::style_changed);
    // A change in the popup has to pass through the panel: the panel emits its own signal and its
    // style holds the new value.
    panel.style_popup()->slider("spacing")->setValue(70);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(panel.watermark_style().spacing, 70);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(panel.style_button(), &leave);
    // Hiding is awaited, not checked at once, because the popup may stay for a moment after the
    // pointer left.
    EXPECT_TRUE(test::wait_until([&] { return !panel.style_popup()->isVisible(); }));
}

TEST(WatermarkDialog, PreviewKeepsPercentSignsAndHidesWhenEmpty)
{
    // A format that is not listed falls back to the ISO one, and the button's caption follows.
    WatermarkInputDialog dialog("", "not a listed format");
    EXPECT_EQ(dialog.time_format(), "yyyy-MM-dd HH:mm:ss");
    EXPECT_EQ(dialog.time_button()->text(), "ISO 24h");
    // isHidden works on a dialog that was never shown, where isVisible would be false for every
    // child.
    EXPECT_TRUE(dialog.preview_label()->isHidden());
    // A text with %1 is what a second QString::arg call would fill in, so it proves the text is
    // not treated as a pattern.
    dialog.text_edit()->setPlainText("50% of %1");
    EXPECT_FALSE(dialog.preview_label()->isHidden());
    EXPECT_EQ(dialog.preview_label()->text(), "Preview: 50% of %1");
    // A doubled dollar sign is the way to write a single one, since one dollar sign starts a
    // placeholder.
    dialog.text_edit()->setPlainText("$$");
    EXPECT_EQ(dialog.preview_label()->text(), "Preview: $");
    dialog.text_edit()->setPlainText("");
    EXPECT_TRUE(dialog.preview_label()->isHidden());
}

TEST(WatermarkDialog, TheMenuListsEveryFormatAndAChoiceInsertsItsPlaceholder)
{
    WatermarkInputDialog dialog("Shot ", "HH:mm:ss");
    EXPECT_EQ(dialog.time_button()->text(), "Time");
    dialog.rebuild_time_menu();
    const QList<QAction*> actions = dialog.time_menu()->actions();
    ASSERT_EQ(actions.size(), int(watermark_time_formats().size()));
    // Entry 6 is the format handed to the constructor, and the only one this test expects to find
    // checked.
    EXPECT_TRUE(actions.at(6)->isChecked());
    // The tab separates the name from the column on the right, which Qt menus align on their own.
    EXPECT_TRUE(actions.at(0)->text().startsWith("ISO 24h\t"));
    actions.at(10)->trigger();
    EXPECT_EQ(dialog.time_format(), "yyyyMMddHHmmss");
    EXPECT_EQ(dialog.time_button()->text(), "Compact");
    EXPECT_EQ(dialog.text_edit()->toPlainText(), "Shot $yyyyMMddHHmmss$");
    // Clicking the button inserts the current format again without the menu; both placeholders
    // stand side by side because the cursor stays behind the first.
    dialog.time_button()->click();
    EXPECT_EQ(dialog.text_edit()->toPlainText(), "Shot $yyyyMMddHHmmss$$yyyyMMddHHmmss$");
}

TEST(WatermarkDialog, ReturnBreaksTheLineAndCtrlReturnApplies)
{
    WatermarkInputDialog dialog("a", "");
    dialog.show();
    dialog.activateWindow();
    // Activation is granted by the window system some time later, and the test needs an active
    // window before it types.
    ASSERT_TRUE(test::wait_until([&] { return dialog.isActiveWindow(); }));
    QTest::keyClick(dialog.text_edit(), Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.text_edit()->toPlainText(), "a\n");
    QTest::keyClick(dialog.text_edit(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(WatermarkDialog, OpensBelowTheAnchorOrAboveNearTheBottomAndStaysOnScreen)
{
    const QRect area(0, 0, 1920, 1040);
    const QSize frame(420, 200);
    struct Case {
        QRect anchor;
        QPoint at;
    };
    // The dialog sits 6 pixels off its anchor: 100 + 26 + 6 = 132. From 900 it would end at 932 +
    // 200 = 1132, past 1040, so it goes to 900 - 200 - 6 = 694. On the right, x is the area's last
    // column less the width, 1919 - 420 = 1499.
    const Case cases[] = {
        {QRect(100, 100, 168, 26), QPoint(100, 132)},   // below
        {QRect(100, 900, 168, 26), QPoint(100, 694)},   // no room below: above
        {QRect(1800, 100, 168, 26), QPoint(1499, 132)}, // pulled in from the right edge
        {QRect(-50, 10, 168, 26), QPoint(0, 42)},       // and from the left
    };
    for (const Case& c : cases)
        EXPECT_EQ(watermark_dialog_position(c.anchor, frame, area), c.at) << c.anchor.x() << "," << c.anchor.y();
}

TEST(WatermarkDialog, AskingStoresTheTimeFormatEvenWhenCancelled)
{
    test::settings_store()->set_screenshot_watermark_text("Kept");
    const QString path = QStringLiteral("app/screenshot_watermark_time_format");
    // An unlisted format, so the stored value must change even though the dialog is rejected: the
    // dialog's fallback is written back.
    test::settings_store()->store_for_path(path)->setValue(path, "not in the table");
    QWidget anchor;
    anchor.show();
    DialogAnswer cancel([](WatermarkInputDialog* dialog) {
        EXPECT_EQ(dialog->text_edit()->toPlainText(), "Kept");
        dialog->reject();
    });
    EXPECT_EQ(ask_watermark_text(&anchor, test::settings_store()), std::nullopt);
    EXPECT_EQ(cancel.opened, 1);
    EXPECT_EQ(stored_time_format(), "yyyy-MM-dd HH:mm:ss");

    // A new object is needed, as the first one stopped its timer after the first dialog.
    DialogAnswer apply([](WatermarkInputDialog* dialog) {
        dialog->choose_time_format("HH:mm:ss");
        dialog->accept();
    });
    // The rejected dialog left the stored text alone, so the placeholder is appended to "Kept".
    EXPECT_EQ(ask_watermark_text(&anchor, test::settings_store()), std::optional<QString>("Kept$HH:mm:ss$"));
    EXPECT_EQ(stored_time_format(), "HH:mm:ss");
    // Closing the window counts as cancelling, not as applying.
    DialogAnswer closed([](WatermarkInputDialog* dialog) { dialog->close(); });
    EXPECT_EQ(ask_watermark_text(&anchor, test::settings_store()), std::nullopt);
}

// Starts each test with reset tool options, an empty watermark text and a new toolbar.
class ToolbarTools : public ::testing::Test {
  protected:
    void SetUp() override
    {
        test::reset_tool_settings();
        test::settings_store()->set_screenshot_watermark_text("");
        // Set before the toolbar is built, so that it has the test's store from the start.
        Toolbar::set_settings_manager(test::settings_store());
        toolbar = std::make_unique<Toolbar>(nullptr, &screenshot_toolbar_definition());
    }

    QVariant stored(const char* tool, const char* key)
    {
        return test::settings_store()->find_tool_settings(tool)->value(key);
    }

    // The id must belong to a QPushButton of this toolbar; the cast result is used unchecked.
    void click(const char* id) { qobject_cast<QPushButton*>(toolbar->button(id))->click(); }

    std::unique_ptr<Toolbar> toolbar;
};

TEST_F(ToolbarTools, MosaicPanelStoresItsOptionsOutsideItemEditMode)
{
    // Written before the click, because the panel is filled from the store when its tool is
    // selected.
    test::settings_store()->update_tool_settings("mosaic", {{"style", "blur"}, {"block_size", 16}}, true);
    click("mosaic");
    MosaicSettingsPanel* panel = toolbar->panels().mosaic_panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->style(), "blur");
    EXPECT_TRUE(panel->strength_button(16)->isChecked());

    QSignalSpy block(panel, &MosaicSettingsPanel::block_size_changed);
    QSignalSpy style(panel, &MosaicSettingsPanel::style_changed);
    QSignalSpy width(panel, &MosaicSettingsPanel::size_changed);
    panel->strength_button(4)->click();
    panel->style_button("smart_erase")->click();
    panel->rect_button()->click();
    panel->size_stepper()->up_button()->click();
    EXPECT_EQ(block.count(), 1);
    EXPECT_EQ(style.count(), 1);
    EXPECT_EQ(width.count(), 1);
    EXPECT_EQ(stored("mosaic", "block_size").toInt(), 4);
    EXPECT_EQ(stored("mosaic", "style").toString(), "smart_erase");
    EXPECT_EQ(stored("mosaic", "draw_mode").toString(), "rect");

    // In this mode the panel edits an item on the canvas, so a choice must not become the default
    // of later items.
    toolbar->panels().set_item_edit_mode(true);
    panel->style_button("pixelate")->click();
    panel->freehand_button()->click();
    EXPECT_EQ(style.count(), 2); // the edited item still hears it
    EXPECT_EQ(stored("mosaic", "style").toString(), "smart_erase");
    EXPECT_EQ(stored("mosaic", "draw_mode").toString(), "rect");

    toolbar->panels().set_panels_stroke_width(44);
    EXPECT_EQ(panel->size(), 44);
}

TEST_F(ToolbarTools, WatermarkButtonSelectsAsksForTextAndDeselects)
{
    QSignalSpy requested(&toolbar->watermark(), &ToolbarWatermark::watermark_requested);
    QSignalSpy text(&toolbar->watermark(), &ToolbarWatermark::watermark_text_changed);
    {
        DialogAnswer answer([](WatermarkInputDialog* dialog) {
            dialog->text_edit()->setPlainText("Mine");
            dialog->accept();
        });
        // Opens the dialog because the fixture emptied the stored text; the click returns only
        // after the answer.
        click("watermark");
        EXPECT_EQ(answer.opened, 1);
    }
    EXPECT_EQ(toolbar->current_tool(), "watermark");
    EXPECT_EQ(requested.count(), 1);
    ASSERT_EQ(text.count(), 1);
    EXPECT_EQ(text.at(0).at(0).toString(), "Mine");
    WatermarkSettingsPanel* panel = toolbar->watermark().existing_watermark_panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->text_field()->text(), "Mine");

    QSignalSpy style(&toolbar->watermark(), &ToolbarWatermark::watermark_style_changed);
    // Entry 2 is "center", and the signal carries the value as its second argument.
    panel->position_combo()->setCurrentIndex(2);
    ASSERT_EQ(style.count(), 1);
    EXPECT_EQ(style.at(0).at(1).toString(), "center");

    click("watermark"); // a second click deselects without asking
    EXPECT_EQ(toolbar->current_tool(), "");
    EXPECT_FALSE(panel->isVisible());

    // Deselecting only hides the panel. Its text is still there and can be cleared, which is
    // reported as an empty text.
    QTest::mouseClick(panel->text_field(), Qt::LeftButton, Qt::NoModifier,
                      panel->text_field()->clear_button_rect().center().toPoint());
    ASSERT_EQ(text.count(), 2);
    EXPECT_EQ(text.at(1).at(0).toString(), "");
    EXPECT_EQ(panel->text_field()->text(), "");
}

TEST_F(ToolbarTools, ACancelledDialogChangesNothingAndTheStoredTextIsShown)
{
    // The field shows one dollar sign, while the text it keeps for editing stays "Stored $$".
    test::settings_store()->set_screenshot_watermark_text("Stored $$");
    toolbar->set_current_tool("watermark", false);
    WatermarkSettingsPanel* panel = toolbar->watermark().existing_watermark_panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->text_field()->display_text(), "Stored $");
    QSignalSpy text(&toolbar->watermark(), &ToolbarWatermark::watermark_text_changed);
    DialogAnswer cancel([](WatermarkInputDialog* dialog) {
        // The text is changed before the rejection, so a dialog that passed on its contents while
        // being edited would be noticed.
        dialog->text_edit()->setPlainText("Thrown away");
        dialog->reject();
    });
    toolbar->watermark().edit_watermark_text();
    EXPECT_EQ(cancel.opened, 1);
    EXPECT_EQ(text.count(), 0);
    EXPECT_EQ(panel->text_field()->text(), "Stored $$");
}
