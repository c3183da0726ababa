// Stored toolbar layouts (reading, cleaning, saving) and the toolbar's own behaviour without a
// desktop: buttons, tools, the "more" popup and the routing of panel changes into the tools'
// stored options.
#include "../canvas/canvas_test_support.h"

#include "settings/tool_settings_manager.h"
#include "toolbar/arrow_settings_panel.h"
#include "toolbar/line_style_panels.h"
#include "toolbar/mosaic_settings_panel.h"
#include "toolbar/number_settings_panel.h"
#include "toolbar/panel_controls.h"
#include "toolbar/text_settings_panel.h"
#include "toolbar/toolbar.h"
#include "toolbar/toolbar_buttons.h"
#include "toolbar/toolbar_handles.h"
#include "toolbar/toolbar_layout_dialog.h"
#include "toolbar/toolbar_layouts.h"
#include "toolbar/toolbar_more.h"
#include "toolbar/translation_strip.h"
#include "ui/i18n.h"
#include "ui/kit/buttons.h"

#include <QAccessible>
#include <QApplication>
#include <QJsonDocument>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace velqa;

namespace {

// Stored order and duplicates are kept, so callers can check positions as well as counts. An empty
// mode takes every entry; with a mode such as "more", an entry counts when its second element
// equals it exactly.
QStringList ids_of(const QJsonArray& layout, const QString& mode = {})
{
    QStringList ids;
    for (const QJsonValue& entry : layout) {
        if (mode.isEmpty() || entry.toArray().at(1).toString() == mode)
            ids << entry.toArray().at(0).toString();
    }
    return ids;
}

// Stops at the first entry with this id and gives an empty string when there is none. An id lost
// in cleaning therefore fails a comparison with "show", "hide" or "more" and does not pass
// unnoticed.
QString mode_of(const QJsonArray& layout, const QString& id)
{
    for (const QJsonValue& entry : layout) {
        if (entry.toArray().at(0).toString() == id)
            return entry.toArray().at(1).toString();
    }
    return {};
}

// Runs the real reader on literal text without touching the settings store. Tests of another bar
// must pass its definition, because ids, defaults and fixed buttons all come from it.
QJsonArray parse(const char* text, const ToolbarLayoutDefinition& d = screenshot_toolbar_definition())
{
    return parse_toolbar_layout(QByteArray(text), d);
}

// Writes the raw text under the screenshot bar's key without going through save_toolbar_layout, so
// nothing corrects it on the way in. Passing {} puts the setting back to empty, from which the bar
// takes its defaults.
void store_layout(const QString& text)
{
    test::settings_store()->set_value(screenshot_toolbar_definition().settings_key, text);
}

} // namespace

TEST(StoredLayout, EveryDefinitionsIdAppearsOnceWhateverIsStored)
{
    // The inputs go from no text and broken JSON, through valid JSON of the wrong shape, to real
    // lists holding a duplicate, an unknown id, a hidden fixed button and mixed element kinds.
    const char* const stored[] = {"",
                                  "not json",
                                  "{}",
                                  "[1, 2]",
                                  R"([["pen", "show"], ["pen", "hide"], ["x", "show"]])",
                                  R"([["confirm", "hide"]])",
                                  R"([{"pen": 1, "more": 2}, "ab", ["undo"]])"};
    for (const ToolbarLayoutDefinition* d :
         {&screenshot_toolbar_definition(), &pin_toolbar_definition(), &annotation_toolbar_definition()}) {
        for (const char* text : stored) {
            QStringList ids = ids_of(parse(text, *d));
            // The size is compared before the contents, so a duplicate or a missing id shows up as
            // a plain count in the failure output.
            EXPECT_EQ(ids.size(), d->ids.size()) << text;
            // Both lists are sorted because this test is about which ids survive; their order is
            // the subject of the tests below.
            ids.sort();
            QStringList expected = d->ids;
            expected.sort();
            EXPECT_EQ(ids, expected) << text;
        }
    }
}

TEST(StoredLayout, FixedButtonStaysShownAndMissingIdsFollowTheirDefaultPredecessor)
{
    // One entry is stored, so all the other ids have to be filled in, and the stored "hide" meets
    // a button that cannot be hidden.
    const QJsonArray layout = parse(R"([["confirm", "hide"]])");
    EXPECT_EQ(mode_of(layout, "confirm"), "show");
    const QStringList ids = ids_of(layout);
    EXPECT_EQ(ids.first(), "long_screenshot");
    EXPECT_EQ(ids, screenshot_toolbar_ids()); // each inserted after its predecessor: default order
    EXPECT_LT(ids.indexOf("cancel"), ids.indexOf("confirm"));
    EXPECT_LT(ids.indexOf("pin"), ids.indexOf("confirm"));
}

TEST(StoredLayout, ModesAreCorrectedAndDuplicatesAndBadShapesDropped)
{
    struct Case {
        const char* text;
        const char* id;
        const char* mode;
    };
    const Case cases[] = {
        {R"([["pen", "show"], ["pen", "hide"]])", "pen", "show"},       // the first entry wins
        {R"([["pen", "SHOW"]])", "pen", "show"},                        // case-sensitive; pen defaults to show
        {R"([["upload", "x"]])", "upload", "more"},                     // upload defaults to more
        {R"([["upload", 3]])", "upload", "more"},                       // a mode that is no text
        {R"([{"pen": "a", "more": "b"}])", "pen", "more"},              // object members in text order
        {R"([{"more": 1, "pen": 2}, ["pen", "hide"]])", "pen", "hide"}, // "more" is no id: dropped
        {R"([["spotlight", "hide"], "ab"])", "spotlight", "hide"},      // a two-character string is two ids
    };
    // mode_of stops at the first match, so the "pen" duplicate case proves which entry wins; that
    // the second one is gone is proved by the id counts in the first test.
    for (const Case& c : cases)
        EXPECT_EQ(mode_of(parse(c.text), c.id), c.mode) << c.text;
    // Missing ids go in after their default predecessor: the ids before "pen" lead, so the last
    // of them stands before the stored "redo", and the id after "redo" follows it.
    const QStringList& order = screenshot_toolbar_ids();
    // Two entries are stored in an order of their own: "redo" in front of "pen". The rest is
    // filled in around them, which shows that insertion follows the predecessor's actual place and
    // not its default index.
    const QStringList reordered = ids_of(parse(R"([["redo", "show"], ["pen", "hide"]])"));
    // at() needs a valid index, so "pen" must not be the first default id and "redo" must not be
    // the last one; the next check relies on the second half of this.
    EXPECT_EQ(reordered.indexOf("redo"), reordered.indexOf(order.at(order.indexOf("pen") - 1)) + 1);
    EXPECT_EQ(reordered.indexOf(order.at(order.indexOf("redo") + 1)), reordered.indexOf("redo") + 1);
    // "highlighter" lands behind "pen" even though "pen" now stands after "redo": the stored order
    // of the two moves the filled-in neighbour along.
    EXPECT_EQ(reordered.indexOf("highlighter"), reordered.indexOf("pen") + 1);
}

TEST(StoredLayout, EachBarKeepsItsOwnDefaultsAndFixedButtons)
{
    struct Case {
        // A reference, so each row names the bar's shared definition without copying it.
        const ToolbarLayoutDefinition& bar;
        const char* text;
        const char* id;
        const char* mode;
    };
    const Case cases[] = {
        {screenshot_toolbar_definition(), R"([["scan_code", ""]])", "scan_code", "more"},
        {screenshot_toolbar_definition(), R"([["pen", "sideways"]])", "pen", "show"},
        {pin_toolbar_definition(), "[]", "screenshot_translate", "more"},
        {pin_toolbar_definition(), R"([["save", "more"]])", "save", "more"},
        {annotation_toolbar_definition(), R"([["annotation_exit", "more"]])", "annotation_exit", "show"},
    };
    // An empty or unknown mode falls back to the default of that bar, while a valid one is kept:
    // "save" may go to "more" on the pin bar. "annotation_exit" is fixed on its bar, so its stored
    // "more" turns into "show".
    for (const Case& c : cases)
        EXPECT_EQ(mode_of(parse(c.text, c.bar), c.id), c.mode) << c.text;
    // The same reader gives another default popup for another bar: here "screenshot_translate" is
    // in it, where the screenshot bar has "scan_code". The ids come in the bar's order.
    EXPECT_EQ(ids_of(parse("", pin_toolbar_definition()), kLayoutMore),
              (QStringList{"quick_save", "upload", "screenshot_translate", "spotlight", "watermark"}));
}

TEST(StoredLayout, SplittingKeepsNestingStringsAndEscapes)
{
    // Only the commas between top-level elements may split. The text has commas inside a string,
    // inside a nested array and inside an object, and one behind an escaped quote, where the
    // string has not ended yet.
    const QList<QByteArray> parts = split_json_array_text(R"( [ ["a,b", "c"], {"k": [1, 2]}, "q\"," ] )");
    ASSERT_EQ(parts.size(), 3);
    // Trimmed before comparing, so the test does not fix whether a part keeps the blanks around
    // it.
    EXPECT_EQ(parts[0].trimmed(), R"(["a,b", "c"])");
    EXPECT_EQ(parts[1].trimmed(), R"({"k": [1, 2]})");
    EXPECT_EQ(parts[2].trimmed(), R"("q\",")");
    // An array that is never closed gives no parts at all, not the parts read so far.
    EXPECT_TRUE(split_json_array_text("[").isEmpty());
    // Leading blanks are skipped and the escape is resolved: the stored p\"en comes back as p"en.
    // A key whose closing quote is missing gives an empty string.
    EXPECT_EQ(json_member_key(R"( "p\"en" : 1)"), "p\"en");
    EXPECT_EQ(json_member_key("\"open"), "");
}

TEST(StoredLayout, SavingWritesCommaSpaceEverywhereAndRoundTrips)
{
    test::settings_store();
    const ToolbarLayoutDefinition& d = screenshot_toolbar_definition();
    QJsonArray layout = default_toolbar_layout(d);
    // Index 1 is the place of "save" in the default order, so this changes one mode and leaves the
    // order as it was.
    layout[1] = QJsonArray{"save", "hide"};
    save_toolbar_layout(test::settings_store(), layout, d);
    const QString stored = test::settings_store()->value(d.settings_key).toString();
    EXPECT_TRUE(stored.startsWith(R"([["long_screenshot", "show"], ["save", "hide"], ["quick_save", "more"])"))
        << stored.toStdString();
    // Looks for a comma directly followed by something other than white space. This can be asked
    // of the whole text because the ids and modes contain no commas themselves.
    EXPECT_FALSE(stored.contains(QRegularExpression(",\\S")));
    // Reading back must give an equal array, which also shows that cleaning leaves a complete and
    // valid layout unchanged.
    EXPECT_EQ(load_toolbar_layout(test::settings_store(), d), layout);
    // The store outlives this test, so the hidden "save" button is cleared again before other
    // tests read the same key.
    store_layout({});
}

// Gives each test a new toolbar on empty settings. The settings are reset and handed over before
// the toolbar is made, because it lays itself out from them on construction; a test that stores
// another layout later has to call apply_layout().
class ToolbarLogic : public ::testing::Test {
  protected:
    void SetUp() override
    {
        test::reset_tool_settings();
        store_layout({});
        Toolbar::set_settings_manager(test::settings_store());
        // Made without a parent, so the unique_ptr is the sole owner and deletes the bar when the
        // test's fixture goes.
        toolbar = std::make_unique<Toolbar>(nullptr, &screenshot_toolbar_definition());
    }

    // Takes the same route as a user's click, and Qt ignores it on a disabled button. The id must
    // belong to a QPushButton, since the result of the cast is used without a check.
    void click(const char* id) { qobject_cast<QPushButton*>(toolbar->button(id))->click(); }

    std::unique_ptr<Toolbar> toolbar;
};

TEST_F(ToolbarLogic, EmptySettingPutsTheDefaultMoreButtonsInThePopup)
{
    const QStringList more = toolbar->more().more_menu_ids();
    EXPECT_EQ(more, QStringList({"quick_save", "upload", "scan_code", "spotlight", "watermark"}));
    // The bar in default order, the more handle last, sized at 100 %.
    int x = toolbar->drag_handle()->width();
    EXPECT_EQ(x, 13);
    // Walks the ids in default order with x as the running left edge. It starts behind the 13
    // pixel drag handle and grows by the width of each shown button, so a gap or an overlap fails
    // at the first button it moves.
    for (const QString& id : screenshot_toolbar_ids()) {
        QAbstractButton* b = toolbar->button(id);
        // A button that went to the popup is hidden on the bar and takes no room, so x stays where
        // it is.
        if (more.contains(id)) {
            EXPECT_TRUE(b->isHidden()) << id.toStdString();
            continue;
        }
        EXPECT_EQ(b->geometry(), QRect(x, 0, toolbar->scaled_width(id), 40)) << id.toStdString();
        x += b->width();
    }
    EXPECT_EQ(toolbar->button("pen")->width(), 38);
    EXPECT_EQ(toolbar->button("save")->width(), 42);
    EXPECT_EQ(toolbar->button("save")->iconSize(), QSize(24, 24));
    EXPECT_EQ(toolbar->more_handle()->geometry(), QRect(x, 0, 13, 40));
    // The bar ends directly behind the more handle: the shown buttons, with a 13 pixel handle at
    // either end.
    EXPECT_EQ(toolbar->size(), QSize(x + 13, 40));
}

// A screen reader names each icon button by its command's label, in the interface's language,
// and tells its tooltip as the description; a language switch renames them.
TEST_F(ToolbarLogic, EveryButtonIsNamedByItsCommandsLabel)
{
    // Both rounds use the one toolbar made in SetUp, so the second proves that existing buttons
    // are renamed on a switch and not just named correctly when made.
    for (const char* code : {"en", "ja"}) {
        ASSERT_TRUE(set_language(QString::fromLatin1(code)));
        for (const QString& id : screenshot_toolbar_ids()) {
            SCOPED_TRACE(std::string(code) + " " + id.toStdString());
            const ToolbarButton* row = find_toolbar_button(id);
            ASSERT_NE(row, nullptr);
            QAccessibleInterface* button = QAccessible::queryAccessibleInterface(toolbar->button(id));
            ASSERT_NE(button, nullptr);
            // Name and description are compared with the command table's own translated texts, so
            // a changed wording needs no change here. The check for an empty name catches a
            // command without a label.
            EXPECT_EQ(button->text(QAccessible::Name), row->name.translated());
            EXPECT_FALSE(button->text(QAccessible::Name).isEmpty());
            EXPECT_EQ(button->text(QAccessible::Description), row->tooltip.translated());
        }
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(toolbar->drag_handle())->text(QAccessible::Name),
              toolbar->drag_handle()->toolTip());
    set_language(QStringLiteral("en")); // the language of the test run
}

TEST_F(ToolbarLogic, EverythingHiddenLeavesBothHandlesAndAnAdjustOnlyPopup)
{
    // Asks for all ids to be hidden, including the fixed one, to reach the narrowest bar a stored
    // layout can give.
    QJsonArray all;
    for (const QString& id : screenshot_toolbar_ids())
        all.append(QJsonArray{id, "hide"});
    save_toolbar_layout(test::settings_store(), all, screenshot_toolbar_definition());
    // The toolbar was built on the empty setting in SetUp; the layout saved since then has no
    // effect until this call.
    toolbar->apply_layout();
    EXPECT_EQ(toolbar->width(), 13 + 13 + 42); // "confirm" is fixed and stays
    toolbar->more().show_more_popup();
    ASSERT_NE(toolbar->more().more_popup(), nullptr);
    EXPECT_TRUE(toolbar->more().more_popup()->isVisible());
    const QSize adjust = toolbar->more().more_popup()->adjust_button()->sizeHint();
    // With no command buttons left, the popup is the adjust button plus a margin of 4 pixels on
    // each side: 8 more than its width, and 28 + 8 = 36 high.
    EXPECT_EQ(toolbar->more().more_popup()->size(), QSize(8 + adjust.width(), 28 + 8));
    store_layout({});
}

TEST_F(ToolbarLogic, SevenPopupButtonsMakeTwoRowsCentredUnderAWideAdjust)
{
    ToolbarMorePopup popup;
    QList<QAbstractButton*> buttons;
    // A row holds five buttons, so seven make one full row and a second one with two. The popup is
    // their parent and deletes them.
    for (int i = 0; i < 7; ++i)
        buttons << new QPushButton(&popup);
    // The long text makes the adjust button wider than a full row of 5 * 42 = 210 pixels;
    // otherwise there would be no spare width to centre the rows in. The ASSERT below guards this,
    // whatever the font.
    popup.adjust_button()->setText(QString(60, 'W'));
    toolbar->more().layout_more_popup(&popup, buttons, QSize(42, 40));
    const int a = popup.adjust_button()->sizeHint().width();
    ASSERT_GT(a, 5 * 42);
    // The left margin plus half of the spare width. With an adjust button of 310 pixels this would
    // be 4 + (310 - 210) / 2 = 54.
    const int x0 = 4 + (a - 5 * 42) / 2;
    EXPECT_EQ(buttons[0]->geometry(), QRect(x0, 4, 42, 40));
    EXPECT_EQ(buttons[4]->geometry(), QRect(x0 + 4 * 42, 4, 42, 40));
    // The seventh button is second in the second row: one button width from x0 and one row down, 4
    // + 40 = 44. The short row starts at the same x0 as the full one and is not centred by itself.
    EXPECT_EQ(buttons[6]->geometry(), QRect(x0 + 42, 44, 42, 40));
    // Below two rows: 4 + 2 * 40 = 84. The adjust button sets the popup's width, so it starts at
    // the margin itself.
    EXPECT_EQ(popup.adjust_button()->geometry(), QRect(4, 84, a, 28));
    EXPECT_EQ(popup.size(), QSize(8 + a, 80 + 28 + 8));
}

TEST_F(ToolbarLogic, ToolButtonsSelectToggleAndIgnoreUnknownTools)
{
    // Collects the reports of the whole sequence; they are compared at the end, so a report too
    // many counts as much as a missing one.
    QSignalSpy changed(toolbar.get(), &Toolbar::tool_changed);
    click("pen");
    EXPECT_EQ(toolbar->current_tool(), "pen");
    EXPECT_TRUE(toolbar->button("pen")->isChecked());
    EXPECT_FALSE(toolbar->panels().paint_panel()->isHidden());
    click("rect");
    EXPECT_FALSE(toolbar->button("pen")->isChecked());
    EXPECT_TRUE(toolbar->panels().paint_panel()->isHidden());
    EXPECT_FALSE(toolbar->panels().shape_panel()->isHidden());
    click("rect"); // the highlighted tool deselects
    // Without a tool current_tool() is empty, but the signal reports this state as "cursor", as
    // the list at the end shows.
    EXPECT_EQ(toolbar->current_tool(), "");
    EXPECT_TRUE(toolbar->panels().shape_panel()->isHidden());
    EXPECT_FALSE(toolbar->button("rect")->isChecked());
    toolbar->set_current_tool("cursor", false); // no tool: still reported
    // An unknown name is dropped without a report and leaves the current tool alone.
    toolbar->set_current_tool("lasso", true);
    toolbar->set_current_tool("arrow", false);
    toolbar->set_current_tool("arrow", false); // current tool without toggle: nothing
    QStringList seen;
    for (const QList<QVariant>& args : changed)
        seen << args.at(0).toString();
    // Seven calls give five reports: "lasso" and the repeated "arrow" add none, while deselecting
    // "rect" and choosing "cursor" when no tool was current each add a "cursor".
    EXPECT_EQ(seen, QStringList({"pen", "rect", "cursor", "cursor", "arrow"}));
}

TEST_F(ToolbarLogic, EraserShowsNoPanelAndSpotlightOnlyOpacity)
{
    // Opens the paint panel first, so that the eraser has something to close.
    click("pen");
    click("eraser");
    for (QWidget* panel : toolbar->panels().popups())
        EXPECT_TRUE(panel->isHidden());
    toolbar->set_current_tool("spotlight", false);
    PaintSettingsPanel* paint = toolbar->panels().paint_panel();
    // isVisibleTo tells whether the part would show if its panel did, so the answer does not
    // depend on the panel being on the screen.
    EXPECT_FALSE(paint->width_stepper()->isVisibleTo(paint));
    EXPECT_FALSE(paint->color_part()->isVisibleTo(paint));
    EXPECT_FALSE(paint->line_style_combo()->isVisibleTo(paint));
    EXPECT_FALSE(paint->mode_buttons()->isVisibleTo(paint));
    EXPECT_TRUE(paint->opacity_stepper()->isVisibleTo(paint));
    // Pen and spotlight share this one panel, so the parts hidden for the spotlight have to come
    // back when the pen is chosen.
    click("pen");
    EXPECT_TRUE(paint->width_stepper()->isVisibleTo(paint));
    EXPECT_TRUE(paint->color_part()->isVisibleTo(paint));
    EXPECT_TRUE(paint->line_style_combo()->isVisibleTo(paint));
}

TEST_F(ToolbarLogic, AnyButtonClickClosesTheMorePopupFirst)
{
    toolbar->more().show_more_popup();
    ASSERT_TRUE(toolbar->more().more_popup()->isVisible());
    // Starts as true, so the check after the click also fails if the command never ran.
    bool popup_open_during_click = true;
    QStringList ran;
    // The command holds references to locals of this test, so nothing may click a command button
    // once the body has returned.
    toolbar->set_button_commands({.run = [&](const QString& id) {
        ran << id;
        popup_open_during_click = toolbar->more().more_popup()->isVisible();
    }});
    click("undo");
    EXPECT_FALSE(popup_open_during_click);
    // A tool button checks its tool and runs no row; an action button runs the row of its id.
    click("pen");
    click("save");
    EXPECT_EQ(ran, (QStringList{"undo", "save"}));
}

TEST_F(ToolbarLogic, PanelChangesAreStoredPerToolExceptInItemEditMode)
{
    ToolSettingsManager* settings = test::settings_store();
    auto stored = [&](const char* tool, const char* key) {
        return settings->find_tool_settings(tool)->value(key).toString();
    };
    PaintSettingsPanel* paint = toolbar->panels().paint_panel();
    QSignalSpy line_styles(paint, &PaintSettingsPanel::line_style_changed);
    // Index 1 is "dashed". The paint panel serves several tools, so a change made while none is
    // current needs a tool to belong to.
    paint->line_style_combo()->setCurrentIndex(1); // no tool current: stored for the pen
    EXPECT_EQ(stored("pen", "line_style"), "dashed");
    toolbar->set_current_tool("highlighter", false);
    paint->line_style_combo()->setCurrentIndex(2); // the highlighter stores no line style
    EXPECT_EQ(stored("highlighter", "line_style"), "solid");
    // Both choices were signalled, though the second was not stored: telling the listeners and
    // storing are separate steps.
    EXPECT_EQ(line_styles.count(), 2);
    // The highlighter does store its draw mode, so what is left out above is the line style and
    // not the tool.
    paint->rect_button()->click();
    EXPECT_EQ(stored("highlighter", "draw_mode"), "rect");

    toolbar->set_current_tool("arrow", false);
    // In this mode a panel change is still signalled but no longer becomes the tool's stored
    // default. The signal is counted and the store is read to show both halves.
    toolbar->panels().set_item_edit_mode(true);
    EXPECT_FALSE(paint->mode_buttons()->isEnabled());
    QSignalSpy arrows(toolbar->panels().arrow_panel(), &ArrowSettingsPanel::arrow_style_changed);
    toolbar->panels().arrow_panel()->style_combo()->setCurrentIndex(3);
    EXPECT_EQ(arrows.count(), 1);
    EXPECT_EQ(stored("arrow", "arrow_style"), "single");
    toolbar->panels().set_item_edit_mode(false);
    // Once the mode is left, the same combo writes to the arrow's options again; index 4 is
    // "line_double".
    toolbar->panels().arrow_panel()->style_combo()->setCurrentIndex(4);
    EXPECT_EQ(stored("arrow", "arrow_style"), "line_double");
}

// A caller reaches a tool's panel before the tool first makes it: its wiring runs once, when the
// panel is made (or at once for a panel made already), and not at all once the caller is gone.
TEST_F(ToolbarLogic, WiringToAPanelWaitsForItsToolToMakeIt)
{
    // Panels of this kind are made on demand, so the getter gives null until the tool is first
    // chosen. Asking for wiring must not make the panel either, as the check after the two calls
    // shows.
    ASSERT_EQ(toolbar->panels().mosaic_panel(), nullptr);
    QObject caller;
    // A second receiver that is destroyed while its wiring is still waiting.
    auto gone = std::make_unique<QObject>();
    QList<QWidget*> wired;
    toolbar->panels().with_panel<MosaicSettingsPanel>(&caller, [&](MosaicSettingsPanel& panel) {
        wired.append(&panel);
        // The caller is the connection's context object, which lets the connection be ended by
        // receiver later on. Its object name merely records the last style received.
        QObject::connect(&panel, &MosaicSettingsPanel::style_changed, &caller,
                         [&](const QString& style) { caller.setObjectName(style); });
    });
    toolbar->panels().with_panel<MosaicSettingsPanel>(gone.get(),
                                                      [&](MosaicSettingsPanel& panel) { wired.append(&panel); });
    gone.reset();
    EXPECT_TRUE(wired.isEmpty());
    EXPECT_EQ(toolbar->panels().mosaic_panel(), nullptr);

    // Choosing the tool makes the panel and runs the waiting wiring within this call. The list
    // then holds one entry: the caller's, and none from the destroyed receiver.
    toolbar->set_current_tool("mosaic", false);
    MosaicSettingsPanel* mosaic = toolbar->panels().mosaic_panel();
    ASSERT_NE(mosaic, nullptr);
    EXPECT_EQ(wired, (QList<QWidget*>{mosaic}));
    mosaic->style_button("smart_erase")->click();
    EXPECT_EQ(caller.objectName(), "smart_erase");
    // Going away and coming back uses the same panel again, so the wiring does not run a second
    // time and the style is not delivered twice.
    toolbar->set_current_tool("pen", false);
    toolbar->set_current_tool("mosaic", false);
    EXPECT_EQ(wired.size(), 1);

    toolbar->panels().with_panel<MosaicSettingsPanel>(&caller,
                                                      [&](MosaicSettingsPanel& panel) { wired.append(&panel); });
    EXPECT_EQ(wired, (QList<QWidget*>{mosaic, mosaic}));

    // Ended for its receiver (a window giving the bar up): neither a made panel's connection nor a
    // wait reaches it again.
    toolbar->panels().with_panel<TextSettingsPanel>(&caller, [&](TextSettingsPanel& panel) { wired.append(&panel); });
    // Ends two things for this receiver: the live connection to the mosaic panel and the wiring
    // still waiting for the text panel. The click on "blur" tests the first, choosing "text" the
    // second.
    toolbar->panels().disconnect_receiver(&caller);
    mosaic->style_button("blur")->click();
    EXPECT_EQ(caller.objectName(), "smart_erase");
    toolbar->set_current_tool("text", false);
    ASSERT_NE(toolbar->panels().text_panel(), nullptr);
    EXPECT_EQ(wired.size(), 2);
}

TEST_F(ToolbarLogic, OpeningAPanelLoadsStoredOptionsAndTheCanvasStyleSilently)
{
    // Stored before the panel is opened, because opening is when the tool's stored options are
    // read.
    test::settings_store()->update_tool_settings("rect", {{"line_style", "dashed_dense"}}, true);
    ShapeSettingsPanel* shape = toolbar->panels().shape_panel();
    // The spies are in place before the panel is opened. Values loaded into the controls must not
    // look like choices of the user, which would be passed on and stored.
    QSignalSpy colours(shape, &ShapeSettingsPanel::color_changed);
    QSignalSpy widths(shape, &ShapeSettingsPanel::size_changed);
    // Colour, width and opacity come from this style, while the line style comes from the stored
    // options, so both sources show in one opening.
    const DrawingStyle style{QColor(0, 0, 255), 7.5, 0.5};
    toolbar->open_tool_panel("rect", &style, nullptr);
    EXPECT_FALSE(shape->isHidden());
    EXPECT_EQ(shape->line_style(), "dashed_dense");
    // QColor::rgb() leaves the alpha out, so the half opacity cannot disturb the colour
    // comparison.
    EXPECT_EQ(shape->color().rgb(), QColor(0, 0, 255).rgb());
    EXPECT_EQ(shape->width_stepper()->value(), 8);    // 7.5 to the even neighbour
    EXPECT_EQ(shape->opacity_stepper()->value(), 50); // 0.5 * 255 = 127.5 -> 128 -> 50 %
    // Opening a panel this way shows it for a tool without making that tool current.
    EXPECT_EQ(toolbar->current_tool(), "");
    EXPECT_EQ(colours.count(), 0);
    EXPECT_EQ(widths.count(), 0);
}

TEST_F(ToolbarLogic, TranslationModeDeselectsTheToolAndKeepsTheButtonOn)
{
    click("pen");
    // Translation mode and a drawing tool exclude each other; the pen is given up here without a
    // click on its button.
    toolbar->translation().set_translation_mode(true);
    EXPECT_EQ(toolbar->current_tool(), "");
    auto* translate = toolbar->button("screenshot_translate");
    EXPECT_TRUE(translate->isChecked());
    // Switches between the translated and the original layer within the mode. The button marks the
    // mode and not the layer, so it stays checked throughout.
    toolbar->translation().toggle_translation_layer();
    EXPECT_FALSE(toolbar->translation().translated_layer_shown());
    toolbar->translation().toggle_translation_layer();
    EXPECT_TRUE(toolbar->translation().translated_layer_shown());
    EXPECT_TRUE(translate->isChecked());
    toolbar->translation().set_translation_mode(false);
    // Leaving the mode takes away the checkable state itself, and the button is a plain push
    // button again.
    EXPECT_FALSE(translate->isCheckable());
}

TEST_F(ToolbarLogic, LayoutDialogKeepsFixedButtonsAndRestoresDefaults)
{
    const ToolbarLayoutDefinition& d = screenshot_toolbar_definition();
    QMap<QString, QIcon> icons;
    ToolbarLayoutDialog dialog(parse(R"([["pen", "hide"]])"), icons, nullptr, d);
    // A fixed button offers no choice, so it gets no row; the dialog puts it back when the layout
    // is read out.
    EXPECT_EQ(dialog.row("confirm"), nullptr);
    EXPECT_EQ(dialog.row_list()->rows().size(), d.ids.size() - 1);
    EXPECT_EQ(dialog.row("pen")->label_text(), "Pen");
    // This is a snapshot of the rows, so it has to be read again after each change to them.
    QJsonArray edited = dialog.layout_entries();
    EXPECT_EQ(mode_of(edited, "pen"), "hide");
    EXPECT_EQ(ids_of(edited).last(), "confirm");
    // Moving a row to the end brings the fixed button back at its old index, in front of it.
    dialog.row_list()->moveRow(dialog.row("long_screenshot"), int(d.ids.size()) - 2);
    edited = dialog.layout_entries();
    // "save" was second and moves up once "long_screenshot" has left the front.
    EXPECT_EQ(ids_of(edited).first(), "save");
    EXPECT_EQ(ids_of(edited).at(int(d.ids.size()) - 2), "long_screenshot");
    EXPECT_EQ(ids_of(edited).last(), "confirm");
    EXPECT_EQ(mode_of(edited, "confirm"), "show");

    // Undoes both the hidden "pen" loaded at the start and the moved row, and shows in the text
    // written for the store.
    dialog.restore_button()->click();
    const QString text = toolbar_layout_text(dialog.layout_entries(), d);
    EXPECT_TRUE(text.startsWith(R"([["long_screenshot", "show"], ["save", "show"], ["quick_save", "more"])"))
        << text.toStdString();
    EXPECT_EQ(toolbar_button_label("lasso"), "");
}

TEST_F(ToolbarLogic, DragHandleClickStopsPlacementUntilDoubleClicked)
{
    toolbar->move(100, 100);
    // Press and release at one point, without any movement: a mere click on the handle already
    // counts as the user placing the bar.
    QTest::mousePress(toolbar->drag_handle(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(toolbar->drag_handle(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(toolbar->user_moved());
    EXPECT_TRUE(toolbar->drag_handle()->moved_mark());
    const QPoint before = toolbar->pos();
    // While the user's placement holds, automatic positioning leaves the bar where it is.
    toolbar->position_near(QRectF(300, 300, 200, 100), nullptr);
    EXPECT_EQ(toolbar->pos(), before);
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(5, 5), toolbar->drag_handle()->mapToGlobal(QPointF(5, 5)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers at once, so the result can be checked on the next line, and the event may
    // live on the stack.
    QApplication::sendEvent(toolbar->drag_handle(), &twice);
    EXPECT_FALSE(toolbar->user_moved());
    toolbar->position_near(QRectF(300, 300, 200, 100), nullptr);
    // Released by the double click, the same call with the same rectangle now moves the bar.
    EXPECT_NE(toolbar->pos(), before);
}

TEST_F(ToolbarLogic, NumberPanelShowsTheScenesNextNumberAndEditModeForwardsNothing)
{
    auto scene = test::make_scene();
    // The panel shows the scene's offset plus one: 4 gives 5. It is read when the panel is opened,
    // so it has to be set before that.
    scene->setProperty("_number_tool_offset", 4);
    toolbar->open_tool_panel("number", nullptr, scene.get());
    NumberSettingsPanel* panel = toolbar->panels().number_panel();
    QSignalSpy next(panel, &NumberSettingsPanel::next_number_changed);
    EXPECT_EQ(panel->next_number(), 5);
    EXPECT_EQ(next.count(), 0);
    toolbar->panels().set_item_edit_mode(true);
    EXPECT_FALSE(panel->next_up_button()->isEnabled());
    // Qt ignores click() on a disabled button, so neither the number nor the signal count may
    // change in item edit mode.
    panel->next_up_button()->click();
    EXPECT_EQ(next.count(), 0);
    EXPECT_EQ(panel->next_number(), 5);
    toolbar->panels().set_item_edit_mode(false);
    panel->next_up_button()->click();
    EXPECT_EQ(next.count(), 1);

    // Passing options shows the label rows and fills them in, here size index 3; passing none
    // hides them again.
    toolbar->panels().set_number_label_options(QVariantMap{{"label_size", 3}, {"arrow_style", "hollow"}});
    EXPECT_TRUE(panel->label_rows_visible());
    EXPECT_EQ(panel->label_size_combo()->currentIndex(), 3);
    toolbar->panels().set_number_label_options(std::nullopt);
    EXPECT_FALSE(panel->label_rows_visible());
}
