// The settings dialog's building blocks, registries, page table and loaders, driven directly on
// a dialog that is never shown: what each control shows for a stored value, which controls a
// lookup finds, and how pages are built and installed.
#include "settings_dialog/pages/page_settings.h"
#include "settings_dialog/pages/startup_options.h"
#include "settings_dialog/settings_page_kit.h"
#include "tests/settings_dialog/dialog_fixture.h"
#include "tests/settings_dialog/dialog_widgets.h"

#include "core/global_constants.h"
#include "input/editors/hotkey_editor.h"
#include "save/file_naming.h"
#include "settings/appearance_settings.h"
#include "settings/color_formats.h"

#include "ui/kit/buttons.h"
#include "ui/kit/inputs.h"
#include "ui/ui_theme_manager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <stdexcept>

namespace velqa::test {
namespace {

class SettingsDialogParts : public ::testing::Test, public DialogFixture {};

// The static helpers choose their behaviour by the widget's class: the three switch kinds report a
// state, the label and the line edit give their text, and the combo box gives neither.
TEST_F(SettingsDialogParts, ControlAccessByKind)
{
    auto* card = new SwitchSettingCard(FluentIcon::Info, "t", "c");
    auto* toggle = new ToggleSwitch();
    auto* box = new QCheckBox();
    auto* label = new QLabel(QStringLiteral("path"));
    auto* edit = new QLineEdit(QStringLiteral("typed"));
    auto* combo = new QComboBox();
    combo->addItem(QStringLiteral("A"), 5);
    // The widgets have no parent, so this array owns them and frees them when the test ends; the
    // cases below only borrow the raw pointers.
    const std::unique_ptr<QWidget> owned[] = {std::unique_ptr<QWidget>(card), std::unique_ptr<QWidget>(toggle),
                                              std::unique_ptr<QWidget>(box),  std::unique_ptr<QWidget>(label),
                                              std::unique_ptr<QWidget>(edit), std::unique_ptr<QWidget>(combo)};
    box->setCheckable(true);
    struct Case {
        QWidget* widget;
        bool switches;
        QString text;
    };
    // The empty braces give a null QString. Qt compares null and empty strings as equal, so these
    // rows accept either from control_text().
    const Case cases[] = {{card, true, {}},       {toggle, true, {}},     {box, true, {}},
                          {label, false, "path"}, {edit, false, "typed"}, {combo, false, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.widget->metaObject()->className());
        // This is called for the label, the edit and the combo as well. For them it must do
        // nothing, and toggle_state() must still answer false afterwards.
        SettingsDialog::set_toggle_checked(c.widget, true);
        EXPECT_EQ(SettingsDialog::toggle_state(c.widget), c.switches);
        EXPECT_EQ(SettingsDialog::control_text(c.widget), c.text);
    }
    EXPECT_FALSE(SettingsDialog::toggle_state(nullptr));
    // combo_key reads the item's data, so the result is 5, neither the text "A" nor the index 0.
    EXPECT_EQ(setting_of(ControlAdapter::combo_key, combo), QVariant(5));
    SettingsDialog::set_control_text(combo, QStringLiteral("ignored"));
    EXPECT_EQ(combo->currentText(), "A");
}

TEST_F(SettingsDialogParts, LookupsFindLiveRegisteredControlsOnly)
{
    SettingsDialog& d = make_dialog();
    EXPECT_EQ(d.page_context()->combo_control(QStringLiteral("log_retention_combo")), nullptr) << "page not built yet";
    auto* first = new QComboBox(&d);
    auto* second = new QComboBox(&d);
    // Both entries stay under the one key and a lookup stops at the first. Once that control is
    // destroyed the lookup gives null and does not go on to the second, so binding a key again
    // does not replace a dead control.
    d.page_context()->bind_control(QStringLiteral("same_key"), first, ControlAdapter::combo_key);
    d.page_context()->bind_control(QStringLiteral("same_key"), second, ControlAdapter::combo_key);
    EXPECT_EQ(d.page_context()->bound_widget(QStringLiteral("same_key")), first);
    // A direct delete, not deleteLater(), so the very next lookup already has to notice that the
    // control is gone.
    delete first;
    EXPECT_EQ(d.page_context()->bound_widget(QStringLiteral("same_key")), nullptr)
        << "the first entry wins, even destroyed";

    auto* label = new QLabel(&d);
    d.page_context()->register_named_control(QStringLiteral("x"), label);
    // The typed lookup checks the class as well as the name, so a label registered as "x" is no
    // combo box. has_named_control() asks only whether a living object bears the name.
    EXPECT_EQ(d.page_context()->combo_control(QStringLiteral("x")), nullptr) << "another class";
    EXPECT_TRUE(d.page_context()->has_named_control(QStringLiteral("x")));
    delete label;
    EXPECT_FALSE(d.page_context()->has_named_control(QStringLiteral("x")));
}

TEST_F(SettingsDialogParts, NamePredicates)
{
    EXPECT_TRUE(is_mouse_binding_key(QStringLiteral("mouse_pin_zoom")));
    // The match is case-sensitive: a capital M is enough to fail it.
    EXPECT_FALSE(is_mouse_binding_key(QStringLiteral("Mouse_pin_zoom")));
    // This key counts as a mouse binding without the "mouse_" beginning, so a plain prefix test
    // could not replace the predicate.
    EXPECT_TRUE(is_mouse_binding_key(QStringLiteral("quick_capture_ocr")));
    EXPECT_FALSE(contains_any({QStringLiteral("a")}, {}));
    EXPECT_TRUE(contains_any({QStringLiteral("a")}, {QStringLiteral("b"), QStringLiteral("a")}));
    // The first of the four slots bears the bare base name and the others add _2 to _4. Code that
    // looks up an editor by name depends on this pattern.
    EXPECT_EQ(hotkey_editor_names(QStringLiteral("clipboard_hotkey_edit")),
              QStringList({"clipboard_hotkey_edit", "clipboard_hotkey_edit_2", "clipboard_hotkey_edit_3",
                           "clipboard_hotkey_edit_4"}));
    QStringList names;
    for (const GlobalHotkeyRow& row : global_hotkey_rows())
        names << hotkey_editor_names(row.base_name);
    // The dialog finds editors by name, so one name must stand for one editor over all rows.
    // Putting the names in a set drops duplicates, and the sizes then differ.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size()) << "an edit name twice";
    // Five names cover the four slots of the first row and the first slot of the second, which
    // pins the order of the rows as well as that of the slots.
    EXPECT_EQ(names.mid(0, 5), (QStringList{"hotkey_input", "hotkey_input_2", "hotkey_input_3", "hotkey_input_4",
                                            "pin_clipboard_hotkey_edit"}));
    EXPECT_EQ(names.last(), "screen_annotation_hotkey_edit_4");
}

TEST_F(SettingsDialogParts, ConfiguredAppearanceNormalisesStoredValues)
{
    const auto reader = [this](const QString& key) { return configured_appearance_value(*settings, key); };
    struct Case {
        const char* path;
        QVariant stored;
        const char* key;
        QVariant expected;
    };
    // The rows run in order on one store. Widths are clamped to 1..10, so 0 gives 1 and 25 gives
    // 10, while text that is no number gives 4. A red channel of 300 makes the whole mask colour
    // invalid; the next row overwrites it with 10, and green and blue, which no row sets, read as
    // 0. An unreadable theme colour gives #40E0D0.
    const Case cases[] = {
        {"app/selection_border_width", 0, "selection_border_width", 1},
        {"app/selection_border_width", 25, "selection_border_width", 10},
        {"app/selection_border_width", "wide", "selection_border_width", 4},
        {"app/mask_color_r", 300, "mask_color", QColor()},
        {"app/mask_color_r", 10, "mask_color", QColor(10, 0, 0)},
        {"app/theme_color", "not a colour", "theme_color", QColor("#40E0D0")},
        {"app/theme_color", "#112233", "theme_color", QColor("#112233")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        store->setValue(QString::fromLatin1(c.path), c.stored);
        EXPECT_EQ(reader(QString::fromLatin1(c.key)), c.expected);
    }
}

TEST_F(SettingsDialogParts, BoundControlsFollowPrefixKeySetAndDefaults)
{
    SettingsDialog& d = make_dialog();
    auto* grid = new SwitchSettingCard(FluentIcon::Info, "t", "c", &d);
    auto* hint = new SwitchSettingCard(FluentIcon::Info, "t", "c", &d);
    auto* engine = new QComboBox(&d);
    // Each string is both the visible text and the item data, and the data is what combo_key
    // compares. "hash_rust" gets index 0 and "feature" index 1.
    for (const char* data : {"hash_rust", "feature"})
        engine->addItem(QString::fromLatin1(data), QString::fromLatin1(data));
    auto* nodefault = new QComboBox(&d);
    nodefault->addItem(QStringLiteral("x"), QStringLiteral("x"));
    // Without an adapter argument the binding treats the control as a switch, as the two cards
    // here need; the combos have to name theirs.
    d.page_context()->bind_control(QStringLiteral("magnifier_grid"), grid);
    d.page_context()->bind_control(QStringLiteral("magnifier_hint"), hint);
    d.page_context()->bind_control(QStringLiteral("long_stitch_engine"), engine, ControlAdapter::combo_key);
    d.page_context()->bind_control(QStringLiteral("no_such_key_in_table"), nodefault, ControlAdapter::combo_key);

    // Booleans may be stored as text: "yes" must switch the card on and "False", with its capital,
    // must switch the other off.
    store->setValue(QStringLiteral("app/magnifier_grid"), QStringLiteral("yes"));
    store->setValue(QStringLiteral("app/magnifier_hint"), QStringLiteral("False"));
    store->setValue(QStringLiteral("app/long_stitch_engine"), QStringLiteral("gone"));
    // Moved away from the expected index 0, so that the check after the load proves the combo was
    // really set.
    engine->setCurrentIndex(1);
    // The first argument chooses between the stored values (false) and a reset to the defaults
    // (true). An empty prefix and a missing key set both mean no filter, so this call loads every
    // bound control.
    d.load_bound_controls(false, QString(), std::nullopt);
    EXPECT_TRUE(grid->isChecked());
    EXPECT_FALSE(hint->isChecked());
    EXPECT_EQ(engine->currentIndex(), 0) << "an unknown stored value shows the default's item";

    // The store still says "yes", so either of the next two loads would turn the card on again if
    // it reached it.
    grid->setChecked(false);
    // An empty key set is not the same as no key set: it selects nothing, even though the prefix
    // matches magnifier_grid.
    d.load_bound_controls(false, QStringLiteral("magnifier_"), QSet<QString>());
    EXPECT_FALSE(grid->isChecked()) << "an empty key set loads nothing, whatever the prefix";
    d.load_bound_controls(false, QStringLiteral("long_"), std::nullopt);
    EXPECT_FALSE(grid->isChecked()) << "outside the prefix";
    // The combo stood at index 0, because Qt selects the first item added to an empty combo box.
    // The -1 afterwards therefore comes from the reset, which clears the selection when it finds
    // nothing to show.
    d.load_bound_controls(true, QString(), QSet<QString>{QStringLiteral("no_such_key_in_table")});
    EXPECT_EQ(nodefault->currentIndex(), -1) << "reset with no default and no matching item";
}

TEST_F(SettingsDialogParts, AppearanceLoaderShowsColoursAndKeepsUnmatchedCombos)
{
    SettingsDialog& d = make_dialog();
    // Loading before page 3 is built must pass quietly, without building the page or registering
    // its controls.
    d.load_imported_bindings(*settings);
    EXPECT_EQ(d.page_context()->named_control(QStringLiteral("_theme_color_btn")), nullptr)
        << "nothing before the page exists";

    d.build_page(3);
    QComboBox* border = d.page_context()->combo_control(QStringLiteral("_selection_border_combo"));
    // An index set by hand, so that the check below can tell a combo left alone from one moved to
    // some fallback item.
    border->setCurrentIndex(2);
    // Read as 10 px, which the page does not offer.
    store->setValue(QStringLiteral("app/selection_border_width"), 25);
    store->setValue(QStringLiteral("app/theme_color"), QStringLiteral("#40E0D0"));
    for (const char* channel : {"app/mask_color_r", "app/mask_color_g", "app/mask_color_b"})
        store->setValue(QString::fromLatin1(channel), 0);
    store->setValue(QStringLiteral("app/ui_theme_mode"), QStringLiteral("system"));
    d.load_imported_bindings(*settings);
    EXPECT_EQ(border->currentIndex(), 2) << "an unmatched value leaves the combo";
    EXPECT_EQ(d.page_context()->combo_control(QStringLiteral("_ui_theme_combo"))->currentData().toString(), "system");
    auto* theme = qobject_cast<ColorSwatchButton*>(d.page_context()->named_control(QStringLiteral("_theme_color_btn")));
    auto* mask = qobject_cast<ColorSwatchButton*>(d.page_context()->named_control(QStringLiteral("_mask_color_btn")));
    // The swatch holds the colour as CSS text in decimal: #40E0D0 is 0x40 = 64, 0xE0 = 224 and
    // 0xD0 = 208.
    EXPECT_EQ(theme->swatch(), "rgb(64, 224, 208)");
    EXPECT_EQ(mask->swatch(), "rgb(0, 0, 0)");

    AppearanceSettings& look = AppearanceSettings::instance();
    // AppearanceSettings is one shared object, so the live colour is kept here and put back at the
    // end, or later tests would start with the changed one.
    const QColor live = look.mask_color;
    look.mask_color = QColor(0, 0, 0, 120);
    // The live colour has alpha 120 at this moment, so an answer of 255 shows that read() goes to
    // the settings it is given and not to the live object. EXPECT, unlike ASSERT, lets the test go
    // on to the restoring line when it fails.
    EXPECT_EQ(mask_color_setting().read(*settings).value<QColor>().alpha(), 255)
        << "the stored mask colour has no alpha";
    look.mask_color = live;
}

// Stored value, control, what the control shows.
TEST_F(SettingsDialogParts, LoadShowsStoredValuesThroughTheirControls)
{
    SettingsDialog& d = make_dialog();
    // The controls looked up below exist only once their pages are built. A page is built once, so
    // the pointers stay good for all cases.
    for (int page : {1, 5, 6})
        d.build_page(page);
    QComboBox* format = d.page_context()->combo_control(QStringLiteral("screenshot_format_combo"));
    QComboBox* retention = d.page_context()->combo_control(QStringLiteral("log_retention_combo"));
    QComboBox* language = d.page_context()->combo_control(QStringLiteral("language_combo"));
    auto* quality = d.page_context()->slider_control(QStringLiteral("screenshot_quality_slider"));
    struct Case {
        const char* path;
        QVariant stored;
        // A function and not a text, because the control has to be read after the load of its own
        // row, not while the table is being filled.
        std::function<QString()> shown;
        QString expected;
    };
    const auto current_text = [](QComboBox* c) { return [c] { return c->currentText(); }; };
    const auto slider_value = [quality] { return QString::number(quality->slider()->value()); };
    // The format is matched by the known names only: "jpg" selects JPG, while "JPEG" and "GIF"
    // fall back to PNG. A retention of 5 days is not among the combo's items and shows as 7,
    // whereas 30 is offered and shows unchanged.
    const Case cases[] = {
        {"app/screenshot_format", "jpg", current_text(format), "JPG"},
        {"app/screenshot_format", "JPEG", current_text(format), "PNG"},
        {"app/screenshot_format", "GIF", current_text(format), "PNG"},
        {"app/log_retention_days", 5, current_text(retention), "7"},
        {"app/log_retention_days", 30, current_text(retention), "30"},
        // Outside 1..100 the quality reads as its nearer bound, as the saves clamp it.
        {"app/screenshot_quality", 0, slider_value, "1"},
        {"app/screenshot_quality", 250, slider_value, "100"},
        {"app/screenshot_quality", 100, slider_value, "100"},
        {"app/language", "zh", current_text(language), "简体中文"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1=%2").arg(c.path, c.stored.toString()).toStdString());
        store->setValue(QString::fromLatin1(c.path), c.stored);
        d.show();
        d.hide();
        EXPECT_EQ(c.shown(), c.expected);
    }
}

// Controls registered by hand where the test pages have none: what each shows after a load.
TEST_F(SettingsDialogParts, LoadSelectsByPositionTextAndRawStoredValue)
{
    SettingsDialog& d = make_dialog();
    // The settings a page binds, on stand-in combos.
    const auto bound_combo_of = [&d](SettingBinding binding, const QList<QVariant>& data) {
        // The dialog is the parent and owns the combo. Each value serves as text and as data, so
        // the checks below can compare the visible text with the stored value.
        auto* combo = new QComboBox(&d);
        for (const QVariant& item : data)
            combo->addItem(item.toString(), item);
        d.page_context()->bind_setting(std::move(binding), combo);
        return combo;
    };
    QComboBox* smart = bound_combo_of(smart_selection_mode_setting(), {"off", "window", "element"});
    QComboBox* target = bound_combo_of(translation_target_setting(), {"en", "", "ja"});
    QComboBox* level = bound_combo_of(log_level_setting(), {"DEBUG", "INFO", "WARNING", "ERROR"});
    auto* slot2 = new HotkeyEdit(&d);
    d.page_context()->register_named_control(QStringLiteral("clipboard_hotkey_edit_2"), slot2);
    auto hotkeys = std::make_unique<GlobalHotkeyEditors>(slot2);
    // A row has four slots and only the second has an editor here. The load must skip the null
    // slots and still count them, or the first hotkey would land in slot2.
    hotkeys->add_row(QStringLiteral("clipboard"), {nullptr, slot2, nullptr, nullptr});
    // The move hands the editors to the page context, which from then on owns them and reaches
    // them on a load.
    d.page_context()->adopt_settings_page(std::move(hotkeys));

    // The mode below is stored as "element", but this switch is off and outranks it, so the combo
    // must show "off".
    store->setValue(QStringLiteral("app/smart_selection"), false);
    store->setValue(QStringLiteral("app/smart_selection_mode"), QStringLiteral("element"));
    store->setValue(QStringLiteral("app/translation_target_lang"), QString());
    store->setValue(QStringLiteral("app/log_level"), QStringLiteral("WARNING"));
    settings->set_global_hotkeys(QStringLiteral("clipboard"),
                                 {QStringLiteral("ctrl+alt+f1"), QStringLiteral("ctrl+alt+f2"), QString(), QString()});
    // Both combos start on an item other than the expected one: smart on "element", which is also
    // the stored mode, and target on "en".
    smart->setCurrentIndex(2);
    target->setCurrentIndex(0);
    d.show();
    d.hide();
    EXPECT_EQ(smart->currentText(), "off") << "smart selection switched off";
    EXPECT_EQ(target->currentIndex(), 1) << "the empty stored language, not the interface one";
    EXPECT_EQ(level->currentText(), "WARNING");
    EXPECT_EQ(slot2->text(), "ctrl+alt+f2") << "the second stored slot into the only editor built";
}

TEST_F(SettingsDialogParts, AHiddenDialogServesANavigationRequestAtOnce)
{
    SettingsDialog& d = make_dialog();
    // With the dialog hidden nothing is put off: the page is built and the action has run by the
    // time the call returns, leaving no request in the queue.
    d.run_when_page_ready(5, true, [&d] { d.show_page(5, QStringLiteral("log")); });
    EXPECT_TRUE(d.page_schedule().built(5));
    EXPECT_EQ(page_stack(d)->currentIndex(), 5);
    EXPECT_TRUE(d.page_schedule().requests().empty());
    bool ran = false;
    // Slot 9 has no builder, so no page will ever become ready there; an action left waiting for
    // one would never run.
    d.run_when_page_ready(9, false, [&ran] { ran = true; });
    EXPECT_TRUE(ran) << "a slot without builder runs its action at once";
}

// The lazy building's bookkeeping on its own: a navigation click gives way to the next one, but
// what waits for a page without being replaceable (an outline's section) is kept, and the idle
// slice runs only after its passes, however often more work asks for it meanwhile.
TEST(PageScheduleAlone, ARequestGivesWayOnlyToTheNextClickAndTheSliceWaitsItsPasses)
{
    PageSchedule schedule;
    std::vector<int> ran;
    schedule.queue({3, true, [&ran] { ran.push_back(3); }});
    schedule.queue({4, false, [&ran] { ran.push_back(4); }});
    // Removes page 3, the only replaceable request so far, and keeps page 4. Page 5 is queued
    // after this and so survives, which leaves 4 and then 5.
    schedule.drop_replaceable();
    schedule.queue({5, true, [&ran] { ran.push_back(5); }});
    schedule.set_hover_page(6);
    EXPECT_EQ(schedule.target(), 4) << "a request before the hover";
    // take_request() removes the oldest request and hands it over, so the loop ends, and the
    // actions run in the order they were queued.
    while (!schedule.requests().empty())
        schedule.take_request().action();
    EXPECT_EQ(ran, (std::vector<int>{4, 5}));
    EXPECT_EQ(schedule.target(), 6) << "the hover once nothing waits";

    // True means that a slice has been started. The loop below counts on that, hence ASSERT.
    ASSERT_TRUE(schedule.start_idle_passes());
    // Starts at 1 because the pass() that returns true ends the loop without reaching the
    // increment.
    int passes = 1;
    while (!schedule.pass()) {
        EXPECT_FALSE(schedule.start_idle_passes()) << "one slice on its way at a time";
        ++passes;
    }
    EXPECT_GT(passes, 1) << "input and paint get passes first";
    EXPECT_TRUE(schedule.start_idle_passes()) << "the next slice can be asked for";
}

TEST_F(SettingsDialogParts, InAppEditorsHideEscapeAndTheMiddleClickReset)
{
    SettingsDialog& d = make_dialog();
    // The shortcuts are really stored, yet their editors must come up blank after the load.
    settings->set_inapp_shortcut(QStringLiteral("inapp_pin"), QStringLiteral("esc"));
    settings->set_inapp_shortcut(QStringLiteral("inapp_pin_reset_size"), QStringLiteral("ctrl+mousemiddle"));
    d.show();
    d.hide();
    EXPECT_EQ(inapp_editor(d.page_context(), QStringLiteral("inapp_pin"))->text(), "");
    EXPECT_EQ(inapp_editor(d.page_context(), QStringLiteral("inapp_pin_reset_size"))->text(), "");
}

TEST_F(SettingsDialogParts, LanguageFallsBackToTheRunningOne)
{
    SettingsDialog& d = make_dialog();
    d.build_page(6);
    // With the key gone the load has no stored language to go by, and must select the item whose
    // data is the code of the running one. The page is built first because the combo would not
    // exist otherwise.
    store->remove(QStringLiteral("app/language"));
    d.show();
    d.hide();
    EXPECT_EQ(d.page_context()->combo_control(QStringLiteral("language_combo"))->currentData().toString(),
              current_language_code());
}

// Control, the change made to it, the path written and what a second reader finds there.
TEST_F(SettingsDialogParts, EachChangedControlWritesItsOwnPath)
{
    SettingsDialog& d = make_dialog();
    d.build_page(6);
    // Loads the stored values before any change, so that the first save differs from its baseline
    // by the changed control alone.
    d.show();
    d.hide();
    // Gives back a function that inverts the switch when it is called. The expected values in the
    // table therefore depend on what was loaded: auto update starts on, the main window switch
    // off.
    const auto toggle = [&d](const char* name) {
        return [&d, name] {
            QWidget* control = qobject_cast<QWidget*>(d.page_context()->named_control(QString::fromLatin1(name)));
            SettingsDialog::set_toggle_checked(control, !SettingsDialog::toggle_state(control));
        };
    };
    const auto limit = [&d](int value) {
        return [&d, value] { d.page_context()->spin_control("clipboard_history_limit_spin")->setValue(value); };
    };
    struct Case {
        const char* what;
        std::function<void()> change;
        const char* path;
        QVariant expected;
    };
    // The rows share one dialog, and each has to differ from what its control shows by then, or
    // there would be nothing to save. A history limit of 0 is a value of its own and is stored as
    // 0.
    const Case cases[] = {
        {"auto update off", toggle("auto_update_toggle"), "app/auto_update", false},
        {"main window on", toggle("show_main_window_toggle"), "app/show_main_window", true},
        {"history limit 250", limit(250), "clipboard/history_limit", 250},
        {"history limit 0", limit(0), "clipboard/history_limit", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        d.flush_pending_save();
        // Compared as text, so it does not matter whether the store gives back a boolean or the
        // word "false".
        EXPECT_EQ(stored(QString::fromLatin1(c.path)).toString(), c.expected.toString());
        // The names are those of the last save only. If they piled up, the second row would
        // already find two.
        ASSERT_EQ(d.applied_names().size(), 1);
    }
}

TEST_F(SettingsDialogParts, AutostartTogglesBelongToALiveStartSwitch)
{
    SettingsDialog& d = make_dialog();
    d.build_page(6);
    auto* toggle = qobject_cast<QWidget*>(d.page_context()->named_control(QStringLiteral("autostart_toggle")));
    // A bare QObject stands in for the switch, since own_by() needs only an object that is alive.
    QObject start_switch;
    StartupOptions* options = d.page_context()->page_part<StartupOptions>();
    ASSERT_NE(options, nullptr);
    options->own_by(&start_switch);
    // Control and store are set to opposite values, so the state after each load tells whether the
    // load touched the toggle.
    SettingsDialog::set_toggle_checked(toggle, true);
    store->setValue(QStringLiteral("app/autostart_enabled"), false);
    d.show();
    d.hide();
    EXPECT_TRUE(SettingsDialog::toggle_state(toggle)) << "left to the switch";
    // Without an owner the toggle belongs to the load again, which now brings in the stored false.
    options->own_by(nullptr);
    d.show();
    d.hide();
    EXPECT_FALSE(SettingsDialog::toggle_state(toggle));
}

// The Screenshot page edits the file-name rules and colour formats as copies; the dialog
// reloads, compares and saves only the copies it holds.
TEST_F(SettingsDialogParts, WorkingCopiesAreReloadedComparedAndSavedWhileEngaged)
{
    SettingsDialog& d = make_dialog();
    d.show();
    d.hide();
    EXPECT_FALSE(d.page_context()->page_part<FileNameRulesCopy>()) << "no page took a copy";
    EXPECT_FALSE(d.page_context()->page_part<ColorFormatsCopy>());
    // While no copy is held the key is left out of the collected values altogether, so a save
    // cannot overwrite the stored formats with an empty list.
    EXPECT_FALSE(d.collect_values().contains(QStringLiteral("magnifier_color_formats")));

    auto* anchor = new QWidget(&d);
    // The context takes over the copy, and page_part() finds it again by its type; the pointers
    // below are borrowed.
    d.page_context()->adopt_settings_page(make_file_name_rules_copy(anchor));
    d.page_context()->adopt_settings_page(make_color_formats_copy(anchor));
    FileNameRulesCopy* names = d.page_context()->page_part<FileNameRulesCopy>();
    ColorFormatsCopy* colors = d.page_context()->page_part<ColorFormatsCopy>();
    ASSERT_TRUE(names && colors);
    // Both copies are emptied, so that equal contents after the next load can only have come from
    // the settings.
    names->set(QStringList());
    colors->set(QList<ColorFormat>());
    d.show();
    d.hide();
    EXPECT_EQ(names->value(), file_name_rules(*settings));
    EXPECT_EQ(colors->value().size(), load_color_formats(settings.get()).size());

    QList<ColorFormat> formats = colors->value();
    // Changes nothing but the order, which has to be enough for the save to see a difference.
    std::swap(formats[0], formats[1]);
    colors->set(formats);
    d.flush_pending_save();
    EXPECT_EQ(d.applied_names(), QSet<QString>{"magnifier_color_formats"});
    // value(0) gives a default entry for an empty list where an index would be out of range, so a
    // failed save shows as a wrong name.
    EXPECT_EQ(load_color_formats(settings.get()).value(0).name, formats[0].name);

    QStringList rules = names->value();
    rules[0] = QStringLiteral("shot_{yyyy}");
    names->set(rules);
    d.flush_pending_save();
    EXPECT_EQ(d.applied_names(), QSet<QString>{"save_filename_patterns"});
    EXPECT_EQ(stored(QStringLiteral("app/save_filename_patterns")).toStringList(), rules);
    // Connected only after the two saves above, so it counts just the last flush, which has no
    // changes left to apply.
    int commits = 0;
    QObject::connect(&d, &SettingsDialog::settings_applied, [&commits] { ++commits; });
    d.flush_pending_save();
    EXPECT_EQ(commits, 0) << "the saved copies are the new baseline";
}

// The save routine's plain setters store exactly what they are given under their own paths,
// values the typed getters would correct included.
TEST_F(SettingsDialogParts, PlainSettersStoreTheirValueUnchecked)
{
    struct Case {
        std::function<void(ToolSettingsManager&)> set;
        const char* path;
        QVariant expected;
    };
    // The values are chosen to tempt a correction: an unknown level, a negative number of days, a
    // name with spaces around it. Whoever reads such a setting has to cope with them, as the
    // setters will not refuse them.
    const Case cases[] = {
        {[](ToolSettingsManager& s) { s.set_log_level(QStringLiteral("CHATTY")); }, "app/log_level", "CHATTY"},
        {[](ToolSettingsManager& s) { s.set_log_retention_days(-3); }, "app/log_retention_days", -3},
        {[](ToolSettingsManager& s) { s.set_save_dialog_style(QStringLiteral("retro")); }, "app/save_dialog_style",
         "retro"},
        {[](ToolSettingsManager& s) { s.set_translation_target_lang(QString()); }, "app/translation_target_lang", ""},
        {[](ToolSettingsManager& s) { s.set_ppocr_model(QStringLiteral(" m1 ")); }, "app/ppocr_model", " m1 "},
        {[](ToolSettingsManager& s) { s.set_double_click_copy_close(false); }, "app/double_click_copy_close", false},
        {[](ToolSettingsManager& s) { s.set_screenshot_watermark_auto(true); }, "app/screenshot_watermark_auto", true},
        {[](ToolSettingsManager& s) { s.set_log_dir(QStringLiteral("relative/logs")); }, "app/log_dir",
         "relative/logs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        c.set(*settings);
        // stored() reads apart from this manager, so pending values have to be written out before
        // it can see them.
        settings->sync();
        EXPECT_EQ(stored(QString::fromLatin1(c.path)).toString(), c.expected.toString());
    }
}

TEST_F(SettingsDialogParts, PagesInstallIntoTheirSlotsOnce)
{
    SettingsDialog& d = make_dialog();
    EXPECT_EQ(d.page_schedule().built_pages(), std::set<int>{0}) << "only the first page at construction";
    QWidget* placeholder = page_stack(d)->widget(5);
    // Made current before the build, because taking the current widget out of a QStackedWidget
    // moves it to another page. The installation has to select the slot again.
    page_stack(d)->setCurrentIndex(5);
    d.build_page(5);
    EXPECT_NE(page_stack(d)->widget(5), placeholder);
    EXPECT_EQ(page_stack(d)->currentIndex(), 5) << "the installed page stays current";
    QWidget* installed = page_stack(d)->widget(5);
    // A second build must leave the installed page alone; a new one would leave pointers to the
    // old controls dangling.
    d.build_page(5);
    EXPECT_EQ(page_stack(d)->widget(5), installed);
    d.build_page(9);
    EXPECT_FALSE(d.page_schedule().built(9)) << "no builder";
    // A late page's values not taken as saved would each be a change to the next save.
    d.flush_pending_save();
    EXPECT_FALSE(d.applied_names().contains(QStringLiteral("log_retention_combo"))) << "late pages join the baseline";
}

PageBuild failing_page(PageContext* context)
{
    PageScroll page = make_page_scroll(context);
    // The exception is thrown past this point, when the scroll area already exists and one section
    // is done, so the failure meets a half-built page.
    co_await NextSection{};
    throw std::runtime_error("card failed");
    co_return page.area;
}

TEST_F(SettingsDialogParts, AFailingBuilderKeepsThePlaceholder)
{
    SettingsDialog& d = make_dialog();
    // Replaced after the dialog was made, which works because the builder is taken from the table
    // when the page is built, not at construction.
    settings_page_builders()[11] = failing_page;
    QWidget* placeholder = page_stack(d)->widget(11);
    EXPECT_THROW(d.build_page(11), std::runtime_error);
    EXPECT_EQ(page_stack(d)->widget(11), placeholder);
    // The slot counts as dealt with after the first failure, so the builder is not called again
    // and its exception reaches a caller once.
    EXPECT_NO_THROW(d.build_page(11)) << "not built again";
}

TEST_F(SettingsDialogParts, TextStylesFollowTheTheme)
{
    QLabel label;
    apply_text_style(&label, 14, false, QString(), false);
    EXPECT_TRUE(label.styleSheet().endsWith("background: transparent;")) << "an empty extra adds nothing";
    apply_text_style(&label, 14, true, QStringLiteral("padding: 1px;"), false);
    // The weight follows from the third argument, and the extra text goes last, where in a style
    // sheet it wins over an earlier value of the same property.
    EXPECT_TRUE(label.styleSheet().endsWith("font-weight: 600; padding: 1px;"));
    const QString before = label.styleSheet();
    UIThemeManager* themes = UIThemeManager::instance();
    // The theme manager is shared by all tests, so the configured mode is kept and set again at
    // the end.
    const QVariant old_mode = theme_mode_name(themes->configured_mode());
    // The new mode is chosen from the running one, because the style sheet can differ only if the
    // theme really changes.
    themes->set_mode(themes->tokens().mode == 2 ? QStringLiteral("light") : QStringLiteral("dark"), false);
    // Gets only the label, so the size, weight and extra text must have been kept from
    // apply_text_style().
    reapply_text_styles(&label);
    EXPECT_NE(label.styleSheet(), before);
    themes->set_mode(old_mode, false);
}

TEST_F(SettingsDialogParts, HintRowDropsTheLightBulbOnly)
{
    QWidget parent;
    // Both bulbs go, but the spaces around them stay: the result begins with the space after the
    // first bulb and has a single one before "to".
    QWidget* row = make_hint_row(&parent, QStringLiteral("💡 Hold Shift 💡to snap"));
    const auto labels = row->findChildren<QLabel*>();
    // ASSERT, because the next line indexes the list and must not run on an empty one.
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0]->text(), " Hold Shift to snap");
}

} // namespace
} // namespace velqa::test
