// What the settings window does beyond writing values: the start at sign-in and its corrections,
// the conflict check that refuses a new mouse-shortcut clash, outside state refreshed on worker
// threads, the derived hotkey card text, "Reset This Page", the search jumps and an imported
// file applied through the ordinary save.
#include "settings_dialog/page_refresh.h"
#include "settings_dialog/pages/clipboard_appearance.h"
#include "settings_dialog/pages/mouse_conflicts.h"
#include "settings_dialog/pages/ocr_group.h"
#include "settings_dialog/pages/page_settings.h"
#include "settings_dialog/pages/screen_annotation_hotkey.h"
#include "settings_dialog/pages/settings_import.h"
#include "settings_dialog/pages/settings_pages.h"
#include "settings_dialog/pages/startup_options.h"
#include "settings_dialog/save_writers.h"
#include "tests/settings_dialog/dialog_fixture.h"
#include "tests/settings_dialog/dialog_widgets.h"
#include "tests/settings_dialog/question_answerer.h"
#include "tests/support/wait_until.h"

#include "app/start_at_sign_in.h"
#include "core/global_constants.h"
#include "input/editors/hotkey_editor.h"
#include "input/editors/mouse_binding_editor.h"
#include "platform/fake/fake_elevation.h"
#include "platform/fake/fake_integration.h"
#include "platform/integration.h"
#include "save/upload/upload_target.h"
#include "settings_dialog/settings_page_kit.h"
#include "ui/i18n.h"
#include "ui/kit/buttons.h"
#include "ui/kit/labels.h"
#include "ui/kit/navigation_panel.h"
#include "ui/kit/setting_cards.h"
#include "ui/ui_scale_manager.h"
#include "update/updater_cache.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <stdexcept>

namespace velqa::test {
namespace {

// The page numbers serve as indices in more than one place: build_page and show_page take them,
// the stack's currentIndex is compared with them, and the builder table is emptied by them further
// down. If a page changes its position, its number here has to follow, or the tests will build and
// examine a different page.
constexpr int kShortcuts = 0;
constexpr int kScreenshot = 1;
constexpr int kMouseDialogEffects = 10;
constexpr int kAppearanceSaveOrder = 3;
constexpr int kLogSaveOrder = 5;

// Joins GoogleTest's fixture with DialogFixture, from which the dialog, its settings and the
// stored() lookup come. The tests share one pattern: put starting values into settings, call
// make_dialog(), change controls, run a save or another action, then compare settings, store and
// controls. Values that the dialog is to start with have to be stored before make_dialog().
class SettingsEffects : public ::testing::Test, public DialogFixture {
  protected:
    // Gives the whole settings file, so that a test can show that nothing at all was written and
    // not just that one key kept its value. QSettings may hold writes back for a while, which is
    // why the reset and failed-import tests call settings->sync() before they take the bytes to
    // compare with. A file that cannot be opened gives an empty array.
    QByteArray file_bytes() const
    {
        QFile file(ini_path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Null both when no control is registered under the name and when the registered object is not
    // a widget, so callers assert on the result before they use it.
    QWidget* control(const char* name)
    {
        return qobject_cast<QWidget*>(dialog->page_context()->named_control(QString::fromLatin1(name)));
    }
    // A switch registered under name, owned by the dialog.
    QWidget* add_toggle(const char* name)
    {
        // The dialog is the parent and deletes the switch. A pointer returned here is therefore
        // dead after dialog.reset(), and a test that loops over cases has to add its switches
        // again for each new dialog.
        auto* toggle = new ToggleSwitch(dialog.get());
        dialog->page_context()->register_named_control(QString::fromLatin1(name), toggle);
        return toggle;
    }
};

// An upload target "t1" of the given name, on a made-up endpoint.
upload::Target upload_target(const char* name)
{
    // The id matters to the tests below: it is what upload_default_target stores, what the default
    // combo carries as item data, and the ending of the target card's object name,
    // "upload_target_t1". The credentials stay unset here; tests about sealing or importing add
    // them to the returned copy.
    upload::Target target;
    target.id = QStringLiteral("t1");
    target.name = QString::fromLatin1(name);
    target.endpoint = QStringLiteral("https://s3.example.com");
    target.region = QStringLiteral("r");
    target.bucket = QStringLiteral("shots");
    return target;
}

// A page part whose load throws once broken.
class BreakingLoad : public SettingsPage {
  public:
    // The anchor is the widget this part reports as its place in the dialog. The part does not own
    // it.
    explicit BreakingLoad(QWidget* anchor) : anchor_(anchor) {}
    const QWidget* anchor() const override { return anchor_; }
    void load(const ToolSettingsManager&) override
    {
        // The flag starts out false so that the part can be adopted by the dialog without trouble.
        // The test turns it on afterwards, and from then on a load throws in the middle of
        // whatever operation asked for it.
        if (broken)
            throw std::runtime_error("load broke");
    }
    // The part puts no entry into the snapshot and its apply reports no name, so it cannot add a
    // change of its own to a save. Its load is its whole effect on the test.
    void snapshot(QVariantMap&) const override {}
    QSet<QString> apply(ToolSettingsManager&, const QSet<QString>&) override { return {}; }
    void reset(const ToolSettingsManager&) override {}
    bool broken = false;

  private:
    // A QPointer turns null when the widget is deleted, so anchor() then answers null and not an
    // address that no longer holds a widget.
    QPointer<QWidget> anchor_;
};

// ---- the start at sign-in --------------------------------------------------------------------

struct StartCall {
    // One recorded call of the apply_mode hook. The fields stand in the order of the hook's
    // parameters, because the recorder fills them by position. All four are bool, so a swapped
    // pair would still compile and just make the checks look at the wrong argument.
    bool start;
    bool as_admin;
    bool admin_before;
    bool assume_elevated;
};

// Runs StartupOptions against a hook that reports a fixed outcome, and checks that the outcome,
// not the wish in the switches, ends up in the settings. In the failed removal the switch asks for
// no administrator start, the hook still answers true, and so run_as_admin stays true and the
// switch goes back on.
TEST_F(SettingsEffects, StartAtSignInStoresWhatTheSystemReached)
{
    struct Case {
        const char* name;
        bool stored_admin;
        bool autostart;
        bool admin_toggle;
        // What the hook returns: whether the start as administrator is in force after the attempt,
        // not whether the attempt succeeded. That is why a removal that fails is written as true
        // and a refused turn-on as false.
        bool system_result;
        bool admin_after;
        bool autostart_after;
        // Can differ from admin_after. With autostart off, the stored administrator start becomes
        // false while its switch stays on, so the user's choice is still visible for when
        // autostart is turned on again.
        bool admin_toggle_after;
        const char* message;
    };
    const Case cases[] = {
        {"autostart off wants no administrator start", true, false, true, false, false, false, true, ""},
        {"a removal that fails leaves both on", true, true, false, true, true, true, true,
         "Run as administrator could not be turned off. It still starts as administrator at sign-in."},
        {"a refused turn-on says so", false, true, true, false, false, true, false,
         "Run as administrator was not turned on."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stored before the dialog is made, so the case starts from a known earlier state. The
        // settings live on through the loop, and without this line a case would begin with what
        // the previous one left behind.
        settings->store_value(QStringLiteral("app/run_as_admin"), c.stored_admin);
        make_dialog();
        QWidget* autostart = add_toggle("autostart_toggle");
        QWidget* admin = add_toggle("run_as_admin_toggle");
        SettingsDialog::set_toggle_checked(autostart, c.autostart);
        SettingsDialog::set_toggle_checked(admin, c.admin_toggle);
        std::vector<StartCall> calls;
        startup_hooks().apply_mode = [&](bool start, bool as_admin, bool before, bool assume) {
            calls.push_back({start, as_admin, before, assume});
            return c.system_result;
        };
        // Has to exist before apply_to_system, since the message box opens inside that call and
        // needs something to answer it. What the box showed is kept in answerer.seen for the
        // checks below.
        QuestionAnswerer answerer(QStringLiteral("OK"));
        StartupOptions(dialog->page_context(), autostart, admin).apply_to_system(*settings);
        // An ASSERT and not an EXPECT, because the next lines read calls[0], which must not happen
        // on an empty vector. It also holds the part to a single attempt on the system for one
        // save.
        ASSERT_EQ(calls.size(), 1u);
        // The administrator start is a way of starting at sign-in, so it is requested only with
        // both switches on. In the first case that is false && true, and the system is asked for
        // no administrator start although that switch is on.
        EXPECT_EQ(calls[0].as_admin, c.autostart && c.admin_toggle);
        EXPECT_TRUE(calls[0].assume_elevated);
        EXPECT_EQ(settings->run_as_admin(), c.admin_after);
        EXPECT_EQ(stored(QStringLiteral("app/autostart_enabled")).toBool(), c.autostart_after);
        EXPECT_EQ(SettingsDialog::toggle_state(admin), c.admin_toggle_after);
        EXPECT_EQ(SettingsDialog::toggle_state(autostart), c.autostart_after);
        EXPECT_EQ(answerer.seen.text, QString::fromUtf8(c.message));
        if (*c.message) {
            EXPECT_EQ(answerer.seen.title, QStringLiteral("Run as Administrator"));
        }
        // Deletes this case's dialog together with the two switches it owns before the next case
        // makes its own.
        dialog.reset();
    }
}

// Here the administrator task cannot be made: the turn-on ends in its message and no hand-over.
TEST_F(SettingsEffects, AdministratorStartOnThisSystemIsNotTurnedOn)
{
    platform::FakeElevation elevation;
    make_dialog();
    QWidget* autostart = add_toggle("autostart_toggle");
    QWidget* admin = add_toggle("run_as_admin_toggle");
    SettingsDialog::set_toggle_checked(autostart, true);
    SettingsDialog::set_toggle_checked(admin, true);
    QStringList entries;
    // Unlike the table test above, this hook runs the real apply_startup_mode, with an AdminTask
    // on the fake elevation. The last argument receives the ordinary sign-in entry's on and off
    // calls, and they are noted in entries.
    startup_hooks().apply_mode = [&](bool start, bool as_admin, bool before, bool assume) {
        AdminTask task(elevation);
        return velqa::apply_startup_mode(start, as_admin, before, assume, task,
                                         [&](bool on) { entries << (on ? "on" : "off"); });
    };
    startup_hooks().elevation_state = [&] { return AdminTask(elevation).elevation_state(); };
    QSignalSpy handed_over(dialog.get(), &SettingsDialog::admin_mode_enabled);
    QuestionAnswerer answerer(QStringLiteral("OK"));
    StartupOptions(dialog->page_context(), autostart, admin).apply_to_system(*settings);
    EXPECT_EQ(answerer.seen.text, QStringLiteral("Run as administrator was not turned on."));
    EXPECT_FALSE(settings->run_as_admin());
    // The refused administrator start must not cost the user the start at sign-in: the ordinary
    // entry has been switched on in its place.
    EXPECT_TRUE(entries.contains(QStringLiteral("on")));
    // The hand-over signal is sent on a later turn of the event loop, as the next test shows. One
    // pass through the loop gives a wrongly queued signal the chance to arrive; without it, a
    // count of zero would prove nothing.
    QTest::qWait(0);
    EXPECT_EQ(handed_over.count(), 0);
}

TEST_F(SettingsEffects, AdministratorStartTurnedOnAsksForElevationOnTheNextTurn)
{
    make_dialog();
    QWidget* autostart = add_toggle("autostart_toggle");
    QWidget* admin = add_toggle("run_as_admin_toggle");
    SettingsDialog::set_toggle_checked(autostart, true);
    SettingsDialog::set_toggle_checked(admin, true);
    // Both hooks are needed for the hand-over: the system reports the administrator start as in
    // force, and the running program reports that it is able to elevate.
    startup_hooks().apply_mode = [](bool, bool, bool, bool) { return true; };
    startup_hooks().elevation_state = [] { return QStringLiteral("can_elevate"); };
    QSignalSpy handed_over(dialog.get(), &SettingsDialog::admin_mode_enabled);
    StartupOptions(dialog->page_context(), autostart, admin).apply_to_system(*settings);
    // The two checks belong together. The count is zero right after the call, so the signal was
    // not sent from inside the save, and wait() then succeeds only if it is sent afterwards. A
    // signal sent too early would fail the first check and let the second one run into its 2000 ms
    // limit.
    EXPECT_EQ(handed_over.count(), 0) << "not inside the save";
    EXPECT_TRUE(handed_over.wait(2000));
    EXPECT_TRUE(settings->run_as_admin());
}

// The clipboard window's look is told only what changed.
TEST_F(SettingsEffects, ClipboardLookWritesAndTellsOnlyWhatChanged)
{
    make_dialog();
    QStringList told;
    // One set of hooks is shared by the two combo bindings and the theme part. Their calls are
    // therefore noted in a single list, which shows their order across the three as well as their
    // number.
    auto look = std::make_shared<ClipboardLookHooks>();
    look->current_theme = [] { return QStringLiteral("light"); };
    look->set_theme = [&](const QString& name) { told << QStringLiteral("theme=") + name; };
    look->font_size_changed = [&](int n) { told << QStringLiteral("font=%1").arg(n); };
    look->opacity_changed = [&](int n) { told << QStringLiteral("opacity=%1").arg(n); };
    // Makes a combo whose item 0 is the stored value and whose item 1 is a different one, so that
    // setCurrentIndex(1) is a real change. The items are added before the binding is made, so that
    // the stored value already has an item to be selected by.
    const auto add_combo = [&](SettingBinding binding, std::initializer_list<int> values) {
        auto* combo = new QComboBox(dialog.get());
        for (int value : values)
            combo->addItem(QString::number(value), value);
        dialog->page_context()->bind_setting(std::move(binding), combo);
        return combo;
    };
    QComboBox* font = add_combo(clipboard_font_size_setting(look), {settings->clipboard_font_size(), 24});
    QComboBox* opacity = add_combo(clipboard_window_opacity_setting(look), {settings->clipboard_window_opacity(), 50});
    auto* theme_button = new ColorSwatchButton(dialog.get());
    dialog->page_context()->adopt_settings_page(std::make_unique<ClipboardThemeChoice>(theme_button, look));
    ClipboardThemeChoice* theme = dialog->page_context()->page_part<ClipboardThemeChoice>();
    ASSERT_NE(theme, nullptr);
    // The save of the clipboard page's look, as a commit that found all three names changed.
    const auto save_look = [&] {
        QSet<QString> changed{QStringLiteral("_clip_theme_name"), QStringLiteral("_clip_font_combo"),
                              QStringLiteral("_clip_opacity_combo")};
        dialog->save_all(changed);
    };
    // The theme chosen is the one current_theme already reports, and the combos are untouched.
    // save_look still lists all three names as changed, so it falls to the individual writes to
    // compare and stay silent: no hook is called and no font size key appears in the store.
    theme->choose(QStringLiteral("light"));
    save_look();
    EXPECT_TRUE(told.isEmpty()) << told.join(',').toStdString();
    EXPECT_FALSE(stored(QStringLiteral("clipboard/font_size")).isValid());

    font->setCurrentIndex(1);
    opacity->setCurrentIndex(1);
    theme->choose(QStringLiteral("dark"));
    save_look();
    // Comparing the whole list checks three things at once: each hook was called, none was called
    // twice, and the theme came before the two numbers.
    EXPECT_EQ(told, (QStringList{"theme=dark", "font=24", "opacity=50"}));
    EXPECT_EQ(stored(QStringLiteral("clipboard/theme")).toString(), QStringLiteral("dark"));
    EXPECT_EQ(stored(QStringLiteral("clipboard/font_size")).toInt(), 24);
    EXPECT_EQ(stored(QStringLiteral("clipboard/window_opacity")).toInt(), 50);
}

// ---- the save order ------------------------------------------------------------------------------

SaveWriter order_writer(const char* name, int page, int sequence, bool bound_by_key = false)
{
    // Fills just the fields these ordering cases are about. The writers are sorted and never run,
    // so they need nothing that would write a setting.
    SaveWriter writer;
    writer.name = QString::fromLatin1(name);
    writer.bound_by_key = bound_by_key;
    writer.page = page;
    writer.sequence = sequence;
    return writer;
}

TEST(SaveOrder, WritesRunInTheRowsThatNameThem)
{
    // The second field of a SaveRow marks the row that takes the settings bound by key alone. This
    // helper makes the ordinary, named rows, and the one marked row is written out in the next
    // line, second in the table.
    const auto row = [](QStringList names) { return SaveRow{std::move(names), false}; };
    const std::vector<SaveRow> rows{row({"check"}), SaveRow{{}, true}, row({"a", "b"}), row({"theme"}), row({"look"})};
    struct Case {
        const char* what;
        std::vector<SaveWriter> writers;
        QStringList expected;
    };
    // Two cases need a closer look. Among the key-bound writers, key1 comes first because page 1
    // precedes page 2, although its sequence is 5; key0 and key2 share page 2 and are ordered by
    // their sequences 0 and 1. In the case after it, "theme" is bound by key too, but the fourth
    // row names it, so it runs there, behind "a", and only "key" goes into the marked row.
    const Case cases[] = {
        {"by row, whatever their pages",
         {order_writer("look", 0, 0), order_writer("theme", 5, 1), order_writer("check", 9, 2)},
         {"check", "theme", "look"}},
        {"within a row as the row names them", {order_writer("b", 0, 0), order_writer("a", 3, 1)}, {"a", "b"}},
        {"settings bound by key alone in their row, by page and binding",
         {order_writer("a", 0, 0), order_writer("key2", 2, 1, true), order_writer("key1", 1, 5, true),
          order_writer("key0", 2, 0, true)},
         {"key1", "key0", "key2", "a"}},
        {"one bound by key alone that a row names runs in that row",
         {order_writer("theme", 0, 0, true), order_writer("key", 1, 1, true), order_writer("a", 2, 2)},
         {"key", "a", "theme"}},
        {"what no row names after the last row, by page",
         {order_writer("stray2", 1, 0), order_writer("look", 4, 1), order_writer("stray1", 0, 2)},
         {"look", "stray1", "stray2"}},
    };
    for (const Case& c : cases) {
        QStringList order;
        for (const SaveWriter& writer : ordered_save_writers(c.writers, rows))
            order << writer.name;
        EXPECT_EQ(order, c.expected) << c.what;
    }
}

class SaveOrderPages : public SettingsEffects {
  protected:
    // Runs before the test body, so the page builders are in place by the time the body calls
    // make_dialog() and asks for pages.
    SaveOrderPages() { install_settings_pages(); }
};

// Edits a language, a log retention and a history limit in one save, and listens at the moment the
// language switches. Windows that rebuild their texts then read settings too, so a value written
// after the switch would reach them out of date.
TEST_F(SaveOrderPages, TheLanguageSwitchFindsTheRestOfItsSaveStored)
{
    const QString running = current_language_code();
    make_dialog();
    dialog->build_page(kAppearanceSaveOrder);
    dialog->build_page(kLogSaveOrder);
    dialog->build_page(kClipboardPage);
    // Shown before anything is edited, so that the controls hold the stored values and the dialog
    // has its baseline. The edits below then count as differences from it.
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    QComboBox* language = dialog->page_context()->combo_control(QStringLiteral("language_combo"));
    QComboBox* retention = dialog->page_context()->combo_control(QStringLiteral("log_retention_combo"));
    QSpinBox* limit = dialog->page_context()->spin_control(QStringLiteral("clipboard_history_limit_spin"));
    ASSERT_NE(language, nullptr);
    ASSERT_NE(retention, nullptr);
    ASSERT_NE(limit, nullptr);
    // Picks an index that is sure to differ from the current one: 0 becomes 1, anything else
    // becomes 0. Without a real change the save would have nothing to do, and the language signal
    // would not come.
    const int other_language = language->currentIndex() == 0 ? 1 : 0;
    const int other_retention = retention->currentIndex() == 0 ? 1 : 0;
    const int retention_days = retention->itemData(other_retention).toInt();
    ASSERT_NE(retention_days, settings->log_retention_days());
    // One step up, or one step down when the spin box already stands at its maximum. QSpinBox
    // clamps a value beyond its range, so maximum + 1 would leave the value as it was and the edit
    // would be none.
    const int history_limit = limit->value() == limit->maximum() ? limit->value() - 1 : limit->value() + 1;
    language->setCurrentIndex(other_language);
    retention->setCurrentIndex(other_retention);
    limit->setValue(history_limit);
    // What the rebuilt windows read when the switch reaches them: the same save's settings, the
    // one whose row comes before the language's and the one whose row comes after it.
    // The test program runs on the source texts under the code it started with.
    struct RestoreLanguage {
        QString code;
        // A destructor does the restoring so that it also happens when an ASSERT leaves the test
        // early. The order of the two calls matters: the code is set last, so that the one the
        // test started with is what remains after the switch to the source texts.
        ~RestoreLanguage()
        {
            set_language(QStringLiteral("en"));
            set_current_language_code(code);
        }
    } restore{running};
    // Empty optionals tell "the signal never came" apart from every number the settings could
    // hold.
    std::optional<int> seen_days;
    std::optional<int> seen_limit;
    const auto listening = QObject::connect(i18n_state().signals_object, &I18nSignals::language_changed, [&] {
        seen_days = settings->log_retention_days();
        seen_limit = settings->clipboard_history_limit();
    });
    // Runs the pending save within this call. The listener is connected without a context object,
    // so it is called directly at the moment of the signal, in the middle of the save, and has its
    // two values before the next line disconnects it.
    dialog->flush_pending_save();
    // Comes before the first ASSERT that follows. The restore object outlives the two optionals,
    // and its set_language may send the signal again; a listener still connected then would write
    // to variables that are gone.
    QObject::disconnect(listening);
    ASSERT_TRUE(seen_days.has_value()) << "the save switched the language";
    EXPECT_EQ(*seen_days, retention_days);
    // Compared as an optional, so a missing value is a plain failure and is never dereferenced.
    EXPECT_EQ(seen_limit, std::optional<int>(history_limit));
}

// Every page built, the save order's table and the pages agree: every write of every page stands
// in the table exactly once (or is bound by key alone and runs in the row that takes those), the
// table names no write that no page makes (an old name), and the orders the writes rely on hold
// in the order a save runs them. Each failure names the write out of place.
TEST_F(SaveOrderPages, EveryWriteOfThePagesHasOnePlaceAndTheOrdersItReliesOnHold)
{
    make_dialog();
    dialog->build_all_pages();
    const std::vector<SaveWriter> writers = save_writers(*dialog->page_context());

    // Counts how many times the table names each write. A name listed in two rows gives 2 and an
    // unlisted one gives 0 through value(), so the single comparison with 1 below catches both
    // mistakes.
    QHash<QString, int> in_table;
    for (const SaveRow& row : save_rows())
        for (const QString& name : row.names)
            ++in_table[name];
    QSet<QString> written;
    for (const SaveWriter& writer : writers) {
        if (writer.name.isEmpty() && writer.part)
            continue; // a part that writes nothing has no place to keep
        // Recorded before the key-bound writers are passed over, so that the reverse check, from
        // the table back to the pages, knows those names as well.
        written.insert(writer.name);
        if (writer.bound_by_key && !in_table.contains(writer.name))
            continue;
        EXPECT_EQ(in_table.value(writer.name), 1) << writer.name.toStdString() << ": not once in the save order";
    }
    // The other direction: a name in the table that no page produced. It finds an entry left
    // behind after a control was renamed or removed, which the loop above cannot see because it
    // starts from the writers.
    for (auto it = in_table.cbegin(); it != in_table.cend(); ++it) {
        // Without the update helper the Other page has no automatic updates.
        if (it.key() == QLatin1String("auto_update_toggle") && !updates_supported())
            continue;
        EXPECT_TRUE(written.contains(it.key())) << it.key().toStdString() << ": named, but no page writes it";
    }

    // Where each write runs in the save.
    QHash<QString, int> place;
    // The position of the first writer that runs in the row for key-bound settings. Writers that
    // are bound by key but named in the table are not counted, since they run in the row that
    // names them. With none found it stays at -1, and the comparison with the hotkeys' place below
    // fails.
    int first_by_key = -1;
    for (int i = 0; i < int(writers.size()); ++i) {
        place.insert(writers[i].name, i);
        if (writers[i].bound_by_key && !in_table.contains(writers[i].name) && first_by_key < 0)
            first_by_key = i;
    }
    // Asserted because QHash::value() gives 0 for an unknown name. A missing conflict check would
    // otherwise look like the first write of the save and satisfy all the comparisons that follow.
    ASSERT_TRUE(place.contains(QStringLiteral("mouse_conflict_check")));
    for (int i = 0; i < int(writers.size()); ++i) {
        const QString& name = writers[i].name;
        if (name.isEmpty() || name == QLatin1String("mouse_conflict_check"))
            continue;
        // The check can refuse a clash cleanly only while nothing has been written. If any named
        // write ran ahead of it, a refused save would already have changed the file.
        EXPECT_LT(place.value(QStringLiteral("mouse_conflict_check")), i)
            << name.toStdString() << " is written before the conflict check refuses a clash";
    }
    EXPECT_LT(place.value(QStringLiteral("global_hotkey_editors")), first_by_key)
        << "the settings bound by key run before the hotkeys are stored";
    // What must come before what: the clipboard window's theme before its numbers, so it restyles
    // once; the interface theme before the rest of the look, which restyles over it.
    const struct {
        const char* first;
        std::vector<const char*> then;
    } before[] = {
        {"_clip_theme_name", {"_clip_font_combo", "_clip_opacity_combo"}},
        {"_ui_theme_combo",
         {"_ui_scale_combo", "_dialog_scale_combo", "theme_color", "mask_color", "_selection_border_combo",
          "_selection_handle_combo", "_selection_handle_size_combo", "_color_picker_style_combo"}},
    };
    // Both ends of a rule are asserted to exist before their places are compared, again because an
    // unknown name would count as place 0. A renamed control therefore fails by name here and does
    // not quietly drop out of the rule.
    for (const auto& rule : before) {
        ASSERT_TRUE(place.contains(QLatin1String(rule.first))) << rule.first;
        for (const char* later : rule.then) {
            ASSERT_TRUE(place.contains(QLatin1String(later))) << later;
            EXPECT_LT(place.value(QLatin1String(rule.first)), place.value(QLatin1String(later)))
                << later << " is written before " << rule.first;
        }
    }
}

// ---- the conflict check -------------------------------------------------------------------------

class ConflictCheck : public SettingsEffects {
  protected:
    ConflictCheck() { install_settings_pages(); }
};

// The two settings spell the same gesture differently: the mouse binding is stored as
// "ctrl+middle", while the key editor is given "ctrl+mousemiddle". The check has to see through
// the spelling, refuse the save, put the editor back and leave the file byte for byte as it was.
TEST_F(ConflictCheck, MiddleClickKeyMeetingAMouseBindingOfItsWindowIsRefused)
{
    settings->set_value(QStringLiteral("mouse_pin_close"), QStringLiteral("ctrl+middle"));
    make_dialog();
    // Both pages are built because the clash lies between them: the edited key is on the shortcuts
    // page, and the binding it meets is on the mouse page.
    dialog->build_page(kShortcuts);
    dialog->build_page(kMouseDialogEffects);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    QLineEdit* key = inapp_editor(dialog->page_context(), QStringLiteral("inapp_copy_pin_text"));
    ASSERT_NE(key, nullptr);
    // Read before the edit, as this is the value the editor has to return to once the save is
    // refused.
    const QString stored_key = settings->inapp_shortcut(QStringLiteral("inapp_copy_pin_text"));
    const QByteArray before = file_bytes();
    key->setText(QStringLiteral("ctrl+mousemiddle"));
    {
        // Lives in a block of its own, so that it is gone before the second save below. That save
        // gets a fresh answerer whose empty record shows that no further box appeared.
        QuestionAnswerer answerer(QStringLiteral("OK"));
        dialog->flush_pending_save();
        EXPECT_EQ(answerer.seen.title, QStringLiteral("Shortcut Conflict"));
        const QStringList lines = answerer.seen.text.split(QLatin1Char('\n'));
        // Five lines are the least a message with one conflict can have: heading, empty line, one
        // entry, empty line, closing sentence. More conflicts make the list longer, so the end is
        // checked from the back, with size - 2 being index 3 in the shortest case.
        ASSERT_GE(lines.size(), 5);
        EXPECT_EQ(lines.first(), QStringLiteral("The following shortcuts conflict:"));
        EXPECT_EQ(lines[1], QString()) << "an empty line before the list";
        EXPECT_TRUE(lines[2].startsWith(QStringLiteral("• Pin Shortcuts · "))) << lines[2].toStdString();
        EXPECT_EQ(lines[lines.size() - 2], QString()) << "an empty line after the list";
        EXPECT_EQ(lines.last(), QStringLiteral("The new shortcut was not saved."));
    }
    // The editor shows a key in its own text form, so the stored key is passed through
    // inapp_editor_text before the two are compared.
    EXPECT_EQ(key->text(), inapp_editor_text(QStringLiteral("inapp_copy_pin_text"), stored_key));
    EXPECT_EQ(file_bytes(), before);
    // The editor shows what is stored, so the next save finds nothing to offer again.
    QuestionAnswerer quiet(QStringLiteral("OK"));
    dialog->flush_pending_save();
    EXPECT_TRUE(quiet.seen.title.isEmpty());
}

TEST_F(ConflictCheck, AnEditThatRemovesAConflictOrKeysOnlyAreNotExamined)
{
    settings->set_value(QStringLiteral("mouse_clipboard_quick_edit"), QStringLiteral("middle"));
    make_dialog();
    dialog->build_page(kShortcuts);
    dialog->build_page(kMouseDialogEffects);
    int collected = 0;
    auto* check = dialog->page_context()->page_part<MouseConflictCheck>();
    ASSERT_NE(check, nullptr);
    // The original function is copied out before the member is replaced. The counting wrapper
    // calls this copy; calling check->collect from inside it would call the wrapper itself without
    // end.
    const auto collect = check->collect;
    check->collect = [&] {
        ++collected;
        return collect();
    };
    auto* quick_edit = qobject_cast<MouseBindingEditor*>(
        dialog->page_context()->bound_widget(QStringLiteral("mouse_clipboard_quick_edit")));
    ASSERT_NE(quick_edit, nullptr);
    // Two edits that give the check no reason to refuse: the mouse binding moves away from the
    // stored "middle", and the in-app key gets a combination without a mouse button in it.
    quick_edit->set_binding(QStringLiteral("doubleleft"));
    inapp_editor(dialog->page_context(), QStringLiteral("inapp_copy_pin_text"))
        ->setText(QStringLiteral("ctrl+shift+k"));
    QuestionAnswerer answerer(QStringLiteral("OK"));
    dialog->flush_pending_save();
    EXPECT_TRUE(answerer.seen.title.isEmpty()) << answerer.seen.text.toStdString();
    // The stored() paths show how names map to the file: the mouse setting written as
    // mouse_clipboard_quick_edit lies under "app/", while an in-app key lies under "inapp/" with
    // its full name.
    EXPECT_EQ(stored(QStringLiteral("app/mouse_clipboard_quick_edit")).toString(), QStringLiteral("doubleleft"));
    EXPECT_EQ(stored(QStringLiteral("inapp/inapp_copy_pin_text")).toString(), QStringLiteral("ctrl+shift+k"));
    // An upper limit and not an exact count: the check may skip collecting altogether, but it must
    // not collect a second time, which it would do to compare edited with stored bindings.
    EXPECT_LE(collected, 1) << "one look at the edited bindings, which hold no conflict";
}

// Two pin mouse edits in one save: the harmless one goes with the one that clashes with
// "Toggle Pin Thumbnail" (shift+doubleleft), while a clash already stored lets an edit through.
TEST_F(ConflictCheck, MouseEditsOfOneSaveAreKeptOrDroppedTogether)
{
    // The first case edits both bindings and the second leaves close at its stored value, so there
    // only reset is a change. Both end with a shift+doubleleft that clashes; what decides is
    // whether that clash is new with this save.
    struct Case {
        const char* name;
        QString stored_close;
        QString edited_close;
        QString edited_reset;
        bool refused;
    };
    const Case cases[] = {
        {"one new clash drops both", QString(), QStringLiteral("doubleright"), QStringLiteral("shift+doubleleft"),
         true},
        {"a stored clash kept as it was", QStringLiteral("shift+doubleleft"), QStringLiteral("shift+doubleleft"),
         QStringLiteral("doubleright"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what an earlier round may have saved, so that reset starts each case without a
        // stored binding. The close binding is then either removed in the same way or stored as
        // the case asks.
        store->remove(QStringLiteral("app/mouse_pin_reset"));
        if (c.stored_close.isEmpty())
            store->remove(QStringLiteral("app/mouse_pin_close"));
        else
            settings->set_value(QStringLiteral("mouse_pin_close"), c.stored_close);
        make_dialog();
        dialog->build_page(kShortcuts);
        dialog->build_page(kMouseDialogEffects);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        auto* close =
            qobject_cast<MouseBindingEditor*>(dialog->page_context()->bound_widget(QStringLiteral("mouse_pin_close")));
        auto* reset =
            qobject_cast<MouseBindingEditor*>(dialog->page_context()->bound_widget(QStringLiteral("mouse_pin_reset")));
        ASSERT_NE(close, nullptr);
        ASSERT_NE(reset, nullptr);
        close->set_binding(c.edited_close);
        reset->set_binding(c.edited_reset);
        QuestionAnswerer answerer(QStringLiteral("OK"));
        dialog->flush_pending_save();
        if (c.refused) {
            EXPECT_EQ(answerer.seen.title, QStringLiteral("Shortcut Conflict"));
            // Although doubleright clashes with nothing, it is not stored either. Keeping half of
            // the edits would leave the user with a mixture they never chose, so both keys have to
            // be absent from the store.
            EXPECT_FALSE(stored(QStringLiteral("app/mouse_pin_close")).isValid());
            EXPECT_FALSE(stored(QStringLiteral("app/mouse_pin_reset")).isValid());
            EXPECT_EQ(close->binding(), QString()) << "the editor is back on what is stored";
            EXPECT_EQ(reset->binding(), QString());
        } else {
            EXPECT_TRUE(answerer.seen.title.isEmpty()) << answerer.seen.text.toStdString();
            EXPECT_EQ(stored(QStringLiteral("app/mouse_pin_close")).toString(), c.edited_close);
            EXPECT_EQ(stored(QStringLiteral("app/mouse_pin_reset")).toString(), c.edited_reset);
        }
    }
}

// ---- outside state and derived texts ---------------------------------------------------------------

TEST_F(SettingsEffects, RequestsDuringARunGiveOneFurtherRunWhoseResultAloneShows)
{
    // Holds the first run open inside its loader while two more requests arrive. They are merged
    // into one further run, which makes two runs in all. The first result was read before those
    // requests and may be out of date, so just the second one is shown.
    make_dialog();
    QSemaphore release;
    // Atomic because the loader counts on its worker thread while the test reads the number from
    // its own. The shown list is an ordinary QList and relies on results being handed over on the
    // test's thread.
    std::atomic<int> runs{0};
    QList<int> shown;
    const auto refresh = dialog->page_context()->add_external_refresh(
        [&] {
            const int run = ++runs;
            // Only the first run blocks here. It gives the test a definite moment at which a run
            // is under way, with no guessing by time.
            if (run == 1)
                release.acquire();
            return run;
        },
        [&](const int& value) { shown << value; });
    // Nothing has called refresh() yet, so registering the loader is itself what starts the first
    // run. The wait makes sure the two requests below fall within that run and not before it.
    ASSERT_TRUE(wait_until([&] { return runs.load() == 1; }));
    refresh();
    dialog->refresh_external_state();
    // Lets the first run end. This has to come after both requests, or the run could be over
    // before they arrive and they would no longer be requests during a run.
    release.release();
    ASSERT_TRUE(wait_until([&] { return !shown.isEmpty(); }));
    EXPECT_EQ(shown, QList<int>{2});
    EXPECT_EQ(runs.load(), 2);
}

TEST_F(SettingsEffects, AFailingLoaderKeepsWhatIsShown)
{
    make_dialog();
    int applied = 0;
    std::atomic<bool> done{false};
    dialog->page_context()->add_external_refresh(
        [&]() -> int {
            // Set just before the throw, so it says that the loader was entered and not yet that
            // its failure has been dealt with. The lambda states its return type because its body
            // only throws, from which the compiler would deduce void.
            done = true;
            throw std::runtime_error("scan failed");
        },
        [&](const int&) { ++applied; });
    ASSERT_TRUE(wait_until([&] { return done.load(); }));
    // A later refresh that succeeds must come after the failed one, so it marks the failure's end.
    bool later = false;
    dialog->page_context()->add_external_refresh([] { return 1; }, [&](const int&) { later = true; });
    ASSERT_TRUE(wait_until([&] { return later; }));
    EXPECT_EQ(applied, 0);
}

TEST_F(SettingsEffects, ClipboardSizeRefreshRunsOnceAfterItsDelay)
{
    make_dialog();
    // A plain int is enough, as this refresh runs on the test's own thread. With a delay of 0 it
    // even runs inside the schedule call, which is why the count is checked right after it with no
    // wait.
    int runs = 0;
    dialog->page_context()->set_clipboard_size_refresh([&] { ++runs; });
    dialog->page_context()->schedule_clipboard_size_refresh(0);
    EXPECT_EQ(runs, 0) << "no clipboard page, no refresh";
    // The registered label is what tells the dialog that there is a size to show. Before it exists
    // a scheduled refresh is dropped and not saved up: the count is 1 after the next call, not 2.
    auto* label = new QLabel(dialog.get());
    dialog->page_context()->register_named_control(QStringLiteral("_clipboard_size_label"), label);
    dialog->page_context()->schedule_clipboard_size_refresh(0);
    EXPECT_EQ(runs, 1);
    QElapsedTimer clock;
    clock.start();
    dialog->page_context()->schedule_clipboard_size_refresh(1500);
    ASSERT_TRUE(wait_until([&] { return runs == 2; }, 5000));
    // The bound lies 100 ms under the delay of 1500 to allow for timer tolerance. A coarse Qt
    // timer may be off by 5 percent, which is 75 ms here, and that still passes.
    EXPECT_GE(clock.elapsed(), 1400);
    bool later = false;
    // Keeps the event loop going for another 300 ms, so that a second, unwanted run from the same
    // request would have time to show up in the count.
    QTimer::singleShot(300, [&] { later = true; });
    ASSERT_TRUE(wait_until([&] { return later; }));
    EXPECT_EQ(runs, 2);
}

TEST_F(SettingsEffects, ScreenAnnotationCardListsItsBindings)
{
    struct Case {
        const char* name;
        QStringList stored;
        QStringList editors; // empty: the page has no editors
        const char* expected;
    };
    const Case cases[] = {
        {"stored slots without editors",
         {"ctrl+5", "alt+mousemiddle", "", ""},
         {},
         "Currently Ctrl + 5  /  Alt + Mousemiddle"},
        {"only the second editor filled", {"", "", "", ""}, {"", "ctrl+shift+a", "", ""}, "Currently Ctrl + Shift + A"},
        {"nothing bound",
         {"", "", "", ""},
         {"", "", "", ""},
         "Not set. Screen annotation also starts from the tray menu."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stored slots are set in every case, including those with editors. That makes it
        // visible which source the card uses: in the second case the text comes from the editor,
        // so the editors take precedence over the store when the page has them.
        settings->set_global_hotkeys(QStringLiteral("screen_annotation"), c.stored);
        make_dialog();
        // Starts with the text "old", so a refresh that does nothing cannot pass for one that
        // produced the right text.
        auto* card =
            new SettingCard(FluentIcon::Info, QStringLiteral("Screen Annotation"), QStringLiteral("old"), dialog.get());
        dialog->page_context()->register_named_control(QStringLiteral("screen_annotation_hotkey_card"), card);
        // Gives the registered names of the editors of one action, in slot order. The page finds
        // its editors by these names, so each one is registered under the name with its own index.
        const QStringList names = hotkey_editor_names(QStringLiteral("screen_annotation_hotkey_edit"));
        std::vector<HotkeyEdit*> editors;
        for (int i = 0; i < c.editors.size(); ++i) {
            editors.push_back(new HotkeyEdit(dialog.get()));
            dialog->page_context()->register_named_control(names[i], editors.back());
        }
        auto part = std::make_unique<GlobalHotkeyEditors>(card);
        part->add_row(QStringLiteral("screen_annotation"), editors);
        dialog->page_context()->adopt_settings_page(std::move(part));
        // Filled after the part has been adopted, so that showing the stored slots during adoption
        // could not overwrite the text the case is about.
        for (int i = 0; i < c.editors.size(); ++i)
            editors[i]->setText(c.editors[i]);
        refresh_annotation_hotkey_card(dialog->page_context());
        EXPECT_EQ(card->content_label->text(), QString::fromUtf8(c.expected));
        dialog.reset();
    }
    // Just the first letter of each key name is raised, so "dragleft" becomes "Dragleft" and is
    // not split into words. The same rule gives "Mousemiddle" in the first case above.
    EXPECT_EQ(hotkey_summary({QStringLiteral("win+dragleft")}), QStringLiteral("Win + Dragleft"));
}

// ---- page resets ----------------------------------------------------------------------------------

class PageReset : public SettingsEffects {
  protected:
    PageReset() { install_settings_pages(); }
    // Builds a page and makes it the current one, since a reset works on the page that is showing.
    // The key passed to show_page is "shortcuts" for page 0 and "capture" for anything else, so
    // this helper suits the shortcuts and screenshot pages; another page would need its own key
    // added here.
    SettingsDialog& dialog_on(int page)
    {
        make_dialog();
        dialog->build_page(page);
        dialog->show_page(page, page == kShortcuts ? QStringLiteral("shortcuts") : QStringLiteral("capture"));
        return *dialog;
    }
    // Each case's default for the duration of one reset.
    struct DefaultOverride {
        QVariantMap& defaults;
        QString key;
        QVariant old;
        // The members are initialised in the order they are declared, so the old value is read
        // with a reference and a key that are already set, and before the constructor body
        // replaces the entry. The const_cast reaches the settings' own map of defaults, which is
        // how the following reset comes to see the changed value.
        DefaultOverride(const ToolSettingsManager& s, const char* k, const QVariant& value)
            : defaults(const_cast<QVariantMap&>(s.defaults())), key(QString::fromLatin1(k)), old(defaults.value(key))
        {
            defaults.insert(key, value);
        }
        // Puts the real default back at the end of the scope, so the next case and the resets
        // after the loop work with the ordinary defaults again.
        ~DefaultOverride() { defaults.insert(key, old); }
    };
};

// Prepares three departures from the defaults: two in-app keys and a translation hotkey in the
// second of its four slots. "No" has to leave all of it alone, down to the bytes of the file, and
// "Yes" has to reset the editors and store the result without a separate save.
TEST_F(PageReset, NoChangesNothingAndYesSavesTheShortcutDefaults)
{
    settings->set_inapp_shortcut(QStringLiteral("inapp_clipboard_edit_save"), QStringLiteral("ctrl+s"));
    settings->set_inapp_shortcut(QStringLiteral("inapp_pin_reset_size"), QStringLiteral("r"));
    settings->set_global_hotkeys(QStringLiteral("translation"),
                                 {QString(), QStringLiteral("ctrl+alt+f11"), QString(), QString()});
    // The default is taken from the settings and not written out here, so a changed default does
    // not break the test. It must not be empty, or a first slot that was merely cleared would look
    // the same as one that was reset.
    const QString translation_default = settings->defaults().value(QStringLiteral("translation_hotkey")).toString();
    ASSERT_FALSE(translation_default.isEmpty());
    // Writes the prepared values out now, so that the bytes taken below already contain them and a
    // late write does not appear as a change made by "No".
    settings->sync();
    dialog_on(kShortcuts);
    auto* translation_second =
        qobject_cast<HotkeyEdit*>(dialog->page_context()->named_control(QStringLiteral("translation_hotkey_edit_2")));
    ASSERT_NE(translation_second, nullptr);
    const QByteArray before = file_bytes();
    {
        QuestionAnswerer answerer(QStringLiteral("No"));
        dialog->confirm_reset_current_page();
        EXPECT_EQ(answerer.seen.title, QStringLiteral("Reset This Page"));
        EXPECT_EQ(answerer.seen.text, QStringLiteral("Restore the default settings of this page?"));
    }
    EXPECT_EQ(inapp_editor(dialog->page_context(), QStringLiteral("inapp_clipboard_edit_save"))->text(),
              QStringLiteral("ctrl+s"));
    // Runs any save the refused reset might have left pending. Without it, a change that was only
    // queued would go unnoticed by the comparison of the file.
    dialog->flush_pending_save();
    EXPECT_EQ(file_bytes(), before);
    {
        QuestionAnswerer answerer(QStringLiteral("Yes"));
        dialog->confirm_reset_current_page();
    }
    EXPECT_EQ(inapp_editor(dialog->page_context(), QStringLiteral("inapp_clipboard_edit_save"))->text(),
              QStringLiteral("ctrl+enter"));
    EXPECT_TRUE(inapp_editor(dialog->page_context(), QStringLiteral("inapp_pin_reset_size"))->text().isEmpty());
    // Read straight after the answer, with no flush in between: confirming the reset saves it at
    // once.
    EXPECT_EQ(stored(QStringLiteral("inapp/inapp_clipboard_edit_save")).toString(), QStringLiteral("ctrl+enter"));
    EXPECT_EQ(stored(QStringLiteral("inapp/inapp_pin_reset_size")).toString(), QString());
    EXPECT_TRUE(translation_second->text().isEmpty()) << "the second slot has no default";
    EXPECT_EQ(settings->global_hotkeys(QStringLiteral("translation")).value(0), translation_default);
    EXPECT_EQ(settings->global_hotkeys(QStringLiteral("translation")).value(1), QString());
    EXPECT_FALSE(dialog->page_context()->loading());
}

TEST_F(PageReset, ScreenshotDefaultsMapOntoTheirItems)
{
    struct Case {
        const char* key;
        QVariant value;
        const char* combo;
        int expected_index;
    };
    // The outcomes for an unknown default differ by control. An image format that is not in the
    // list falls back to item 0, whereas the capture engine selects nothing, -1. "AUTO" counts as
    // unknown there, so the engine's name is matched with its case.
    const Case cases[] = {
        {"screenshot_format", QStringLiteral("webp"), "screenshot_format_combo", 3},
        {"screenshot_format", QStringLiteral("tiff"), "screenshot_format_combo", 0},
        {"capture_engine", QStringLiteral("AUTO"), "capture_engine_combo", -1},
        {"capture_engine", QStringLiteral("hdr"), "capture_engine_combo", 2},
    };
    dialog_on(kScreenshot);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value.toString().toStdString());
        DefaultOverride guard(*settings, c.key, c.value);
        // The direct reset, without the question that confirm_reset_current_page asks, so no
        // answerer is needed in this loop.
        dialog->reset_current_page();
        EXPECT_EQ(dialog->page_context()->combo_control(QString::fromLatin1(c.combo))->currentIndex(),
                  c.expected_index);
    }
    QWidget* mask = control("_mask_color_btn");
    ASSERT_NE(mask, nullptr);
    // Shows a colour with an alpha of 40, far from opaque. The reset has to bring back the alpha
    // along with the colour, which the check for 255 below proves.
    show_setting(ControlAdapter::color, mask, QColor(1, 2, 3, 40));
    dialog->reset_current_page();
    const QColor reset = setting_of(ControlAdapter::color, mask).value<QColor>();
    ASSERT_TRUE(reset.isValid());
    EXPECT_EQ(reset.alpha(), 255);
}

// A reset puts every setting of the page back but the default upload target, which names one of
// the user's own targets.
TEST_F(PageReset, ScreenshotResetKeepsTheDefaultUploadTarget)
{
    // The target has to be stored along with its id as the default, since "t1" can be selected in
    // the combo only if a target of that id is in the list.
    settings->set_value(QStringLiteral("upload_targets"), upload::targets_to_json({upload_target("Mine")}));
    settings->set_value(QStringLiteral("upload_default_target"), QStringLiteral("t1"));
    settings->set_value(QStringLiteral("upload_link_format"), QStringLiteral("markdown"));
    const bool cursor_default = settings->defaults().value(QStringLiteral("capture_include_cursor")).toBool();
    // Stores the opposite of the default, whichever that is, so the reset has something to put
    // back on this switch. It is the counterpart to the default target, which must stay.
    settings->set_value(QStringLiteral("capture_include_cursor"), !cursor_default);
    dialog_on(kScreenshot);
    // Looks the combo up anew on each call and does not keep a pointer, and gives "(none)" if
    // there is no such control. A missing combo thus fails a comparison with a readable value.
    const auto data = [this](const char* name) {
        QComboBox* box = dialog->page_context()->combo_control(QString::fromLatin1(name));
        return box ? box->currentData().toString() : QStringLiteral("(none)");
    };
    // The list of targets may be filled some turns after the page is built, so the test waits
    // until the default shows before it resets. Otherwise the later check could not tell a lost
    // selection from one that was never there.
    ASSERT_TRUE(wait_until([&] { return data("upload_default_combo") == QLatin1String("t1"); }));
    ASSERT_EQ(data("upload_format_combo"), QStringLiteral("markdown"));
    dialog->reset_current_page();
    EXPECT_EQ(data("upload_default_combo"), QStringLiteral("t1"));
    EXPECT_EQ(data("upload_format_combo"), settings->defaults().value(QStringLiteral("upload_link_format")).toString());
    EXPECT_EQ(
        SettingsDialog::toggle_state(dialog->page_context()->bound_widget(QStringLiteral("capture_include_cursor"))),
        cursor_default);
}

// The angle list is the capture editor's, which a reset of its page selects by position.
TEST_F(PageReset, ShiftLineAngleSelectsItsPositionOrNothing)
{
    dialog_on(kScreenshot);
    // The combo is made a child of the screenshot page's own widget, the page that dialog_on has
    // made current and that is about to be reset.
    auto* angles = new QComboBox(page_stack(*dialog)->widget(kScreenshot));
    for (int angle : {90, 45, 30, 15, 0})
        angles->addItem(QString::number(angle), angle);
    dialog->page_context()->bind_setting(shift_line_angle_setting(), angles);
    // In the list 90, 45, 30, 15, 0 the angle 15 stands at position 3 and 90 at position 0, while
    // 60 is missing and selects nothing. Neighbouring cases expect different positions, so a reset
    // that left the selection alone would be noticed.
    const std::pair<int, int> cases[] = {{60, -1}, {15, 3}, {90, 0}};
    for (const auto& [angle, index] : cases) {
        DefaultOverride guard(*settings, "shift_line_angle", angle);
        dialog->reset_current_page();
        EXPECT_EQ(angles->currentIndex(), index) << angle;
    }
}

// ---- search entries and jumps ------------------------------------------------------------------------

class SearchJumps : public SettingsEffects {
  protected:
    SearchJumps() { install_settings_pages(); }
};

TEST_F(SearchJumps, EntriesAreTheNavigationPlusTheBuiltPagesControls)
{
    make_dialog();
    // Counts the entries that belong to controls of a page. The entry for the page itself is left
    // out, because it comes from the navigation and exists whether or not the page has been built.
    const auto on_page = [](const std::vector<SettingsSearchEntry>& entries, int page) {
        return std::count_if(entries.begin(), entries.end(), [page](const SettingsSearchEntry& e) {
            return e.kind != SettingsSearchEntry::page && e.page_index == page;
        });
    };
    std::vector<SettingsSearchEntry> entries = dialog->search_entries();
    const auto navigation =
        static_cast<int>(std::count_if(entries.begin(), entries.end(), [](const SettingsSearchEntry& e) {
            return e.kind == SettingsSearchEntry::page;
        }));
    EXPECT_EQ(navigation, static_cast<int>(settings_navigation_entries().size()));
    // No build_page call precedes this: make_dialog alone already gives the shortcuts page. The
    // mouse page has no control entries until it is built, so a search cannot find its controls
    // before then.
    EXPECT_GT(on_page(entries, kShortcuts), 0) << "the shortcuts page is built";
    EXPECT_EQ(on_page(entries, kMouseDialogEffects), 0) << "the mouse page is not built yet";
    dialog->build_page(kMouseDialogEffects);
    entries = dialog->search_entries();
    EXPECT_GT(on_page(entries, kMouseDialogEffects), 0);
    EXPECT_EQ(entries.front().page_key, QStringLiteral("shortcuts"));
    EXPECT_EQ(entries.front().title, QStringLiteral("Shortcuts"));
    // A target gone since the search shows its page and nothing more.
    SettingsSearchEntry gone = entries.back();
    gone.target = nullptr;
    dialog->open_search_entry(gone);
    EXPECT_EQ(page_stack(*dialog)->currentIndex(), gone.page_index);
}

// The program's own page table: only the built pages are offered, listed, found or opened.
TEST_F(SearchJumps, PagesWithoutBuildersAreNeitherListedNorOpened)
{
    install_settings_pages();
    // A reference to the table the program itself uses, so entries emptied here are gone for the
    // dialog made afterwards. That is why the table is changed before make_dialog().
    PageBuilderTable& table = settings_page_builders();
    // The four numbers correspond to the four keys expected below: 0 is shortcuts, 1 capture, 3
    // appearance and 10 mouse.
    const QSet<int> kept{kShortcuts, 1, 3, kMouseDialogEffects};
    for (int page = 0; page < int(table.size()); ++page)
        if (!kept.contains(page))
            table[page] = PageBuilder();
    make_dialog();
    const QStringList listed = navigation_of(*dialog)->items.keys();
    EXPECT_EQ(QSet<QString>(listed.begin(), listed.end()),
              (QSet<QString>{"shortcuts", "mouse", "capture", "appearance"}));
    const std::vector<SettingsSearchEntry> entries = dialog->search_entries();
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                            [](const SettingsSearchEntry& e) { return e.kind == SettingsSearchEntry::page; }),
              4);
    // Page 2 has lost its builder. The request is ignored, and the stack stays on the page that
    // was already showing.
    dialog->show_page(2, QStringLiteral("clipboard"));
    EXPECT_EQ(page_stack(*dialog)->currentIndex(), kShortcuts);
}

// Jumps from the far end of the shortcuts page, and from another page, to the annotation hotkey's
// editor. The editor has to come to rest exactly one margin below the top of the view at both
// dialog scales.
TEST_F(SearchJumps, TheAnnotationLinkScrollsTheEditorInWithItsMargin)
{
    for (int percent : {100, 150}) {
        SCOPED_TRACE(percent);
        DialogScaleManager::instance()->set_percent(percent);
        make_dialog();
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        auto* area = qobject_cast<QScrollArea*>(page_stack(*dialog)->currentWidget());
        ASSERT_NE(area, nullptr);
        auto* editor = control("screen_annotation_hotkey_edit");
        ASSERT_NE(editor, nullptr);
        // From the page's end the editor lies above the view: it comes in at the margin.
        ASSERT_TRUE(wait_until([&] {
            // Repeated inside the wait because the page's height, and with it the maximum, may
            // still grow while the layout settles. More than 200 pixels are demanded so that the
            // page is really scrolled down before the jump.
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
            return area->verticalScrollBar()->value() > 200;
        }));
        // Leaves the shortcuts page first, so that the link has to bring the page back as well as
        // scroll it.
        dialog->show_page(kMouseDialogEffects, QStringLiteral("mouse"));
        dialog->show_shortcut_control(QStringLiteral("screen_annotation_hotkey_edit"));
        // The margin scales with the dialog: 80 pixels at 100 percent, and 80 × 1.5 = 120 at 150
        // percent.
        const int margin = percent == 100 ? 80 : 120;
        const auto y_in_view = [&] {
            // The editor's position within the whole page content, less the distance scrolled. An
            // editor at 500 with the bar at 420 would be at 80 in the view.
            return editor->mapTo(area->widget(), QPoint(0, 0)).y() - area->verticalScrollBar()->value();
        };
        EXPECT_TRUE(wait_until([&] { return y_in_view() == margin; })) << y_in_view();
        EXPECT_EQ(page_stack(*dialog)->currentIndex(), kShortcuts);
        dialog.reset();
    }
    // The scale manager is one object for the whole test program, so a scale left at 150 would
    // reach the dialogs of later tests.
    DialogScaleManager::instance()->set_percent(100);
}

TEST_F(SearchJumps, ThePinMouseLinkBuildsTheMousePageAndReachesItsPinGroup)
{
    make_dialog();
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    // Nothing has built the mouse page at this point. The call has to build it, show it and scroll
    // to the group, and the group can be looked up only after it returns.
    dialog->show_pin_shortcut_group(true);
    EXPECT_EQ(page_stack(*dialog)->currentIndex(), kMouseDialogEffects);
    auto* area = qobject_cast<QScrollArea*>(page_stack(*dialog)->currentWidget());
    ASSERT_NE(area, nullptr);
    QPointer<QWidget> group = qobject_cast<QWidget*>(control("mouse_pin_group"));
    ASSERT_TRUE(group);
    // The pin group lies below the first screenful; the link scrolls its top into the view.
    EXPECT_TRUE(wait_until([&] {
        // The position is measured against the viewport, so 0 is its upper edge. The group's top
        // must lie from 0 up to the viewport's height, and the bar must have moved, or a group
        // visible from the start would pass without any scrolling.
        const int top = group->mapTo(area->viewport(), QPoint(0, 0)).y();
        return area->verticalScrollBar()->value() > 0 && top >= 0 && top < area->viewport()->height();
    }));
}

// ---- the general page's text recognition ---------------------------------------------------------

class OcrGroup : public SettingsEffects {
  protected:
    OcrGroup() { install_settings_pages(); }
    // The hooks are shared by the whole program, and some tests here install lambdas that refer to
    // their own local variables. Clearing them keeps a later test from calling into a test that
    // has ended.
    ~OcrGroup() override { ocr_model_hooks() = {}; }
    // One installed model as a scan reports it. The id goes into the stored choice and the item
    // value, as in "ppocr_rust:f"; catalog_id serves to sort the model and need not appear in the
    // catalogue.
    static QVariantMap model(const char* id, const char* name, const char* catalog_id)
    {
        return {{QStringLiteral("id"), QString::fromLatin1(id)},
                {QStringLiteral("name"), QString::fromLatin1(name)},
                {QStringLiteral("catalog_id"), QString::fromLatin1(catalog_id)}};
    }
    OcrEngineSetting* engine_setting() { return dialog->page_context()->page_part<OcrEngineSetting>(); }
    void show_state(bool oneocr, bool runtime, const QVariantList& installed)
    {
        // An ASSERT in a helper leaves the helper alone and not the test that called it, so after
        // a failure here the caller goes on with the state it had.
        ASSERT_NE(engine_setting(), nullptr);
        // Puts in a finished state in place of a scan of this machine and has the page show it.
        // The catalogue lists "fast" before "large", which sets the order that installed models
        // are expected in.
        engine_setting()->state = std::make_shared<QVariantMap>(
            QVariantMap{{QStringLiteral("has_oneocr"), oneocr},
                        {QStringLiteral("runtime_ready"), runtime},
                        {QStringLiteral("installed_models"), installed},
                        {QStringLiteral("catalog_models"),
                         QVariantList{QVariantMap{{QStringLiteral("id"), QStringLiteral("fast")}},
                                      QVariantMap{{QStringLiteral("id"), QStringLiteral("large")}}}}});
        apply_ocr_state(dialog->page_context());
    }
    QComboBox* engines() { return dialog->page_context()->combo_control(QStringLiteral("ocr_engine_combo")); }
    // The items as "label|value|enabled", separators left out.
    QStringList items()
    {
        QStringList out;
        auto* model = qobject_cast<QStandardItemModel*>(engines()->model());
        for (int i = 0; i < engines()->count(); ++i) {
            // Separators are items of the combo too, recognised by their accessible description.
            // They count towards the index, so the loop passes over them and does not rely on
            // fixed positions.
            if (engines()->itemData(i, Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator"))
                continue;
            out << QStringLiteral("%1|%2|%3")
                       .arg(engines()->itemText(i), engines()->itemData(i).toString())
                       .arg(model->item(i)->isEnabled());
        }
        return out;
    }
};

TEST_F(OcrGroup, TheEngineListFollowsWhatIsInstalled)
{
    // Chooses a model that is not installed in any of the states below. The list has to keep the
    // choice visible as "gone (not installed)" and selected, since replacing it quietly would
    // change what the user had set.
    settings->set_ocr_engine(QStringLiteral("ppocr_rust"));
    settings->set_ppocr_model(QStringLiteral("gone"));
    make_dialog();
    dialog->build_page(kScreenshot);
    auto* unavailable = control("ocr_unavailable_card");
    ASSERT_NE(unavailable, nullptr);
    // Before any state: only Auto, disabled, and the stored choice as not installed.
    EXPECT_EQ(items(), (QStringList{"Auto (Recommended)|auto|0", "gone (not installed)|ppocr_rust:gone|0"}));
    // isHidden() asks about the card's own state. The dialog is never shown in this test, so
    // isVisible() would be false in any case and could not tell the two situations apart.
    EXPECT_TRUE(unavailable->isHidden());

    // Installed models sort by the catalogue; those it does not list come last, in scan order.
    show_state(true, false,
               {model("own", "Own", "elsewhere"), model("l", "Large", "large"), model("f", "Fast", "fast")});
    EXPECT_EQ(items(),
              (QStringList{"Auto (Recommended)|auto|1", "Snipping Tool OCR|oneocr|1", "Fast|ppocr_rust:f|0",
                           "Large|ppocr_rust:l|0", "Own|ppocr_rust:own|0", "gone (not installed)|ppocr_rust:gone|0"}));
    EXPECT_EQ(engines()->currentData().toString(), QStringLiteral("ppocr_rust:gone"));
    EXPECT_TRUE(unavailable->isHidden());

    show_state(false, false, {model("f", "Fast", "fast")});
    // Now neither the system engine nor the runtime is there, so nothing can recognise text. The
    // card appears, and even Auto is disabled, having nothing to choose from.
    EXPECT_FALSE(unavailable->isHidden());
    for (const QString& item : items())
        EXPECT_TRUE(item.endsWith(QStringLiteral("|0"))) << item.toStdString();
    EXPECT_EQ(settings->ppocr_model(), QStringLiteral("gone")) << "showing a choice changes nothing stored";
}

TEST_F(OcrGroup, TheAdviceToInstallTheSystemComponentShowsOnlyWhereItCanBeInstalled)
{
    make_dialog();
    dialog->build_page(kScreenshot);
    auto* advice = control("ocr_unavailable_card");
    ASSERT_NE(advice, nullptr);
    const QTemporaryDir no_models;
    ASSERT_NE(engine_setting(), nullptr);
    const auto load = [&] {
        // Runs the real scan within the call, on an empty folder so that no models are found. What
        // remains to decide about the advice is the system the program is running on.
        engine_setting()->state = std::make_shared<QVariantMap>(load_ocr_state(no_models.path(), QString()));
        apply_ocr_state(dialog->page_context());
    };
    // This system has no app packages: no engine is usable, and yet nothing can be installed.
    load();
    EXPECT_FALSE(engine_setting()->state->value(QStringLiteral("has_oneocr")).toBool());
    EXPECT_TRUE(advice->isHidden());

    // A system with app packages, but not the one that carries the component.
    platform::FakeIntegration packaged;
    // Makes the fake system the current one until the end of the test. It is declared before the
    // scope, so it is destroyed after it and the scope never refers to a system that is gone.
    const platform::IntegrationScope scope(packaged);
    load();
    EXPECT_FALSE(advice->isHidden());
}

TEST_F(OcrGroup, ChoosingAModelSavesEngineAndModel)
{
    make_dialog();
    dialog->build_page(kScreenshot);
    show_state(false, true, {model("f", "Fast", "fast")});
    const int index = engines()->findData(QStringLiteral("ppocr_rust:f"));
    ASSERT_GE(index, 0);
    engines()->setCurrentIndex(index);
    // setCurrentIndex does not send activated, which QComboBox keeps for a choice made by the
    // user. The test sends it itself, so that the page takes this as the user picking a model.
    emit engines()->activated(index);
    dialog->flush_pending_save();
    // One item of the list turns into two settings: the value "ppocr_rust:f" is split into the
    // engine before the colon and the model after it.
    EXPECT_EQ(stored(QStringLiteral("app/ocr_engine")).toString(), QStringLiteral("ppocr_rust"));
    EXPECT_EQ(stored(QStringLiteral("app/ppocr_model")).toString(), QStringLiteral("f"));
    EXPECT_TRUE(dialog->applied_names().contains(QStringLiteral("ocr_engine_combo")));
}

// The engine list offers to download more models only where this build downloads; the model
// manager, which also adds a model of one's own, stays either way.
TEST_F(OcrGroup, DownloadMoreModelsIsOfferedOnlyWhereTheBuildDownloads)
{
    const struct {
        const char* name;
        // The third case leaves this function empty. An empty std::function must not be called, so
        // the page has to test it first, and it treats the missing answer as "no downloads".
        std::function<bool()> downloads_available;
        bool offered;
    } cases[] = {
        {"the helper is built in", [] { return true; }, true},
        {"built without the helper", [] { return false; }, false},
        {"nothing says", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ocr_model_hooks().open_model_dialog = [](QWidget*, auto, auto) {};
        ocr_model_hooks().downloads_available = c.downloads_available;
        make_dialog();
        dialog->build_page(kScreenshot);
        show_state(false, true, {model("f", "Fast", "fast")});
        // The whole entry is looked for, with its value "manage_models" and the enabled mark 1, so
        // an offer that is listed but cannot be chosen would not count.
        EXPECT_EQ(items().contains(QStringLiteral("Download more models...|manage_models|1")), c.offered)
            << items().join(QStringLiteral(", ")).toStdString();
        EXPECT_NE(control("ocr_manage_models_btn"), nullptr);
    }
}

TEST_F(OcrGroup, DeletingTheChosenModelFallsBackToAuto)
{
    settings->set_ocr_engine(QStringLiteral("ppocr_rust"));
    settings->set_ppocr_model(QStringLiteral("f"));
    QString status;
    int refreshes = 0;
    // Plays the model manager: while it is open it reports that model "f" was removed, takes the
    // status text the page answers with, and then reports a change. It returns at once, which for
    // the page is the manager closing.
    ocr_model_hooks().open_model_dialog = [&](QWidget*, auto removed, auto changed) {
        removed(QStringLiteral("f"), [&](const QString& text) { status = text; });
        changed();
    };
    make_dialog();
    dialog->build_page(kScreenshot);
    show_state(false, true, {model("f", "Fast", "fast")});
    ASSERT_NE(engine_setting(), nullptr);
    // Copied before the member is replaced, so that the counting wrapper can pass the call on to
    // the original and the page still refreshes as usual.
    const auto refresh = engine_setting()->refresh;
    engine_setting()->refresh = [&] {
        ++refreshes;
        refresh();
    };
    ASSERT_NE(control("ocr_manage_models_btn"), nullptr);
    qobject_cast<QAbstractButton*>(control("ocr_manage_models_btn"))->click();
    EXPECT_EQ(status, QStringLiteral("The deleted model was selected for OCR, so OCR now uses Auto."));
    // Already stored before any save has run: the fallback to Auto is written as soon as the
    // removal is reported, so the settings do not keep naming a deleted model until the next save.
    EXPECT_EQ(stored(QStringLiteral("app/ocr_engine")).toString(), QStringLiteral("auto"));
    EXPECT_EQ(engines()->property("selected").toString(), QStringLiteral("auto"));
    EXPECT_EQ(refreshes, 2) << "once for the change, once when the manager closed";
    QSignalSpy applied(dialog.get(), &SettingsDialog::settings_applied);
    dialog->flush_pending_save();
    // The fallback is stored and shown, so control and settings agree, and the save must not find
    // an engine change to apply a second time.
    EXPECT_FALSE(dialog->applied_names().contains(QStringLiteral("ocr_engine_combo")));
}

// ---- applying an imported file --------------------------------------------------------------------------

class ImportError : public std::invalid_argument {
  public:
    using std::invalid_argument::invalid_argument;
};

class ImportApply : public SettingsEffects {
  protected:
    ImportApply() { install_settings_pages(); }
    SettingsDialog& importing_dialog()
    {
        make_dialog();
        // Builds the store an import reads from: an INI file at the path the dialog chose, holding
        // the given values, with a settings manager on top. The manager works on a plain pointer
        // to the store, so the record keeps both. The path is noted so that tests can check that
        // the file is gone afterwards.
        steps.build_store = [this](ImportedStore& record, ToolSettingsManager*, const QVariantMap& values,
                                   const QString& path) {
            import_path = path;
            record.store = std::make_unique<QSettings>(path, QSettings::IniFormat);
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                record.store->setValue(it.key(), it.value());
            record.manager = std::make_unique<ToolSettingsManager>(record.store.get(), nullptr);
        };
        // Wraps a failure in the test's own exception type. Catching an ImportError thus proves
        // that the error went through this step and did not simply escape as it was thrown.
        steps.failure = [](const std::string& what) {
            return std::make_exception_ptr(ImportError("damaged: " + what));
        };
        // Shown once, so every control shows the store and the baseline holds it.
        dialog->build_all_pages();
        dialog->show();
        dialog->hide();
        return *dialog;
    }
    static std::shared_ptr<const QVariantMap> file(const QVariantMap& values)
    {
        return std::make_shared<const QVariantMap>(values);
    }
    QString import_path;
    ImportSteps steps;
};

TEST_F(ImportApply, AnEqualFileSavesNothingAndANewHotkeyIsApplied)
{
    importing_dialog();
    QSignalSpy applied(dialog.get(), &SettingsDialog::settings_applied);
    // A file without values changes nothing, and so no save is announced. The path was set all the
    // same, so the temporary store was really built; afterwards both the file and the folder made
    // for it have to be gone.
    dialog->apply_imported_settings(file({}), steps);
    EXPECT_EQ(applied.count(), 0);
    EXPECT_FALSE(import_path.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(import_path));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(import_path).path()));

    bool hotkeys = false;
    // The question is asked while the signal is being sent, as a listener in the program would do
    // it, and covers what this one save applied.
    QObject::connect(dialog.get(), &SettingsDialog::settings_applied,
                     [&] { hotkeys = hotkeys_applied(dialog->applied_settings()); });
    dialog->apply_imported_settings(file({{QStringLiteral("app/hotkey"), QStringLiteral("ctrl+alt+f9")}}), steps);
    // The spy has been counting since before the first import. A total of 1 therefore means that
    // the empty file added nothing and the new hotkey exactly one save.
    EXPECT_EQ(applied.count(), 1);
    EXPECT_TRUE(hotkeys);
    EXPECT_EQ(stored(QStringLiteral("app/hotkey")).toString(), QStringLiteral("ctrl+alt+f9"));
}

TEST_F(ImportApply, OnlyStringUploadTargetsAreCopied)
{
    const QString path = settings->storage_path(QStringLiteral("upload_targets"));
    settings->set_value(QStringLiteral("upload_targets"), QStringLiteral("[]"));
    importing_dialog();
    // The value is a number where a JSON text belongs. It is left out, and the stored "[]" stays;
    // the text in the second import is copied over unchanged.
    dialog->apply_imported_settings(file({{path, 5}}), steps);
    EXPECT_EQ(settings->value(QStringLiteral("upload_targets")).toString(), QStringLiteral("[]"));
    dialog->apply_imported_settings(file({{path, QStringLiteral("[{\"name\":\"a\"}]")}}), steps);
    EXPECT_EQ(settings->value(QStringLiteral("upload_targets")).toString(), QStringLiteral("[{\"name\":\"a\"}]"));
}

// The targets a settings file brings show in the Upload group as soon as they are stored, through
// the Other page's own import of the file.
TEST_F(ImportApply, TheUploadGroupShowsTheImportedTargets)
{
    // Starts without targets, so a target shown at the end can only have come from the file.
    settings->set_value(QStringLiteral("upload_targets"), QString());
    importing_dialog();
    ASSERT_NE(dialog->page_context()->combo_control(QStringLiteral("upload_default_combo")), nullptr);
    upload::Target target = upload_target("Imported");
    target.access_key_id = QStringLiteral("k");
    target.secret_access_key = QStringLiteral("s");
    QJsonObject values;
    values.insert(settings->storage_path(QStringLiteral("upload_targets")), upload::targets_to_json({target}));
    QFile json(dir.filePath(QStringLiteral("targets.json")));
    ASSERT_TRUE(json.open(QIODevice::WriteOnly));
    // The form of a settings file in JSON: a format name, a version, and the values under their
    // storage paths. The path comes from storage_path() and is not written out, since the file
    // uses the stored names and not the short ones.
    json.write(QJsonDocument(QJsonObject{{"format", "velqa-settings"}, {"version", 1}, {"settings", values}}).toJson());
    json.close();
    {
        QuestionAnswerer answer(QStringLiteral("OK"));
        ASSERT_TRUE(import_settings_from(dialog->page_context(), json.fileName()));
        EXPECT_EQ(answer.seen.text, "Settings imported.");
    }
    EXPECT_TRUE(wait_until([&] {
        // Both signs are needed: the combo holds the imported target besides one entry of its own,
        // and the group has a card named after the target's id. The combo is looked up on each
        // try, because the group may be filled only some turns after the import returns.
        QComboBox* box = dialog->page_context()->combo_control(QStringLiteral("upload_default_combo"));
        return box && box->count() == 2 &&
               page_stack(*dialog)->findChild<SettingCard*>(QStringLiteral("upload_target_t1"));
    }));
}

// A settings file the program wrote holds its upload targets sealed, as every credential; its
// import gives them back whole, with the default target and the sealed key of a translator.
TEST_F(ImportApply, AnImportOfOwnSettingsFileKeepsTheUploadTargets)
{
    upload::Target target = upload_target("Mine");
    target.access_key_id = QStringLiteral("AKID");
    target.secret_access_key = QStringLiteral("very-secret");
    const QString targets_path = settings->storage_path(QStringLiteral("upload_targets"));
    settings->set_value(QStringLiteral("upload_targets"), upload::targets_to_json({target}));
    settings->set_value(QStringLiteral("upload_default_target"), target.id);
    settings->set_value(QStringLiteral("deepseek_api_key"), QStringLiteral("sk-kept"));
    // The file itself is copied below, so everything set above has to be written out first, or the
    // copy could lack the newest values.
    settings->sync();
    // Looks at the raw text in the store, going around the settings manager that would unseal it.
    // The readable secret must not occur there; otherwise the round trip below would say nothing
    // about sealed values.
    ASSERT_FALSE(
        settings->store_for_path(targets_path)->value(targets_path).toString().contains(QStringLiteral("very-secret")))
        << "stored sealed";
    const QString copy = dir.filePath(QStringLiteral("mine.ini"));
    ASSERT_TRUE(QFile::copy(settings->store_for_path(targets_path)->fileName(), copy));
    // Emptied after the copy was taken, so whatever is found after the import came out of the file
    // and was not simply still there.
    settings->set_value(QStringLiteral("upload_targets"), QString());
    settings->set_value(QStringLiteral("upload_default_target"), QString());
    settings->set_value(QStringLiteral("deepseek_api_key"), QString());

    make_dialog();
    dialog->build_all_pages();
    {
        QuestionAnswerer answer(QStringLiteral("OK"));
        ASSERT_TRUE(import_settings_from(dialog->page_context(), copy));
        EXPECT_EQ(answer.seen.text, "Settings imported.");
    }
    // Read through the settings manager, which gives the targets back unsealed. The secret is
    // compared in full, because a value that had stayed sealed would still parse as a target.
    const QList<upload::Target> targets = upload::parse_targets(settings->upload_targets());
    ASSERT_EQ(targets.size(), 1) << settings->upload_targets().toStdString();
    EXPECT_EQ(targets[0].name, QStringLiteral("Mine"));
    EXPECT_EQ(targets[0].secret_access_key, QStringLiteral("very-secret"));
    EXPECT_EQ(settings->upload_default_target(), target.id);
    EXPECT_EQ(settings->deepseek_api_key(), QStringLiteral("sk-kept"));
    EXPECT_TRUE(wait_until([&] {
        QComboBox* box = dialog->page_context()->combo_control(QStringLiteral("upload_default_combo"));
        return box && box->count() == 2 &&
               page_stack(*dialog)->findChild<SettingCard*>(QStringLiteral("upload_target_t1"));
    }));
}

// The question before a partial import names an in-app key as its page does, not by the name the
// save cycle gives it.
TEST_F(ImportApply, ThePartialImportQuestionNamesAnInAppKeyAsThePageDoes)
{
    // Gives the settings a key of their own that the file below does not mention. This is what
    // makes the import partial in a way the user has to be asked about.
    settings->set_value(QStringLiteral("inapp_thumbnail"), QStringLiteral("ctrl+t"));
    make_dialog();
    dialog->build_all_pages();
    QFile json(dir.filePath(QStringLiteral("partial.json")));
    ASSERT_TRUE(json.open(QIODevice::WriteOnly));
    json.write(R"({"format":"velqa-settings","version":1,"settings":{"clipboard/history_limit":300}})");
    json.close();
    QuestionAnswerer answer(QStringLiteral("Cancel"));
    // "Cancel" makes the import report false. The wording is the point here, so the checks read
    // the text of the question: it has the name shown on the page and no trace of the "inapp_"
    // prefix.
    EXPECT_FALSE(import_settings_from(dialog->page_context(), json.fileName()));
    EXPECT_FALSE(answer.seen.text.contains(QStringLiteral("inapp_"))) << answer.seen.text.toStdString();
    EXPECT_TRUE(answer.seen.text.contains(QStringLiteral("Toggle Thumbnail"))) << answer.seen.text.toStdString();
}

TEST_F(ImportApply, AFailingLoadRestoresTheDialogAndLeavesNoImportFile)
{
    importing_dialog();
    dialog->build_page(kScreenshot);
    // Finishes any save still waiting before the bytes are taken, so that a difference at the end
    // can only come from the failed import.
    dialog->flush_pending_save();
    settings->sync();
    const QByteArray before = file_bytes();
    // A page part whose load breaks, as any control's load could while the import shows its values.
    auto* anchor = new QWidget(dialog.get());
    auto breaking = std::make_unique<BreakingLoad>(anchor);
    // Kept because ownership moves to the dialog in the next line. It stays usable for as long as
    // the dialog keeps the part, and through it the test sets the flag after adoption.
    BreakingLoad* broken = breaking.get();
    dialog->page_context()->adopt_settings_page(std::move(breaking));
    broken->broken = true;
    // During an import the pages read from the temporary settings. Remembering the dialog's own
    // manager lets the test see that it is back after the failure; otherwise later reads and saves
    // would go to a store that no longer exists.
    ToolSettingsManager* own = dialog->page_context()->settings();
    EXPECT_THROW(dialog->apply_imported_settings(file({{QStringLiteral("app/hotkey"), QStringLiteral("f9")}}), steps),
                 ImportError);
    EXPECT_EQ(dialog->page_context()->settings(), own);
    EXPECT_FALSE(dialog->page_context()->loading());
    EXPECT_FALSE(QFileInfo::exists(import_path));
    // Brings out anything the failed import might have left in the store unwritten. Only then does
    // an unchanged file show that the hotkey from the import was not saved.
    settings->sync();
    EXPECT_EQ(file_bytes(), before);
}

} // namespace
} // namespace velqa::test
