// The general, hotkey and appearance pages inside the settings window over a throw-away
// settings.ini: what each page shows for stored values, what a change writes as a second reader
// of the file sees it, the hotkey conflict question and the page building in steps.
#include "settings_dialog/pages/hotkey_page.h"
#include "settings_dialog/pages/inapp_shortcuts.h"
#include "settings_dialog/pages/mouse_conflicts.h"
#include "settings_dialog/pages/settings_pages.h"
#include "tests/settings_dialog/dialog_fixture.h"
#include "tests/settings_dialog/dialog_widgets.h"
#include "tests/settings_dialog/question_answerer.h"
#include "tests/support/log_capture.h"
#include "tests/support/wait_until.h"

#include "core/global_constants.h"
#include "input/editors/hotkey_editor.h"
#include "input/editors/inapp_key_editor.h"
#include "input/editors/key_chip_line_edit.h"
#include "input/editors/mouse_binding_editor.h"
#include "save/upload/upload_target.h"
#include "save/upload/upload_target_dialog.h"
#include "settings/appearance_settings.h"
#include "settings/setting_keys.h"
#include "settings_dialog/setting_binding.h"
#include "settings_dialog/settings_page_kit.h"
#include "ui/i18n.h"
#include "ui/kit/buttons.h"
#include "ui/kit/inputs.h"
#include "ui/kit/labels.h"
#include "ui/kit/standard_dialog.h"
#include "ui/kit_settings.h"
#include "ui/ui_scale_manager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace velqa::test {
namespace {

// Positions in the dialog's page stack and in settings_page_builders(), not the order of the
// navigation. A page moved in the stack needs its number changed here too.
constexpr int kHotkeys = 0;
constexpr int kGeneral = 1;
constexpr int kAppearance = 3;
constexpr int kMouseSettingsPages = 10;

// Joins the test framework's fixture with the dialog fixture, so each test has its own settings
// store and its own dialog. The page builders are installed in the constructor, before a test can
// make a dialog that needs them.
class SettingsPages : public ::testing::Test, public DialogFixture {
  protected:
    SettingsPages() { install_settings_pages(); }

    // Builds the page in the dialog that is open, or in a new one after a reset. Two calls in a
    // row therefore put two pages into the same dialog, which the conflict tests across pages rely
    // on; a call after save_and_close reads the stored values afresh.
    SettingsDialog& dialog_on(int page)
    {
        SettingsDialog& d = dialog ? *dialog : make_dialog();
        d.build_page(page);
        return d;
    }
    // Saves what changed and drops the dialog, so a new one reads the file again.
    void save_and_close()
    {
        // The save has to come first: the reset destroys the controls that hold the unsaved
        // values. Afterwards the dialog pointer is null, so the helpers that look up controls must
        // wait for the next dialog_on.
        dialog->flush_pending_save();
        dialog.reset();
    }
    QComboBox* combo(const char* name) { return dialog->page_context()->combo_control(QString::fromLatin1(name)); }
    // Gives null when the named control is of another class. An action's first slot has the bare
    // name, its other slots end in "_2" to "_4".
    HotkeyEdit* hotkey(const char* name)
    {
        return qobject_cast<HotkeyEdit*>(dialog->page_context()->named_control(QString::fromLatin1(name)));
    }
    // Chooses an entry by its data rather than its text, so translated texts do not matter. The
    // assertions leave this helper alone, not the calling test. Choosing the entry that is already
    // current emits no index change, so the page sees no edit.
    static void select_data(QComboBox* box, const QVariant& data)
    {
        ASSERT_NE(box, nullptr);
        const int index = box->findData(data);
        ASSERT_GE(index, 0) << data.toString().toStdString();
        box->setCurrentIndex(index);
    }
};

// Every control of a number setting offers the key table's range, the one its reads and the
// import apply: a spin box or slider its very bounds, a list of choices only values inside it
// (the value each choice gives its write). A page that offers another range fails here by name.
TEST_F(SettingsPages, EveryNumberControlOffersItsKeysRange)
{
    // Walks the bindings of all pages rather than a list of names, so a number setting added later
    // is checked without a change here.
    SettingsDialog& d = make_dialog();
    d.build_all_pages();
    int checked = 0;
    for (const SettingBinding& binding : d.page_context()->bindings()) {
        // Bindings without a known key id, without a range or without a living control are passed
        // over. The counter shows at the end that the loop did not pass over all of them.
        const std::optional<SettingKeyId> id = setting_key_id(binding.key);
        const std::optional<KeyRange> range = id ? key_range(*id) : std::nullopt;
        if (!range || !binding.control)
            continue;
        SCOPED_TRACE((binding.name + QStringLiteral(" (") + binding.key + QLatin1Char(')')).toStdString());
        ++checked;
        if (const auto* spin = qobject_cast<const QSpinBox*>(binding.control.data())) {
            EXPECT_EQ(spin->minimum(), range->minimum);
            EXPECT_EQ(spin->maximum(), range->maximum);
        } else if (const auto* slider = qobject_cast<const ValueSlider*>(binding.control.data())) {
            EXPECT_EQ(slider->slider()->minimum(), range->minimum);
            EXPECT_EQ(slider->slider()->maximum(), range->maximum);
        } else if (auto* box = qobject_cast<QComboBox*>(binding.control.data())) {
            ASSERT_GT(box->count(), 0);
            // setting_of reads the current entry, so each one has to be selected before its value
            // can be read.
            for (int i = 0; i < box->count(); ++i) {
                box->setCurrentIndex(i);
                // A text that is no number converts to 0, which could lie inside the range and
                // pass unnoticed. The flag is therefore asserted before the bounds are compared.
                bool number = false;
                const double given = setting_of(binding.adapter, box).toDouble(&number);
                ASSERT_TRUE(number) << box->itemText(i).toStdString();
                EXPECT_GE(given, range->minimum) << box->itemText(i).toStdString();
                EXPECT_LE(given, range->maximum) << box->itemText(i).toStdString();
            }
        } else {
            // Another class of control needs a branch of its own here; until it has one, its
            // settings fail rather than go unchecked.
            ADD_FAILURE() << "a number setting shown by a control that offers no range";
        }
    }
    EXPECT_GT(checked, 0);
}

// A spin box or slider offering its key's whole range shows either bound whole, however long
// the number (a history limit of 2147483647), at both window scales, on the page it stands on.
TEST_F(SettingsPages, EveryNumberControlShowsItsBoundsWhole)
{
    for (const int percent : {100, 150}) {
        SCOPED_TRACE(percent);
        // The scale is set before the new dialog is made, so its controls are built and laid out
        // at that scale.
        DialogScaleManager::instance()->set_percent(percent);
        dialog.reset();
        SettingsDialog& d = make_dialog();
        d.build_all_pages();
        d.place_on_screen();
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        // Holds the number controls that have not been measured yet. A control leaves the list on
        // the first page where it is visible, and whatever remains after the last page is reported
        // by its key.
        std::vector<const QWidget*> unseen;
        for (const SettingBinding& binding : d.page_context()->bindings())
            if (binding.control && (qobject_cast<const QSpinBox*>(binding.control.data()) ||
                                    qobject_cast<const ValueSlider*>(binding.control.data())))
                unseen.push_back(binding.control.data());
        ASSERT_FALSE(unseen.empty());
        // Each page in turn, the developer page (out of the navigation) last.
        for (int page = 0; page <= page_stack(d)->count() && !unseen.empty(); ++page) {
            // The index one past the last page stands for the developer page: with 13 pages, 0 to
            // 12 go through show_page and 13 through show_developer_page.
            if (page < page_stack(d)->count())
                d.show_page(page, QString());
            else
                d.show_developer_page();
            // Lets the pending show and layout events run, since the widths read next are not
            // final before them.
            QCoreApplication::processEvents();
            std::erase_if(unseen, [](const QWidget* control) {
                // A control on another page, or one that has no width yet, stays in the list for a
                // later round.
                if (!control->isVisible() || control->width() == 0)
                    return false;
                SCOPED_TRACE(control->objectName().toStdString());
                if (const auto* spin = qobject_cast<const QSpinBox*>(control)) {
                    const auto* edit = spin->findChild<const QLineEdit*>();
                    if (!edit) {
                        ADD_FAILURE() << "a spin box without its line edit";
                        return true;
                    }
                    // The line edit keeps two pixels on either side of its text.
                    const int room = edit->contentsRect().width() - 4;
                    // A spin box leaves out group separators by default. Keeping them would
                    // measure "2,147,483,647" where the box shows "2147483647", and demand more
                    // room than is needed.
                    QLocale locale = spin->locale();
                    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
                    // Both bounds are measured because the smaller number can be the longer text,
                    // as -100 is against 50.
                    for (const int bound : {spin->minimum(), spin->maximum()})
                        EXPECT_GE(room, edit->fontMetrics().horizontalAdvance(spin->prefix() + locale.toString(bound) +
                                                                              spin->suffix()))
                            << bound;
                } else if (const auto* slider = qobject_cast<const ValueSlider*>(control)) {
                    // The slider's value stands in a separate label, so the room of that label
                    // counts and not the width of the slider.
                    const QLabel* label = slider->value_label();
                    for (const int bound : {slider->slider()->minimum(), slider->slider()->maximum()})
                        EXPECT_GE(label->contentsRect().width(),
                                  label->fontMetrics().horizontalAdvance(QString::number(bound)))
                            << bound;
                }
                // Taken off the list even if a width was too small, so a control is measured once
                // per scale and its failure is not repeated as one never shown.
                return true;
            });
        }
        // The list holds bare widget pointers, so the key is found by comparing them with the
        // bindings' controls. The dialog is still alive here, which keeps the pointers valid.
        for (const QWidget* control : unseen)
            for (const SettingBinding& binding : d.page_context()->bindings())
                if (binding.control == control)
                    ADD_FAILURE() << binding.key.toStdString() << " never shown on a page";
        d.hide();
    }
    // The scale manager outlives this test, so the scale goes back to 100 for the tests that
    // follow.
    DialogScaleManager::instance()->set_percent(100);
}

// Reads the groups from the page's layout, not from its child list, because the layout decides the
// order on the screen. The titles are compared with their English texts.
TEST_F(SettingsPages, GeneralPageGroupsComeInPageOrder)
{
    SettingsDialog& d = dialog_on(kGeneral);
    auto* area = qobject_cast<QScrollArea*>(page_stack(d)->widget(kGeneral));
    ASSERT_NE(area, nullptr);
    QStringList titles;
    auto* layout = qobject_cast<QVBoxLayout*>(area->widget()->layout());
    ASSERT_NE(layout, nullptr);
    for (int i = 0; i < layout->count(); ++i) {
        // Null for a stretch or a nested layout, which then adds nothing to the list. A widget
        // that is not a card group is noted as "hint"; one is expected, between Saving and Upload.
        QWidget* widget = layout->itemAt(i)->widget();
        if (auto* group = qobject_cast<SettingCardGroup*>(widget))
            titles << group->title_label->text();
        else if (widget)
            titles << QStringLiteral("hint");
    }
    EXPECT_EQ(titles, (QStringList{"General", "Saving", "hint", "Upload", "Annotation", "Smart Selection", "Appearance",
                                   "Magnifier", "Text Recognition", "Screen Recording", "Watermark"}));
}

// The classes and texts of a page's widgets in tree order.
QStringList widget_tree(QWidget* root)
{
    // The root itself is not listed. A label's line carries its text, such as "QLabel Saving" for
    // a plain label, so two trees with the same classes but different texts do not compare equal.
    QStringList out;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        QString line = QString::fromLatin1(widget->metaObject()->className());
        if (auto* label = qobject_cast<QLabel*>(widget))
            line += QLatin1Char(' ') + label->text();
        out << line;
    }
    return out;
}

// Cards that wrap their descriptions make a group's height depend on its width; a shown page
// must leave no group taller than its cards need at the width it got.
TEST_F(SettingsPages, ShownGroupsFitTheirCards)
{
    SettingsDialog& d = make_dialog();
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    d.show_page(kGeneral, QStringLiteral("capture"));
    auto* area = qobject_cast<QScrollArea*>(page_stack(d)->widget(kGeneral));
    ASSERT_NE(area, nullptr);
    const QList<SettingCardGroup*> groups = area->widget()->findChildren<SettingCardGroup*>();
    ASSERT_FALSE(groups.isEmpty());
    // Wrapped text settles its height over several rounds of layout, so the condition is polled
    // instead of being checked once after the page is shown.
    EXPECT_TRUE(wait_until([&] {
        return std::all_of(groups.begin(), groups.end(), [](SettingCardGroup* group) {
            // Asks the card layout what it needs at the width the group really got. A layout whose
            // height does not depend on its width answers -1, which the test for more than 0
            // rejects. The group may exceed the cards by less than dialog_px(80): if that is 80,
            // cards needing 300 allow heights from 300 to 379.
            const int cards = group->card_layout->heightForWidth(group->width());
            return group->height() <= group->maximumHeight() && cards > 0 && group->height() >= cards &&
                   group->height() - cards < dialog_px(80);
        });
    }));
    d.hide();
}

// Each step may leave only finished groups in the layout, and a page built step by step ends
// with the same controls as one built at once.
TEST_F(SettingsPages, PagesBuiltInStepsMatchPagesBuiltAtOnce)
{
    for (int page : {kHotkeys, kGeneral, kAppearance}) {
        SCOPED_TRACE(page);
        // A new dialog is made in each round, so the number of page contents is taken again before
        // the build starts.
        SettingsDialog& stepped = make_dialog();
        const int pages_before = page_stack(stepped)->findChildren<PageContent*>().size();
        // Calls the builder directly instead of going through build_page, which leaves the test to
        // resume it one step at a time. The call returns suspended: the count of page contents
        // must not change until the first resume.
        PageBuild build = settings_page_builders()[page](stepped.page_context());
        EXPECT_EQ(page_stack(stepped)->findChildren<PageContent*>().size(), pages_before)
            << "the call alone builds nothing";
        QVBoxLayout* layout = nullptr;
        PageContent* stepped_content = nullptr;
        while (!build.done()) {
            build.resume();
            // The first step has to create the page's content widget, exactly one more than
            // before. Later steps add to that same widget, so it and its layout are looked up just
            // once.
            if (!layout) {
                const QList<PageContent*> contents = page_stack(stepped)->findChildren<PageContent*>();
                ASSERT_EQ(contents.size(), pages_before + 1);
                stepped_content = contents.back();
                layout = qobject_cast<QVBoxLayout*>(stepped_content->layout());
            }
            // Checked after each step and not just at the end, because the window may be painted
            // between two steps; a group put into the layout before it has cards would show as an
            // empty frame.
            for (int i = 0; layout && i < layout->count(); ++i) {
                auto* group = qobject_cast<SettingCardGroup*>(layout->itemAt(i)->widget());
                if (group) {
                    EXPECT_FALSE(group->card_layout->isEmpty()) << group->title_label->text().toStdString();
                }
            }
        }
        ASSERT_NE(build.result(), nullptr);
        // The tree and the names are copied into string lists now, because the reset below
        // destroys the widgets they describe.
        const QStringList stepped_tree = widget_tree(stepped_content);
        const QStringList stepped_names = stepped.page_context()->named_control_names();
        dialog.reset();
        // The dialog was dropped, so this makes a second one and builds the same page through
        // build_page. Comparing class names, label texts and registered names finds a control that
        // one of the two ways leaves out or adds twice.
        SettingsDialog& direct = dialog_on(page);
        auto* area = qobject_cast<QScrollArea*>(page_stack(direct)->widget(page));
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(widget_tree(area->widget()), stepped_tree);
        EXPECT_EQ(direct.page_context()->named_control_names(), stepped_names);
        dialog.reset();
    }
}

// Each row: the control, the value the user gives it, the stored path and what it then holds.
TEST_F(SettingsPages, GeneralPageChangesRoundTrip)
{
    // The choice is the entry's data in the box and stored is what the file must hold. The two are
    // kept apart so that a box whose data differs from its stored form can be added as a row.
    struct Case {
        const char* name;
        QVariant choice;
        const char* path;
        QVariant stored;
    };
    const Case combos[] = {
        {"capture_engine_combo", "hdr", "app/capture_engine", "hdr"},
        {"screenshot_format_combo", "WEBP", "app/screenshot_format", "WEBP"},
        {"png_compression_combo", "high", "app/png_compression", "high"},
        {"pdf_page_size_combo", "a4_landscape", "app/pdf_page_size", "a4_landscape"},
        {"save_dialog_style_combo", "classic", "app/save_dialog_style", "classic"},
        {"smart_mode_combo", "element", "app/smart_selection_mode", "element"},
        {"_selection_border_combo", 8, "app/selection_border_width", 8},
        {"_selection_handle_combo", "corners", "app/selection_handle_style", "corners"},
        {"_selection_handle_size_combo", "large", "app/selection_handle_size", "large"},
    };
    struct Switch {
        const char* name;
        const char* path;
    };
    // Each switch is turned to the opposite of its default.
    const Switch switches[] = {
        {"save_toggle", "app/screenshot_save_enabled"},
        {"screenshot_pin_save_toggle", "app/screenshot_pin_save_enabled"},
        {"screenshot_save_original_toggle", "app/screenshot_save_original_enabled"},
        {"clipboard_file_reference_toggle", "app/clipboard_file_reference_enabled"},
        {"smart_animation_toggle", "app/smart_selection_animation"},
        {"magnifier_enabled_toggle", "app/magnifier_enabled"},
        {"magnifier_grid_toggle", "app/magnifier_grid"},
        {"magnifier_selection_toggle", "app/magnifier_selection"},
        {"magnifier_hint_toggle", "app/magnifier_hint"},
        {"watermark_auto_toggle", "app/screenshot_watermark_auto"},
    };
    // The selection's look is kept in a shared object, not in the dialog. It must be attached to
    // this test's settings before the page is built, or the page would show and change values of
    // another store.
    AppearanceSettings::instance().attach(settings.get());
    dialog_on(kGeneral);
    for (const Case& c : combos)
        select_data(combo(c.name), c.choice);
    // Remembers the state each switch was given, for the check of the file and again for the
    // reopened page.
    QMap<QString, bool> flipped;
    for (const Switch& s : switches) {
        QWidget* control = qobject_cast<QWidget*>(dialog->page_context()->named_control(QString::fromLatin1(s.name)));
        ASSERT_NE(control, nullptr) << s.name;
        // Derived from the state shown instead of being fixed to on or off. A switch set to what
        // it already was would pass even if the save never wrote it.
        flipped[s.name] = !SettingsDialog::toggle_state(control);
        SettingsDialog::set_toggle_checked(control, flipped[s.name]);
    }
    // These two switches are reached through their setting keys, not through control names.
    for (const char* key : {"capture_include_cursor", "capture_fullscreen_crosshair"})
        SettingsDialog::set_toggle_checked(dialog->page_context()->bound_widget(QString::fromLatin1(key)), true);
    auto* slider =
        qobject_cast<ValueSlider*>(dialog->page_context()->named_control(QStringLiteral("screenshot_quality_slider")));
    ASSERT_NE(slider, nullptr);
    slider->slider()->setValue(42);
    save_and_close();

    // The file keeps text, so numbers are compared as strings: the border width 8 has to come back
    // as "8".
    for (const Case& c : combos)
        EXPECT_EQ(stored(QString::fromLatin1(c.path)).toString(), c.stored.toString()) << c.name;
    for (const Switch& s : switches)
        EXPECT_EQ(stored(QString::fromLatin1(s.path)).toBool(), flipped[s.name]) << s.name;
    EXPECT_TRUE(stored(QStringLiteral("app/capture_include_cursor")).toBool());
    EXPECT_TRUE(stored(QStringLiteral("app/capture_fullscreen_crosshair")).toBool());
    EXPECT_EQ(stored(QStringLiteral("app/screenshot_quality")).toInt(), 42);
    // The mode box stands for two settings. Choosing "element" must switch smart selection on as
    // well as store the mode.
    EXPECT_TRUE(stored(QStringLiteral("app/smart_selection")).toBool());

    // save_and_close dropped the dialog, so this one takes its values from the settings and not
    // from controls left over from the first half.
    dialog_on(kGeneral);
    for (const Case& c : combos)
        EXPECT_EQ(combo(c.name)->currentData().toString(), c.choice.toString()) << c.name;
    for (const Switch& s : switches) {
        auto* control = qobject_cast<QWidget*>(dialog->page_context()->named_control(QString::fromLatin1(s.name)));
        EXPECT_EQ(SettingsDialog::toggle_state(control), flipped[s.name]) << s.name;
    }
    EXPECT_EQ(dialog->page_context()->slider_control(QStringLiteral("screenshot_quality_slider"))->slider()->value(),
              42);
}

// Stored values the lists lack or spell otherwise show as the page's documented choice.
TEST_F(SettingsPages, GeneralPageShowsOddStoredValuesAsListedChoices)
{
    // Written straight into the store, because the settings object might refuse or correct such
    // values. It has to happen before the dialog is made, which reads them.
    store->setValue(QStringLiteral("app/screenshot_format"), QStringLiteral("webp"));
    store->setValue(QStringLiteral("app/smart_selection"), false);
    // The switch that is off wins over the stored mode: the box shows "off", not "element".
    store->setValue(QStringLiteral("app/smart_selection_mode"), QStringLiteral("element"));
    store->setValue(QStringLiteral("app/save_dialog_style"), QStringLiteral("retro"));
    store->setValue(QStringLiteral("app/screenshot_quality"), 400);
    store->sync();
    AppearanceSettings& look = AppearanceSettings::instance();
    look.attach(settings.get());
    // Set on the shared object, past any list of choices. With 7 not offered, the box shows "1px"
    // and must not gain a "7px" entry.
    look.selection_border_width = 7;
    // The swatch shows the color without its alpha, so 77 does not appear in the expected text. A
    // color chosen later gets the alpha 120, whatever was there before.
    look.mask_color = QColor(10, 20, 30, 77);
    dialog_on(kGeneral);
    EXPECT_EQ(combo("screenshot_format_combo")->currentText(), QStringLiteral("WebP"));
    EXPECT_EQ(combo("smart_mode_combo")->currentData().toString(), QStringLiteral("off"));
    EXPECT_EQ(combo("save_dialog_style_combo")->currentData().toString(), QStringLiteral("modern"));
    EXPECT_EQ(combo("_selection_border_combo")->currentText(), QStringLiteral("1px"));
    EXPECT_EQ(combo("_selection_border_combo")->findText(QStringLiteral("7px")), -1);
    EXPECT_EQ(combo("_selection_border_combo")->findText(QStringLiteral("9px")), -1);
    // A quality past 100 reads as 100, as the saves clamp it.
    EXPECT_EQ(dialog->page_context()->slider_control(QStringLiteral("screenshot_quality_slider"))->slider()->value(),
              100);
    auto* swatch =
        qobject_cast<ColorSwatchButton*>(dialog->page_context()->named_control(QStringLiteral("_mask_color_btn")));
    ASSERT_NE(swatch, nullptr);
    EXPECT_EQ(swatch->swatch(), QStringLiteral("rgb(10, 20, 30)"));

    // Nothing the page set while building counts as a change.
    const QStringList before = stored_keys();
    // The shown choices differ from the stored texts, and a save that compared the two would
    // write. The key list finds added keys and the format's value finds a rewritten one: "webp"
    // must stay as it was, although the box shows the "WebP" entry.
    dialog->flush_pending_save();
    EXPECT_EQ(stored_keys(), before);
    EXPECT_EQ(stored(QStringLiteral("app/screenshot_format")).toString(), QStringLiteral("webp"));

    // Now the user makes real choices. Smart selection was stored as off, so picking "window" has
    // to write the switch and the mode together.
    select_data(combo("smart_mode_combo"), QStringLiteral("window"));
    show_setting(ControlAdapter::color, swatch, QColor(200, 100, 50));
    save_and_close();
    EXPECT_TRUE(stored(QStringLiteral("app/smart_selection")).toBool());
    EXPECT_EQ(stored(QStringLiteral("app/smart_selection_mode")).toString(), QStringLiteral("window"));
    EXPECT_EQ(look.mask_color, QColor(200, 100, 50, 120));
    // The look object outlives this test, so the mask color and the border width are set again
    // instead of staying at the values used here.
    look.mask_color = AppearanceSettings::default_mask_color();
    look.selection_border_width = 4;
}

TEST_F(SettingsPages, HotkeyPageShowsStoredSlotsAndMarksDuplicates)
{
    // The fields are an action's four slots in order, and an empty string is a free slot. The same
    // binding goes into translation's second slot and screen annotation's first, so both of those
    // editors must carry the mark while translation's first slot stays clear.
    settings->set_global_hotkeys(QStringLiteral("translation"),
                                 {QStringLiteral("ctrl+shift+t"), QStringLiteral("alt+f9"), QString(), QString()});
    settings->set_global_hotkeys(QStringLiteral("screen_annotation"),
                                 {QStringLiteral("alt+f9"), QString(), QString(), QString()});
    dialog_on(kHotkeys);
    EXPECT_EQ(hotkey("translation_hotkey_edit")->text(), QStringLiteral("ctrl+shift+t"));
    EXPECT_EQ(hotkey("translation_hotkey_edit_2")->text(), QStringLiteral("alt+f9"));
    EXPECT_FALSE(hotkey("translation_hotkey_edit_2")->duplicate_error().isEmpty());
    EXPECT_FALSE(hotkey("screen_annotation_hotkey_edit")->duplicate_error().isEmpty());
    EXPECT_TRUE(hotkey("translation_hotkey_edit")->duplicate_error().isEmpty());
}

TEST_F(SettingsPages, HotkeyOwnersCarryTheirSlotNumber)
{
    dialog_on(kHotkeys);
    struct Case {
        const char* name;
        const char* label;
    };
    // The first slot is named by its action alone; the later ones add their number in parentheses.
    // The label is what the conflict question shows, so the user can tell four editors of one
    // action apart.
    const Case cases[] = {{"hotkey_input", "Screenshot"},
                          {"hotkey_input_2", "Screenshot (2)"},
                          {"clipboard_hotkey_edit_3", "Clipboard (3)"},
                          {"screen_annotation_hotkey_edit_4", "Screen Annotation (4)"}};
    for (const Case& c : cases)
        EXPECT_EQ(hotkey_edit_owner(dialog->page_context(), hotkey(c.name)).label, QString::fromLatin1(c.label))
            << c.name;
    // An editor the page never registered has no owner, and the lookup reports that instead of
    // giving a wrong label.
    HotkeyEdit stray;
    EXPECT_FALSE(hotkey_edit_owner(dialog->page_context(), &stray).found);
}

TEST_F(SettingsPages, BindingIdentityIgnoresOrderAndCase)
{
    // Two texts are the same binding when they hold the same modifiers and key, in any order and
    // case. Comparing the raw texts would miss that "Shift+Ctrl+A" and "ctrl+shift+a" collide.
    EXPECT_EQ(hotkey_binding_identity(QStringLiteral("Shift+Ctrl+A")),
              hotkey_binding_identity(QStringLiteral("ctrl+shift+a")));
    EXPECT_NE(hotkey_binding_identity(QStringLiteral("ctrl+a")),
              hotkey_binding_identity(QStringLiteral("ctrl+shift+a")));
    // Modifiers without a key have no identity, and neither do blanks. A half-typed "ctrl+" thus
    // cannot conflict with another one.
    for (const char* none : {"", "  ", "ctrl+", "ctrl+shift+"})
        EXPECT_FALSE(hotkey_binding_identity(QString::fromLatin1(none)).has_value()) << none;
}

// A binding typed into one slot that another editor holds: Yes moves it, No restores the slot's
// stored text (not what the editor held a moment before).
TEST_F(SettingsPages, ConflictQuestionMovesOrRestoresTheBinding)
{
    struct Case {
        const char* answer;
        const char* screenshot_slot_2;
        const char* pin_slot_1;
    };
    // Yes leaves the binding in the screenshot slot and empties the pin's; No brings back "f7" and
    // leaves the pin's alone.
    const Case cases[] = {{"Yes", "ctrl+2", ""}, {"No", "f7", "ctrl+2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        settings->set_global_hotkeys(QStringLiteral("screenshot"),
                                     {settings->hotkey(), QStringLiteral("f7"), QString(), QString()});
        settings->set_global_hotkeys(QStringLiteral("pin_clipboard"),
                                     {QStringLiteral("ctrl+2"), QString(), QString(), QString()});
        dialog_on(kHotkeys);
        // An unsaved step between the stored "f7" and the conflict. Without it, No could restore
        // the text shown last and still pass; now that would give "f8".
        hotkey("hotkey_input_2")->setText(QStringLiteral("f8"));
        // Must exist before the text is set: the question opens inside setText, which does not
        // return until somebody answers it.
        QuestionAnswerer answerer(QString::fromLatin1(c.answer));
        hotkey("hotkey_input_2")->setText(QStringLiteral("Ctrl+2"));
        const Question& seen = answerer.seen;
        EXPECT_EQ(seen.title, QStringLiteral("Shortcut Conflict"));
        EXPECT_TRUE(seen.text.contains(QStringLiteral("is already used by \"Pin\"."))) << seen.text.toStdString();
        // Lowered before comparing because the slot may keep the text as typed, "Ctrl+2", while
        // the expected values are in lower case.
        EXPECT_EQ(hotkey("hotkey_input_2")->text().toLower(), QString::fromLatin1(c.screenshot_slot_2));
        EXPECT_EQ(hotkey("pin_clipboard_hotkey_edit")->text(), QString::fromLatin1(c.pin_slot_1));
        dialog.reset();
    }
}

TEST_F(SettingsPages, NoQuestionForTheStoredBindingOrWhileLoading)
{
    // Two actions start out sharing "alt+f9", a conflict that is already stored. The clipboard
    // keeps its first and third slots filled with the second one free, so the later question has
    // to name slot 3 and not the second filled one.
    settings->set_global_hotkeys(QStringLiteral("translation"),
                                 {QStringLiteral("alt+f9"), QString(), QString(), QString()});
    settings->set_global_hotkeys(QStringLiteral("screen_annotation"),
                                 {QStringLiteral("alt+f9"), QString(), QString(), QString()});
    settings->set_global_hotkeys(QStringLiteral("clipboard"),
                                 {QStringLiteral("ctrl+3"), QString(), QStringLiteral("alt+f10"), QString()});
    dialog_on(kHotkeys);
    {
        QuestionAnswerer answerer(QStringLiteral("No"));
        // Back to the slot's stored binding, which another slot also holds.
        hotkey("translation_hotkey_edit")->setText(QStringLiteral("f6"));
        // Returning to the slot's own stored binding is no new conflict, so no question comes up
        // even though screen annotation holds it too. Both editors keep their duplicate marks, as
        // checked after the block.
        hotkey("translation_hotkey_edit")->setText(QStringLiteral("alt+f9"));
        {
            // While this guard lives, a text set by code counts as loading and raises no question,
            // although the clipboard holds "ctrl+3". The inner block ends it before the next edit,
            // which is an ordinary one again.
            const PageContext::Loading loading(*dialog->page_context());
            hotkey("hotkey_input_2")->setText(QStringLiteral("ctrl+3"));
        }
        hotkey("hotkey_input_4")->setText(QStringLiteral("ctrl+"));
        EXPECT_TRUE(answerer.seen.title.isEmpty()) << answerer.seen.text.toStdString();
    }
    EXPECT_FALSE(hotkey("translation_hotkey_edit")->duplicate_error().isEmpty());
    EXPECT_FALSE(hotkey("screen_annotation_hotkey_edit")->duplicate_error().isEmpty());

    // The answerer that says No has gone with its block, so this one alone meets the question. Yes
    // takes the binding from the clipboard's third slot and leaves that slot empty.
    QuestionAnswerer answerer(QStringLiteral("Yes"));
    hotkey("pin_clipboard_hotkey_edit_2")->setText(QStringLiteral("alt+f10"));
    EXPECT_TRUE(answerer.seen.text.contains(QStringLiteral("\"Clipboard (3)\""))) << answerer.seen.text.toStdString();
    EXPECT_EQ(hotkey("clipboard_hotkey_edit_3")->text(), QString());
}

// With no language stored the running one is the choice, also on a page built after the load.
TEST_F(SettingsPages, AppearancePageBuiltAfterTheLoadShowsTheRunningLanguage)
{
    // Puts the running language back when the test ends, also when an assertion leaves it early.
    // The language code is shared by the whole process.
    struct Running {
        QString code = current_language_code();
        ~Running() { set_current_language_code(code); }
    } running;
    set_current_language_code(QStringLiteral("en"));
    store->remove(QStringLiteral("app/language"));
    SettingsDialog& d = make_dialog();
    // Showing the window once lets it load its values while the appearance page does not exist
    // yet. The page built afterwards gets nothing from that load and has to find the running
    // language by itself.
    d.show();
    d.hide();
    d.build_page(kAppearance);
    EXPECT_EQ(combo("language_combo")->currentData().toString(), QStringLiteral("en"));
}

TEST_F(SettingsPages, AppearancePageShowsAndSavesItsChoices)
{
    // A style the list does not offer. The box shows "modern" for it, but merely opening and
    // saving the page must leave "fancy" in the file, as checked below.
    store->setValue(QStringLiteral("app/color_picker_style"), QStringLiteral("fancy"));
    store->sync();
    AppearanceSettings::instance().attach(settings.get());
    dialog_on(kAppearance);
    EXPECT_EQ(combo("language_combo")->currentText(), QStringLiteral("日本語"));
    EXPECT_EQ(combo("_color_picker_style_combo")->currentData().toString(), QStringLiteral("modern"));
    EXPECT_EQ(combo("_ui_scale_combo")->count(), 8);
    EXPECT_EQ(combo("_ui_scale_combo")->currentData().toInt(), UIScaleManager::instance()->percent());

    const QStringList before = stored_keys();
    dialog->flush_pending_save();
    EXPECT_EQ(stored_keys(), before);
    EXPECT_EQ(stored(QStringLiteral("app/color_picker_style")).toString(), QStringLiteral("fancy"));

    // Sets the swatch the way a chosen color would. The same red has two spellings: "rgb(255, 0,
    // 0)" on the swatch and "#ff0000" in the file.
    show_setting(ControlAdapter::color,
                 qobject_cast<QWidget*>(dialog->page_context()->named_control(QStringLiteral("_theme_color_btn"))),
                 QColor(255, 0, 0));
    EXPECT_EQ(
        qobject_cast<ColorSwatchButton*>(dialog->page_context()->named_control(QStringLiteral("_theme_color_btn")))
            ->swatch(),
        QStringLiteral("rgb(255, 0, 0)"));
    select_data(combo("_color_picker_style_combo"), QStringLiteral("system"));
    save_and_close();
    EXPECT_EQ(stored(QStringLiteral("app/theme_color")).toString(), QStringLiteral("#ff0000"));
    EXPECT_EQ(stored(QStringLiteral("app/color_picker_style")).toString(), QStringLiteral("system"));
}

TEST_F(SettingsPages, ScaleChoiceEmitsOneChangeOnlyWhenItDiffers)
{
    UIScaleManager* scale = UIScaleManager::instance();
    // Ties the scale manager to this test's store. The lambda ignores its argument and hands out
    // the same store for whatever is asked.
    StoreKitSettings kit([this](const QString&) { return store.get(); });
    scale->init(&kit);
    const int original = scale->percent();
    dialog_on(kAppearance);
    // Created after the page is built, so signals sent during the build do not count.
    QSignalSpy changes(scale, &UIScaleManager::scale_changed);
    // Choosing the current percentage must send nothing, even through a save. The next choice,
    // 125, must send exactly one signal: one from the box and another from the save would make
    // two.
    select_data(combo("_ui_scale_combo"), original);
    dialog->flush_pending_save();
    EXPECT_EQ(changes.count(), 0);
    select_data(combo("_ui_scale_combo"), 125);
    save_and_close();
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(scale->percent(), 125);
    EXPECT_EQ(stored(QStringLiteral("app/ui_scale_percent")).toInt(), 125);
    // The manager outlives the test, so its percentage is put back first. Then it is detached,
    // because the kit object it points to ends with this function.
    scale->set_percent(original);
    scale->init(nullptr);
}

class InAppShortcuts : public SettingsPages {
  protected:
    // Finds an in-app key's editor by the key's id, which is also the name of its setting under
    // "inapp/".
    QLineEdit* key(const char* id) { return inapp_editor(dialog->page_context(), QString::fromLatin1(id)); }
    // Types a binding into an in-app editor and answers the question it may raise.
    Question type_key(const char* id, const char* text, const char* answer = "No")
    {
        // Created before the text is set, because a conflict opens its question inside setText.
        // The answer No is the default, so an unexpected question undoes the edit instead of
        // hiding the conflict. An empty title in the result means nothing was asked.
        QuestionAnswerer answerer(QString::fromLatin1(answer));
        key(id)->setText(QString::fromLatin1(text));
        return answerer.seen;
    }
};

// The page's key editors: one for each key row the page's collection shows, in the page's order,
// each in the window its group's keys run in, recording what that key's handling can run. A
// group's editors record a middle click and a key that edits text unless the group's window
// takes no middle click (the clipboard window's key handlings take key presses alone); the
// editors that refuse more than their group are listed: the pin's reset size leaves its middle
// click to the Mouse Shortcuts page, and a key pressed where a text field has the focus (the
// quick-edit popup's, the search's) takes no key that edits text.
TEST_F(InAppShortcuts, EachEditorStandsInItsWindowAndRecordsWhatItsKeyCanRun)
{
    struct Window {
        const char* group;
        const char* scope;
        bool middle_click;
    };
    // The rows stand in the order of the page's shortcut groups and are paired with them by index.
    // A new or moved group has to be entered at the same place here.
    const Window windows[] = {
        {"Screenshot Window", "screenshot", true},
        {"Annotation Tools", "screenshot", true},
        {"Pinned Window", "pin", true},
        {"Clipboard Window", "clipboard", false},
    };
    struct Refusal {
        const char* id;
        bool middle_click;
        bool text_keys;
    };
    // The exceptions to the group's rule. The editors listed with no text keys are the ones whose
    // key is pressed while a text field has the focus, where a plain Left must move the cursor.
    const Refusal refusals[] = {
        {"inapp_pin_reset_size", false, true},
        {"inapp_clipboard_edit_save", false, false},
        {"inapp_clipboard_edit_save_paste", false, false},
        {"inapp_clipboard_edit_paste", false, false},
        {"inapp_clipboard_search", false, false},
    };
    struct Row {
        QString id;
        QString scope;
        bool middle_click = true;
        bool text_keys = true;
    };
    std::vector<Row> rows;
    const std::vector<ShortcutGroupRows>& groups = inapp_shortcut_groups();
    // Asserted before the loop, which uses the group's index to read the windows array; one group
    // more would read past its end.
    ASSERT_EQ(groups.size(), std::size(windows));
    for (std::size_t g = 0; g < groups.size(); ++g) {
        EXPECT_STREQ(groups[g].title.source(), windows[g].group);
        // A row with a key_set has no key editor of its own, so it is left out of the expected
        // list.
        for (const ShortcutRow& row : groups[g].rows)
            if (!row.key_set)
                rows.push_back(
                    {command_key_id(row.key), QString::fromLatin1(windows[g].scope), windows[g].middle_click});
    }
    for (const Refusal& refusal : refusals) {
        // An id missing from the page fails here by name, so a renamed or removed key cannot leave
        // a dead exception behind.
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.id == refusal.id; });
        ASSERT_NE(row, rows.end()) << refusal.id << " is no key the page shows";
        row->middle_click = refusal.middle_click;
        row->text_keys = refusal.text_keys;
    }
    dialog_on(kHotkeys);
    QStringList ids;
    // The ids are gathered in the order the page registered its editors and compared as a list, so
    // a missing, doubled or misplaced editor shows up.
    for (const InAppEditor& entry : inapp_entries(dialog->page_context()))
        ids << entry.id;
    QStringList expected;
    for (const Row& row : rows)
        expected << row.id;
    EXPECT_EQ(ids, expected) << "one editor for each key the page shows, in its order";

    // What an editor records of one input, each on an empty editor, so that none meets another's.
    const auto recorded = [](QLineEdit* editor, QEvent& input) {
        // Emptied before the input, so the result comes from this input alone, and again
        // afterwards, so the next editor does not collide with a binding left here. sendEvent
        // delivers at once and needs no focus.
        editor->setText(QString());
        QApplication::sendEvent(editor, &input);
        const QString text = editor->text();
        editor->setText(QString());
        return text;
    };
    // All three modifiers together make a binding the page does not use elsewhere, so recording it
    // raises no conflict question.
    const Qt::KeyboardModifiers held = Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier;
    QuestionAnswerer answerer(QStringLiteral("No"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id.toStdString());
        QLineEdit* editor = inapp_editor(dialog->page_context(), row.id);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(inapp_key_scope(dialog->page_context(), row.id), row.scope);
        QMouseEvent middle(QEvent::MouseButtonPress, QPointF(4, 4), editor->mapToGlobal(QPointF(4, 4)),
                           Qt::MiddleButton, Qt::MiddleButton, held);
        // Compares two truths: the click was recorded, and the click should be. An editor that
        // wrongly accepts the middle click fails just like one that wrongly refuses it.
        EXPECT_EQ(recorded(editor, middle) == QLatin1String("ctrl+shift+alt+mousemiddle"), row.middle_click);
        // Left without a modifier is the sample of a key that edits text.
        QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
        EXPECT_EQ(recorded(editor, left) == QLatin1String("left"), row.text_keys);
        // A chord with a function key edits no text, so even the editors with the strictest rules
        // must record it. This shows that a refusal above was not an editor that records nothing.
        QKeyEvent chord(QEvent::KeyPress, Qt::Key_F7, held);
        EXPECT_EQ(recorded(editor, chord), QStringLiteral("ctrl+shift+alt+f7"));
    }
    EXPECT_TRUE(answerer.seen.title.isEmpty()) << "no binding recorded here meets another";
}

TEST_F(InAppShortcuts, ConflictsStayWithinAWindowScope)
{
    dialog_on(kHotkeys);
    // The letter "s" belongs to the cursor tool, in the same window. Yes empties that editor and
    // keeps the letter for the rectangle.
    const Question asked = type_key("inapp_tool_rect", "s", "Yes");
    EXPECT_EQ(asked.title, QStringLiteral("Shortcut Conflict"));
    EXPECT_TRUE(asked.text.contains(QStringLiteral("\"Select / Cursor\""))) << asked.text.toStdString();
    EXPECT_EQ(key("inapp_tool_cursor")->text(), QString());
    EXPECT_EQ(key("inapp_tool_rect")->text(), QStringLiteral("s"));

    // The screenshot window's "ctrl+s" is no conflict for the pinned window.
    EXPECT_TRUE(type_key("inapp_copy_pin_text", "ctrl+s").title.isEmpty());
    EXPECT_EQ(key("inapp_copy_pin_text")->text(), QStringLiteral("ctrl+s"));

    // Case and blanks do not make another binding; No restores the stored one.
    const Question again = type_key("inapp_tool_pen", " S ", "No");
    EXPECT_TRUE(again.text.contains(QStringLiteral("\"Rectangle\""))) << again.text.toStdString();
    EXPECT_EQ(key("inapp_tool_pen")->text(), QStringLiteral("p"));
    // An id without a label is shown as it is, so a question never has an empty name in it.
    EXPECT_EQ(inapp_key_label(QStringLiteral("inapp_nowhere")), QStringLiteral("inapp_nowhere"));
}

// The save's log line names the key's setting, not its editor.
TEST_F(InAppShortcuts, TheSaveLogNamesTheKeysSetting)
{
    dialog_on(kHotkeys);
    // Starts after the page is built, so the lines counted below come from the edit and its save.
    LogCapture log;
    type_key("inapp_confirm", "ctrl+shift+k");
    dialog->flush_pending_save();
    EXPECT_EQ(stored(QStringLiteral("inapp/inapp_confirm")).toString(), QStringLiteral("ctrl+shift+k"));
    const QStringList lines = log.text().split(QLatin1Char('\n')).filter(QStringLiteral("Settings saved:"));
    // Exactly one save line may appear, and its end is compared, so a second name after the key's
    // would fail too.
    ASSERT_EQ(lines.size(), 1) << log.text().toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("Settings saved: inapp_confirm"))) << lines[0].toStdString();
}

TEST_F(InAppShortcuts, AKeyTakenByAGlobalHotkeyIsMarkedButKept)
{
    dialog_on(kHotkeys);
    auto* editor = qobject_cast<KeyChipLineEdit*>(key("inapp_thumbnail"));
    ASSERT_NE(editor, nullptr);
    // The screenshot hotkey holds "ctrl+1". A global hotkey is not part of any window's keys, so
    // the in-app editor gets a mark and a tooltip but keeps its text; a question answered No would
    // have put the old key back.
    type_key("inapp_thumbnail", "ctrl+1");
    EXPECT_TRUE(editor->error_highlight());
    EXPECT_FALSE(editor->toolTip().isEmpty());
    // The mark has to follow changes in the other editor: emptying the hotkey removes it without a
    // touch on the in-app row.
    hotkey("hotkey_input")->setText(QString());
    EXPECT_FALSE(editor->error_highlight());
    EXPECT_TRUE(editor->toolTip().isEmpty());
    // The clash is set up again before saving, to show that a marked key is still written.
    hotkey("hotkey_input")->setText(QStringLiteral("ctrl+1"));
    save_and_close();
    EXPECT_EQ(stored(QStringLiteral("inapp/inapp_thumbnail")).toString(), QStringLiteral("ctrl+1"));
}

// The reset row never shows the middle click it may hold, and saving other rows leaves it.
TEST_F(InAppShortcuts, MiddleClickResetSurvivesSavingOtherKeys)
{
    // Neither stored value is offered for its row, so both editors stay empty. An empty editor
    // must not be taken for a cleared key, or saving another row would wipe the middle click out
    // of the file.
    settings->set_inapp_shortcut(QStringLiteral("inapp_pin_reset_size"), QStringLiteral("mousemiddle"));
    settings->set_inapp_shortcut(QStringLiteral("inapp_undo"), QStringLiteral("esc"));
    dialog_on(kHotkeys);
    EXPECT_EQ(key("inapp_pin_reset_size")->text(), QString());
    EXPECT_EQ(key("inapp_undo")->text(), QString());
    type_key("inapp_redo", "ctrl+shift+z");
    // An unfinished binding is not saved: the pin's lock key still reads as "l" after the save.
    type_key("inapp_pin_lock", "ctrl+");
    save_and_close();
    EXPECT_EQ(stored(QStringLiteral("inapp/inapp_pin_reset_size")).toString(), QStringLiteral("mousemiddle"));
    EXPECT_EQ(stored(QStringLiteral("inapp/inapp_redo")).toString(), QStringLiteral("ctrl+shift+z"));
    EXPECT_EQ(settings->inapp_shortcut(QStringLiteral("inapp_pin_lock")), QStringLiteral("l"));
}

TEST_F(InAppShortcuts, PickKeysOfBindings)
{
    // Pairs of a binding and the pick key it would take away. Letters count with or without Shift,
    // and case and blanks drop out, so " Z " gives "z". Of the digits, 7 is a pick key and 0 is
    // not; Ctrl or Alt, named keys and an empty binding give nothing.
    const std::pair<const char*, const char*> cases[] = {
        {"a", "a"},  {"shift+a", "a"}, {"7", "7"},    {" Z ", "z"},   {"ctrl+a", ""}, {"0", ""},
        {"tab", ""}, {"f1", ""},       {"alt+3", ""}, {"ctrl+f", ""}, {"", ""},
    };
    for (const auto& [text, pick] : cases)
        EXPECT_EQ(pick_key_of(QString::fromLatin1(text)), QString::fromLatin1(pick)) << text;
}

TEST_F(InAppShortcuts, ClipboardKeysAndPickModeKeepApart)
{
    struct Case {
        const char* mode;
        const char* binding;
        bool asks;
        const char* mode_after;
    };
    // Letters and digits are separate halves of the pick keys. With both active, taking "a" gives
    // up the letters and leaves "digits", and taking "5" leaves "letters". With digits alone, "a"
    // is free and nothing is asked.
    const Case cases[] = {
        {"both", "a", true, "digits"},
        {"both", "5", true, "letters"},
        {"digits", "a", false, "digits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.binding);
        settings->set_value(QStringLiteral("inapp_clipboard_pick_mode"), QString::fromLatin1(c.mode));
        dialog_on(kHotkeys);
        const Question asked = type_key("inapp_clipboard_quick_edit", c.binding, "Yes");
        EXPECT_EQ(!asked.title.isEmpty(), c.asks);
        if (c.asks) {
            EXPECT_TRUE(asked.text.contains(QStringLiteral("\"Direct Pick Keys\""))) << asked.text.toStdString();
        }
        EXPECT_EQ(combo("clipboard_pick_combo")->currentData().toString(), QString::fromLatin1(c.mode_after));
        EXPECT_EQ(key("inapp_clipboard_quick_edit")->text(), QString::fromLatin1(c.binding));
        // Each case stores its own mode first and needs a new dialog to read it, so this one is
        // dropped without a save.
        dialog.reset();
    }
}

TEST_F(InAppShortcuts, PickModeThatWouldSwallowAShortcutAsks)
{
    // The same clash from the other side: "a" is free while digits are picked, until the mode
    // changes to letters.
    settings->set_value(QStringLiteral("inapp_clipboard_pick_mode"), QStringLiteral("digits"));
    settings->set_inapp_shortcut(QStringLiteral("inapp_clipboard_quick_edit"), QStringLiteral("a"));
    dialog_on(kHotkeys);
    {
        // The block limits this answerer's life, so the next question is met by the one that says
        // Yes. After No the box returns to "digits" and the key is kept; after Yes the mode stays
        // and the key is emptied.
        QuestionAnswerer answerer(QStringLiteral("No"));
        select_data(combo("clipboard_pick_combo"), QStringLiteral("letters"));
        EXPECT_TRUE(answerer.seen.text.contains(QStringLiteral("\"Quick Edit\""))) << answerer.seen.text.toStdString();
    }
    EXPECT_EQ(combo("clipboard_pick_combo")->currentData().toString(), QStringLiteral("digits"));
    EXPECT_EQ(key("inapp_clipboard_quick_edit")->text(), QStringLiteral("a"));
    {
        QuestionAnswerer answerer(QStringLiteral("Yes"));
        select_data(combo("clipboard_pick_combo"), QStringLiteral("letters"));
    }
    EXPECT_EQ(key("inapp_clipboard_quick_edit")->text(), QString());
    // Nudge keys are compared with nothing.
    {
        QuestionAnswerer answerer(QStringLiteral("No"));
        select_data(combo("cursor_move_combo"), QStringLiteral("wasd"));
        EXPECT_TRUE(answerer.seen.title.isEmpty());
    }
    save_and_close();
    EXPECT_EQ(stored(QStringLiteral("inapp/inapp_clipboard_pick_mode")).toString(), QStringLiteral("letters"));
    EXPECT_EQ(stored(QStringLiteral("inapp/inapp_cursor_move_mode")).toString(), QStringLiteral("wasd"));
    // The emptied key is stored as an empty text, so it does not come back when the settings are
    // read again.
    EXPECT_EQ(stored(QStringLiteral("inapp/inapp_clipboard_quick_edit")).toString(), QString());
}

class UploadTargets : public SettingsPages {
  protected:
    // Fills the target dialog once it shows and saves it.
    void fill_next_target(const QString& name, const QString& secret)
    {
        // Call it before the click that opens the dialog, since that click does not return while
        // the dialog is up. The timer lives on the heap and the lambda copies its values because
        // this function has returned by the time they are used; the timer deletes itself after its
        // one dialog.
        auto* timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [timer, name, secret] {
            auto* editor = qobject_cast<UploadTargetDialog*>(QApplication::activeModalWidget());
            if (!editor || !editor->isVisible())
                return;
            timer->stop();
            timer->deleteLater();
            const std::pair<const char*, QString> fields[] = {
                {"name", name},
                {"endpoint", QStringLiteral("https://s3.eu.example.com:9000/base")},
                {"region", QStringLiteral("eu-1")},
                {"bucket", QStringLiteral("shots")},
                {"access_key_id", QStringLiteral("AKIDEXAMPLE")},
                {"secret_access_key", secret},
            };
            for (const auto& [key, value] : fields)
                editor->field(QString::fromLatin1(key))->setText(value);
            editor->save_button()->click();
            // A dialog that is still open after the click did not accept the fields. It is closed
            // here, or the test would wait in its event loop for good.
            if (editor->isVisible()) {
                ADD_FAILURE() << "the target dialog refused the fields";
                editor->reject();
            }
        });
        timer->start();
    }
    QPushButton* button(const QString& name) { return page_stack(*dialog)->findChild<QPushButton*>(name); }
    // Reads the raw bytes, unlike stored(), which parses them. The checks for plain secrets need
    // the text exactly as it lies on the disk.
    QByteArray file_text() const
    {
        QFile file(ini_path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(UploadTargets, AddedTargetsAreStoredSealedAndBecomeTheDefaultOnce)
{
    const LogCapture log;
    dialog_on(kGeneral);
    // Arms the timer before the click, because the add button opens the modal dialog inside
    // click().
    fill_next_target(QStringLiteral("First"), QStringLiteral("s3cr3t"));
    button(QStringLiteral("upload_add_button"))->click();
    QList<upload::Target> targets;
    // The page updates its list some time after the dialog closes, so the result is polled. Two
    // entries are expected: the new target and the one that stands for no target.
    ASSERT_TRUE(wait_until([&] {
        targets = upload::parse_targets(settings->upload_targets());
        return targets.size() == 1 && combo("upload_default_combo") && combo("upload_default_combo")->count() == 2;
    }));
    // The first target becomes the default by itself. Adding a second one must not move the
    // default, which is checked against this id.
    const QString first = targets.front().id;
    EXPECT_EQ(settings->upload_default_target(), first);
    EXPECT_EQ(combo("upload_default_combo")->currentData().toString(), first);
    // parse_targets gives the secret back readable, while the raw file checked below must not
    // contain it. Together the two checks show that it is stored sealed and can still be opened.
    EXPECT_EQ(targets.front().secret_access_key, QStringLiteral("s3cr3t"));

    fill_next_target(QStringLiteral("Second"), QStringLiteral("an0ther"));
    button(QStringLiteral("upload_add_button"))->click();
    ASSERT_TRUE(wait_until([&] { return combo("upload_default_combo")->count() == 3; }));
    EXPECT_EQ(settings->upload_default_target(), first);

    select_data(combo("upload_format_combo"), QStringLiteral("markdown"));
    save_and_close();
    // QSettings may hold writes back for a while; the sync brings the file up to date before its
    // bytes are searched.
    store->sync();
    EXPECT_FALSE(file_text().contains("s3cr3t"));
    EXPECT_FALSE(file_text().contains("an0ther"));
    EXPECT_FALSE(log.text().contains("s3cr3t"));
    EXPECT_FALSE(log.text().contains("an0ther"));
    EXPECT_EQ(stored(QStringLiteral("upload/link_format")).toString(), QStringLiteral("markdown"));
    EXPECT_EQ(stored(QStringLiteral("upload/default_target")).toString(), first);

    dialog_on(kGeneral);
    EXPECT_EQ(combo("upload_format_combo")->currentData().toString(), QStringLiteral("markdown"));
    EXPECT_EQ(combo("upload_default_combo")->currentData().toString(), first);
    // The card's object name ends in the target's id, so the card can be found without knowing its
    // place in the list.
    auto* card = page_stack(*dialog)->findChild<SettingCard*>(QStringLiteral("upload_target_") + first);
    ASSERT_NE(card, nullptr);
    // The card shows the bucket and the host and leaves out the scheme, the port 9000 and the
    // path. The zero-width space after each dot lets a long host wrap there.
    EXPECT_EQ(card->content_label->text(), QStringLiteral("shots · s3.\u200beu.\u200bexample.\u200bcom"));
}

TEST_F(UploadTargets, DeletingTheDefaultClearsItAndTheLastLeavesNoList)
{
    upload::Target a;
    a.id = QStringLiteral("a1");
    a.name = QStringLiteral("Alpha");
    a.endpoint = QStringLiteral("https://a.example.com");
    a.region = QStringLiteral("r");
    a.bucket = QStringLiteral("b");
    a.access_key_id = QStringLiteral("k");
    a.secret_access_key = QStringLiteral("s");
    // Beta is a copy of Alpha with another id and name, so the two can be told apart by nothing
    // else and a deletion has to go by the id.
    upload::Target b = a;
    b.id = QStringLiteral("b2");
    b.name = QStringLiteral("Beta");
    settings->store_value(QStringLiteral("upload/targets"), upload::targets_to_json({a, b}));
    settings->store_value(QStringLiteral("upload/default_target"), QStringLiteral("b2"));
    dialog_on(kGeneral);
    {
        QuestionAnswerer answerer(QStringLiteral("No"));
        button(QStringLiteral("upload_delete_a1"))->click();
        EXPECT_EQ(answerer.seen.title, QStringLiteral("Delete Upload Target"));
        EXPECT_EQ(answerer.seen.text, QStringLiteral("Delete the upload target \"Alpha\"?"));
    }
    // The answer No leaves both targets in the stored list.
    EXPECT_EQ(upload::parse_targets(settings->upload_targets()).size(), 2);
    {
        QuestionAnswerer answerer(QStringLiteral("Yes"));
        button(QStringLiteral("upload_delete_b2"))->click();
    }
    // Deleting the default leaves no default; the remaining Alpha does not take its place. The box
    // then shows the entry whose data is empty.
    EXPECT_EQ(settings->upload_default_target(), QString());
    ASSERT_TRUE(wait_until([&] { return combo("upload_default_combo")->count() == 2; }));
    EXPECT_EQ(combo("upload_default_combo")->currentData().toString(), QString());
    {
        QuestionAnswerer answerer(QStringLiteral("Yes"));
        button(QStringLiteral("upload_delete_a1"))->click();
    }
    // When the last target goes, the setting itself becomes an empty text, not an empty list in
    // JSON. One entry remains in the box, the one for no target.
    EXPECT_EQ(stored(QStringLiteral("upload/targets")).toString(), QString());
    ASSERT_TRUE(wait_until([&] { return combo("upload_default_combo")->count() == 1; }));
}

// A step builds about one group's worth of widgets: the hotkey page at once, the mouse page one
// row per step.
TEST_F(SettingsPages, BuildersTakeTheirSteps)
{
    // Pairs of a page and its number of steps. Adding a group or a row that pauses the build
    // changes the count, and the number has to follow.
    const std::pair<int, int> cases[] = {{kHotkeys, 1}, {kGeneral, 12}, {kAppearance, 2}, {kMouseSettingsPages, 37}};
    for (const auto& [page, steps] : cases) {
        SCOPED_TRACE(page);
        SettingsDialog& d = make_dialog();
        PageBuild build = settings_page_builders()[page](d.page_context());
        // The resume that finishes the build counts as well, so a page built at once takes 1 step
        // and not 0.
        int taken = 0;
        while (!build.done()) {
            build.resume();
            ++taken;
        }
        EXPECT_EQ(taken, steps);
        EXPECT_NE(build.result(), nullptr);
        dialog.reset();
    }
}

class MousePage : public SettingsPages {
  protected:
    // Goes by the setting's key, not by a control name, and gives null if the key is bound to
    // another kind of widget.
    MouseBindingEditor* editor(const char* key)
    {
        return qobject_cast<MouseBindingEditor*>(dialog->page_context()->bound_widget(QString::fromLatin1(key)));
    }
};

TEST_F(MousePage, RowsShowTheirDefaultsAndRoundTrip)
{
    dialog_on(kMouseSettingsPages);
    // A binding is written as its modifiers and then the gesture, joined by plus signs; an empty
    // text means that no gesture is set.
    const std::pair<const char*, const char*> defaults[] = {
        {"quick_capture_pin", "win+dragleft"},   {"quick_capture_copy", ""},
        {"mouse_capture_close", "right"},        {"mouse_long_close", ""},
        {"mouse_pin_fine_zoom", "alt+wheel"},    {"mouse_pin_thumbnail", "shift+doubleleft"},
        {"mouse_pin_drag_out", "ctrl+dragleft"}, {"mouse_clipboard_menu", "right"},
    };
    for (const auto& [key, binding] : defaults) {
        ASSERT_NE(editor(key), nullptr) << key;
        EXPECT_EQ(editor(key)->binding(), QString::fromLatin1(binding)) << key;
    }
    EXPECT_TRUE(
        qobject_cast<SettingCardGroup*>(dialog->page_context()->named_control(QStringLiteral("mouse_pin_group"))));

    const std::pair<const char*, const char*> changes[] = {
        {"quick_capture_copy", "ctrl+win+dragx2"},
        {"mouse_capture_pin", "shift+right"},
        {"mouse_pin_close", "doubleright"},
        {"mouse_clipboard_quick_edit", "shift+doubleleft"},
    };
    // All changes are made before the one save, so the set as a whole must be free of conflicts; a
    // single clash would refuse the mouse keys together.
    for (const auto& [key, binding] : changes)
        editor(key)->set_binding(QString::fromLatin1(binding));
    save_and_close();
    for (const auto& [key, binding] : changes)
        EXPECT_EQ(stored(QStringLiteral("app/") + QString::fromLatin1(key)).toString(), QString::fromLatin1(binding))
            << key;
    dialog_on(kMouseSettingsPages);
    for (const auto& [key, binding] : changes)
        EXPECT_EQ(editor(key)->binding(), QString::fromLatin1(binding)) << key;
}

// Copying a capture by double click also closes it: the flag follows the copy binding's save.
TEST_F(MousePage, CaptureCopyBindingCarriesItsDoubleClickFlag)
{
    dialog_on(kMouseSettingsPages);
    // The order matters: "shift+right" must leave the flag off, and "doubleleft" must then turn it
    // on. Each save is checked at once, so a flag that lags one save behind its binding is found.
    for (const char* binding : {"shift+right", "doubleleft"}) {
        SCOPED_TRACE(binding);
        editor("mouse_capture_copy")->set_binding(QString::fromLatin1(binding));
        // Confirms that the editor could show the binding at all; otherwise the save would have
        // nothing new to write and the checks below would mislead.
        ASSERT_EQ(editor("mouse_capture_copy")->binding(), QString::fromLatin1(binding));
        // No box is expected. The answerer would close one if it came, so a refused save fails on
        // the title instead of blocking the test.
        QuestionAnswerer answerer(QStringLiteral("OK"));
        dialog->flush_pending_save();
        EXPECT_TRUE(answerer.seen.title.isEmpty());
        EXPECT_EQ(stored(QStringLiteral("app/mouse_capture_copy")).toString(), QString::fromLatin1(binding));
        EXPECT_EQ(settings->double_click_copy_close(), qstrcmp(binding, "doubleleft") == 0);
    }
}

// The key chips follow the window scale the rest of the settings window takes.
TEST_F(MousePage, KeyChipsGrowWithTheWindowScale)
{
    for (const int percent : {100, 150}) {
        SCOPED_TRACE(percent);
        DialogScaleManager::instance()->set_percent(percent);
        dialog.reset();
        SettingsDialog& d = dialog_on(kMouseSettingsPages);
        // The hotkey page is built as well, so the key chips of its editors are among those found
        // in the dialog below.
        d.build_page(kHotkeys);
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        d.show_page(kMouseSettingsPages, QString());
        const QList<KeyChipLineEdit*> chips = d.findChildren<KeyChipLineEdit*>();
        ASSERT_FALSE(chips.isEmpty());
        for (KeyChipLineEdit* chip : chips)
            EXPECT_EQ(chip->height(), dialog_px(28));
        d.hide();
    }
    DialogScaleManager::instance()->set_percent(100);
}

// Every choice of every box on the page shows whole in each language and at two window scales,
// and the boxes of all rows stand in one column.
TEST_F(MousePage, EveryChoiceShowsWholeInEveryLanguageAndScale)
{
    for (const QString& language : supported_languages().keys())
        for (const int percent : {100, 150}) {
            SCOPED_TRACE(language.toStdString() + " " + std::to_string(percent));
            // Language and scale are both set before the dialog is made, because the page takes
            // its texts and sizes while it is built.
            ASSERT_TRUE(set_language(language));
            DialogScaleManager::instance()->set_percent(percent);
            dialog.reset();
            SettingsDialog& d = dialog_on(kMouseSettingsPages);
            d.place_on_screen(); // the size the window opens at
            d.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
            d.show_page(kMouseSettingsPages, QString());
            const QList<MouseBindingEditor*> editors = d.findChildren<MouseBindingEditor*>();
            ASSERT_FALSE(editors.isEmpty());
            // The layout may still be running after the page is shown; the widths compared below
            // mean nothing until the first editor has one.
            ASSERT_TRUE(wait_until([&] { return editors[0]->width() > 0 && editors[0]->isVisible(); }));
            for (MouseBindingEditor* editor : editors) {
                EXPECT_EQ(editor->width(), editors[0]->width()) << "one column";
                // Maps the editor's right edge into the window's coordinates, so the offsets of
                // all the widgets between them are counted. A column pushed out by long texts
                // would end beyond the window's width.
                EXPECT_LE(editor->mapTo(&d, QPoint(editor->width(), 0)).x(), d.width()) << "inside the window";
                // Measures the entries against the area the box leaves for text, not against the
                // whole box, since the arrow and the margins take part of it.
                for (const ComboBox* combo : {editor->modifier_combo, editor->action_combo})
                    for (int i = 0; i < combo->count(); ++i)
                        EXPECT_GE(combo->text_rect().width(),
                                  combo->fontMetrics().horizontalAdvance(combo->itemText(i)))
                            << combo->itemText(i).toStdString();
            }
            d.hide();
        }
    // Language and scale are shared by all tests, and the others expect English texts and 100
    // percent.
    ASSERT_TRUE(set_language(QStringLiteral("en")));
    DialogScaleManager::instance()->set_percent(100);
}

TEST_F(MousePage, BindingTextsCompareAndReadAsTheyShow)
{
    // Case goes, the empty part between the two plus signs is dropped, and the in-app spelling
    // "mousemiddle" becomes "middle". That last step lets bindings from both pages be compared.
    // The order of the modifiers is kept, as the next line shows.
    EXPECT_EQ(normalize_mouse_binding(QStringLiteral("Ctrl++MouseMiddle")), QStringLiteral("ctrl+middle"));
    EXPECT_EQ(normalize_mouse_binding(QStringLiteral("shift+ctrl+middle")), QStringLiteral("shift+ctrl+middle"));
    EXPECT_EQ(mouse_binding_display_text(QStringLiteral("middle")), QStringLiteral("Middle Click"));
    // Just the end is compared, which leaves open how the Windows key is named in front of it.
    EXPECT_EQ(mouse_binding_display_text(QStringLiteral("win+dragleft")).endsWith(QStringLiteral(" + Left Drag")),
              true);
}

// A change that adds a conflict is refused with the list and writes nothing of the mouse keys
// it changed; a conflict already stored does not stop an unrelated change.
TEST_F(MousePage, SaveThatAddsAConflictIsRefused)
{
    dialog_on(kMouseSettingsPages).show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    // The clipboard window already pins with a middle click, so this edit adds a conflict.
    editor("mouse_clipboard_quick_edit")->set_binding(QStringLiteral("middle"));
    // A change that conflicts with nothing. It is made in the same save to show that the refusal
    // covers all changed mouse keys and not just the clashing one.
    editor("mouse_capture_save")->set_binding(QStringLiteral("ctrl+right"));
    const auto file_bytes = [this] {
        QFile file(ini_path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // The raw bytes are taken before the refused save. Comparing them afterwards also finds writes
    // to keys the test does not name.
    const QByteArray before = file_bytes();
    {
        QuestionAnswerer answerer(QStringLiteral("OK"));
        dialog->flush_pending_save();
        EXPECT_EQ(answerer.seen.title, QStringLiteral("Shortcut Conflict"));
        EXPECT_EQ(answerer.seen.text,
                  QStringLiteral("The following shortcuts conflict:\n\n"
                                 "• Clipboard Shortcuts · Middle Click: Pin to Screen (Mouse Shortcuts) / Quick Edit "
                                 "Text (Mouse Shortcuts)\n\nThe new shortcut was not saved."));
    }
    // An invalid value means the key is missing from the file altogether, so not even an empty
    // binding was written.
    EXPECT_FALSE(stored(QStringLiteral("app/mouse_clipboard_quick_edit")).isValid());
    EXPECT_FALSE(stored(QStringLiteral("app/mouse_capture_save")).isValid());
    // The refused edit gives way to the stored binding, so the next save does not offer it again.
    EXPECT_EQ(editor("mouse_clipboard_quick_edit")->binding(),
              stored_mouse_binding(settings.get(), QStringLiteral("mouse_clipboard_quick_edit")));
    EXPECT_EQ(file_bytes(), before);
    // Dropped without another save; the next dialog starts from the conflict that is stored
    // directly below.
    dialog.reset();

    // Stored already: an unrelated change goes through without a question.
    settings->set_value(QStringLiteral("mouse_clipboard_quick_edit"), QStringLiteral("middle"));
    dialog_on(kMouseSettingsPages);
    // The stored clash is still there when this is saved. The save goes through because this edit
    // adds no conflict to the ones that existed before.
    editor("mouse_pin_close")->set_binding(QStringLiteral("doubleright"));
    {
        QuestionAnswerer answerer(QStringLiteral("OK"));
        dialog->flush_pending_save();
        EXPECT_TRUE(answerer.seen.title.isEmpty());
    }
    EXPECT_EQ(stored(QStringLiteral("app/mouse_pin_close")).toString(), QStringLiteral("doubleright"));
}

TEST_F(MousePage, MiddleClickInAppKeysJoinTheirWindow)
{
    // Both pages are built into the same dialog, since the search for conflicts reads mouse
    // editors and in-app editors through one page context.
    dialog_on(kHotkeys);
    dialog_on(kMouseSettingsPages);
    // The in-app key for pinning a capture also holds a middle click, in the same window. The
    // conflict lists both with the page each comes from, as their own names are equal.
    editor("mouse_capture_pin")->set_binding(QStringLiteral("middle"));
    const std::vector<MouseConflict> conflicts = find_mouse_conflicts(dialog->page_context());
    ASSERT_EQ(conflicts.size(), 1u);
    EXPECT_EQ(conflicts[0].section, QStringLiteral("Screenshot Shortcuts"));
    EXPECT_EQ(conflicts[0].labels, (QStringList{QStringLiteral("Pin to Screen (Mouse Shortcuts)"),
                                                QStringLiteral("Pin to Screen (In-App Shortcuts)")}));
    // Another window's middle click is no conflict; ctrl+middle meets ctrl+mousemiddle only.
    editor("mouse_capture_pin")->set_binding(QString());
    editor("mouse_pin_close")->set_binding(QStringLiteral("ctrl+middle"));
    // The modifiers differ, Shift here and Ctrl on the pin's close gesture, so the two middle
    // clicks do not meet.
    inapp_editor(dialog->page_context(), QStringLiteral("inapp_copy_pin_text"))
        ->setText(QStringLiteral("shift+mousemiddle"));
    EXPECT_TRUE(find_mouse_conflicts(dialog->page_context()).empty());
    // Now "ctrl+mousemiddle" and "ctrl+middle" are two spellings of one gesture in the pinned
    // window, and exactly one conflict is found.
    inapp_editor(dialog->page_context(), QStringLiteral("inapp_copy_pin_text"))
        ->setText(QStringLiteral("ctrl+mousemiddle"));
    EXPECT_EQ(find_mouse_conflicts(dialog->page_context()).size(), 1u);
    // Undoes the clash in both editors, so the dialog does not end the test with a conflict in it.
    inapp_editor(dialog->page_context(), QStringLiteral("inapp_copy_pin_text"))
        ->setText(QStringLiteral("ctrl+shift+c"));
    editor("mouse_pin_close")->set_binding(QString());
}

} // namespace
} // namespace velqa::test
