// The log, other, developer, about, pin and screen annotation pages and the general page's
// annotation group inside the settings window, over a throw-away settings.ini and a sandbox: what
// each shows for stored values, what its actions do, and how it falls back.
#include "settings_dialog/pages/log_page.h"
#include "settings_dialog/pages/screen_annotation_hotkey.h"
#include "settings_dialog/pages/settings_import.h"
#include "settings_dialog/pages/settings_pages.h"
#include "tests/settings_dialog/dialog_fixture.h"
#include "tests/settings_dialog/dialog_widgets.h"
#include "tests/settings_dialog/question_answerer.h"
#include "tests/support/file_dialog_choice.h"
#include "tests/support/home_scope.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"

#include "core/global_constants.h"
#include "platform/base/desktop_entries.h"
#include "settings/data_location.h"
#include "settings_dialog/settings_page_kit.h"
#include "ui/kit/buttons.h"
#include "ui/kit/labels.h"
#include "ui/ui_scale_manager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimeZone>
#include <QTimer>
#include <QUrl>

#include "tests/support/print_qstring.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <vector>

namespace velqa::test {
namespace {

// These are indexes into the dialog's page stack: dialog_on() passes them to build_page() and the
// tests use them with page_stack(). They must follow the stack's own order. The mouse page, index
// 10, has no constant here and appears as a plain number in the pin shortcut test.
constexpr int kLog = 5;
constexpr int kOther = 6;
constexpr int kDeveloper = 7;
constexpr int kAbout = 8;
constexpr int kPin = 11;
constexpr int kAnnotation = 12;
constexpr int kGeneral = 1;

// One sandbox for the whole program: the settings location is chosen once per process.
class SandboxEnvironment : public ::testing::Environment {
  public:
    // Built when the tests start rather than with the program's static objects, and taken down
    // after the last test, so the sandbox is there for every test body and for the fixture's
    // constructor.
    void SetUp() override { sandbox = std::make_unique<Sandbox>(); }
    void TearDown() override { sandbox.reset(); }
    static inline std::unique_ptr<Sandbox> sandbox;
};
// The variable exists so that the registration runs before main(). GoogleTest takes ownership of
// the environment and deletes it, so nothing here may do so.
const auto* const kSandbox = ::testing::AddGlobalTestEnvironment(new SandboxEnvironment);

// Takes the place of the desktop's opener for file: addresses and notes what would have been
// opened. Qt calls the slot by its name, "open", so renaming it or dropping Q_OBJECT would break
// the recording without a compile error.
class UrlRecorder : public QObject {
    Q_OBJECT
  public:
    UrlRecorder() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    // The handler is registered for the whole process, while a recorder lives for one test; it
    // takes itself off again so the next test's recorder starts from a clean registration.
    ~UrlRecorder() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> opened;
  public slots:
    void open(const QUrl& url) { opened << url; }
};

class OtherPages : public ::testing::Test, public DialogFixture {
  protected:
    // Runs before the test body, so a test that replaces imported_settings_applier() has the last
    // word over what is installed here.
    OtherPages() { install_settings_pages(); }

    // Makes the dialog on the first call and reuses it afterwards. A test that changes a stored
    // value and wants the page to read it afresh must call dialog.reset() first. The page is built
    // but the dialog is not shown.
    SettingsDialog& dialog_on(int page)
    {
        SettingsDialog& d = dialog ? *dialog : make_dialog();
        d.build_page(page);
        return d;
    }
    // This and the lookups below go through the dialog's page context, so dialog_on() must have
    // run first; before that there is no dialog to ask.
    QComboBox* combo(const char* name) { return dialog->page_context()->combo_control(QString::fromLatin1(name)); }
    template <typename T> T* named(const char* name)
    {
        // Gives null both when no control has that name and when it is of another type than T.
        // Tests use named<QWidget>() to ask whether a control exists at all.
        return qobject_cast<T*>(dialog->page_context()->named_control(QString::fromLatin1(name)));
    }
    // Looks a control up by its settings key, not by its control name. The two differ: the pin
    // page's automatic toolbar switch has a name but is not bound to its key.
    QWidget* bound(const char* key) { return dialog->page_context()->bound_widget(QString::fromLatin1(key)); }
    QString shown(const char* key)
    {
        auto* box = qobject_cast<QComboBox*>(bound(key));
        // A missing or different control yields a text no combo box shows, so the comparison fails
        // with a readable message instead of a crash on null.
        return box ? box->currentText() : QStringLiteral("<none>");
    }
    // The titles of the page's card groups, in page order.
    QStringList group_titles(int page)
    {
        QStringList titles;
        // The stack holds a scroll area for the page, and the groups live in the widget inside it.
        // findChildren() follows the order in which children joined their parent, so the titles
        // come out in page order as long as the groups are created in that order.
        auto* area = qobject_cast<QScrollArea*>(page_stack(*dialog)->widget(page));
        for (SettingCardGroup* group : area->widget()->findChildren<SettingCardGroup*>())
            titles << group->title_label->text();
        return titles;
    }

    UrlRecorder urls;
};

TEST_F(OtherPages, LogChoicesShowStoredValuesOrTheirFallbacks)
{
    struct Case {
        int retention;
        const char* level;
        const char* shown_retention;
        const char* shown_level;
    };
    // The middle row holds the fallbacks: 30 days comes out as 7 days, and "info" in small letters
    // as WARNING. The other rows store values that are shown as they are.
    const Case cases[] = {
        {48, "ERROR", "48 days", "ERROR"},
        {30, "info", "7 days", "WARNING"},
        {3, "DEBUG", "3 days", "DEBUG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.retention);
        settings->set_log_retention_days(c.retention);
        settings->set_log_level(QString::fromLatin1(c.level));
        // The old dialog would still show the previous row's choices, so it goes before the page
        // is built again.
        dialog.reset();
        dialog_on(kLog);
        EXPECT_EQ(combo("log_retention_combo")->currentText(), c.shown_retention);
        EXPECT_EQ(combo("log_level_combo")->currentText(), c.shown_level);
    }
}

TEST_F(OtherPages, LatestLogNamesNoFileBeforeTheLoggerOpensOne)
{
    dialog_on(kLog);
    auto* label = named<QLabel>("latest_log_lbl");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Current Log: (Not generated)  *Log will be created after app starts");
    // Asks isHidden() and not isVisible(): the dialog was never shown, so isVisible() would be
    // false even for a label nobody hid.
    EXPECT_FALSE(label->isHidden());
}

TEST_F(OtherPages, OpenLatestLogOpensTheMostRecentlyModifiedFile)
{
    struct Log {
        const char* name;
        QDateTime modified;
    };
    struct Case {
        const char* what;
        // A zone is written as a POSIX rule, which carries its own change dates and needs no zone
        // database. The sign is reversed there: CET-1 means one hour ahead of UTC. M10.5.0/3 ends
        // summer time on the last Sunday of October at 03:00.
        const char* time_zone; // none: the machine's own
        std::vector<Log> logs;
        const char* newest;
    };
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // 00:50 and 01:20 UTC on the last Sunday of October 2025: 02:50 summer time, then 02:20 winter time.
    const QDateTime before_change = QDateTime::fromSecsSinceEpoch(1761439800, QTimeZone::utc());
    const QDateTime after_change = before_change.addSecs(30 * 60);
    // In the first case the log dated January wins, changed 10 seconds ago against 5000 for the
    // December one, and notes.log is newest of all but is not taken for a log. In the second, a
    // comparison by wall clock would put 02:50 after 02:20 and pick the older file; in UTC the
    // order is 00:50, then 01:20.
    const Case cases[] = {
        {"neither the date in the name nor the order of writing decides",
         nullptr,
         {{"runtime_cpp_20250101.log", now.addSecs(-10)},
          {"runtime_cpp_20251231.log", now.addSecs(-5000)},
          {"notes.log", now}},
         "runtime_cpp_20250101.log"},
        {"the clock turned back an hour between the two writes",
         "CET-1CEST,M3.5.0,M10.5.0/3",
         {{"runtime_cpp_20251026.log", after_change}, {"runtime_cpp_20251025.log", before_change}},
         "runtime_cpp_20251026.log"},
    };
    const QByteArray machine_zone = qgetenv("TZ");
    // qgetenv() returns an empty array both for an unset variable and for one set to nothing. This
    // flag tells them apart, so the zone is put back exactly as it was.
    const bool had_zone = qEnvironmentVariableIsSet("TZ");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder for each case, named after its text, keeps the first case's logs out of the
        // second one's choice.
        const QString logs = dir.filePath(QString::fromLatin1(c.what).replace(' ', '_'));
        settings->set_log_dir(logs);
        QDir().mkpath(logs);
        for (const Log& log : c.logs) {
            QFile file(QDir(logs).filePath(QString::fromLatin1(log.name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write("x"), 1);
        }
        // Every file is closed before any time is set: a file system that writes the data back at
        // close (or later) would otherwise stamp the file with the present time again.
        for (const Log& log : c.logs) {
            QFile file(QDir(logs).filePath(QString::fromLatin1(log.name)));
            // Setting a time needs an open file. Opening it read-only leaves nothing to write back
            // at close that could change the time once more.
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            ASSERT_TRUE(file.setFileTime(log.modified, QFileDevice::FileModificationTime));
        }
        for (const Log& log : c.logs) {
            const QFileInfo info(QDir(logs).filePath(QString::fromLatin1(log.name)));
            // Checks that the file system really took the times before judging the choice. One
            // second of slack covers coarse time stamps and cannot swap two files here, as the
            // closest pair is ten seconds apart.
            ASSERT_LE(std::abs(info.lastModified().secsTo(log.modified)), 1) << log.name;
        }
        // The zone is changed after the files are ready and put back before the next assertion. A
        // failed ASSERT returns from the test at once and would otherwise leave the changed zone
        // to the tests that follow.
        if (c.time_zone)
            qputenv("TZ", c.time_zone);
        // The recorder lives through both cases, so its list is emptied for the count of one below
        // to mean this call alone.
        urls.opened.clear();
        open_latest_log(dialog_on(kLog).page_context());
        if (had_zone)
            qputenv("TZ", machine_zone);
        else
            qunsetenv("TZ");
        ASSERT_EQ(urls.opened.size(), 1);
        EXPECT_EQ(urls.opened.first().toLocalFile(), QDir(logs).filePath(QString::fromLatin1(c.newest)));
    }
}

TEST_F(OtherPages, OpenLatestLogInAnEmptyFolderSaysSoAndMakesOnlyTheFolder)
{
    // None of the three folder levels exists yet, so the path has to be created with its parents.
    const QString logs = dir.filePath(QStringLiteral("no/logs/yet"));
    settings->set_log_dir(logs);
    // The answerer has to exist before the call, since the message box is answered while
    // open_latest_log() is still running. What the box said can be read from answer.seen
    // afterwards.
    QuestionAnswerer answer(QStringLiteral("OK"));
    open_latest_log(dialog_on(kLog).page_context());
    EXPECT_EQ(answer.seen.text, "No log files yet. Please start and use the app first.");
    EXPECT_EQ(answer.seen.title, "Log");
    EXPECT_TRUE(QDir(logs).exists());
    EXPECT_TRUE(QDir(logs).isEmpty());
    EXPECT_TRUE(urls.opened.isEmpty());
}

TEST_F(OtherPages, DeveloperPageShowsDefaultsAndIgnoredPixelsOutOfRangeAsTheirBound)
{
    // store_value() takes the key with its group in front, as it stands in settings.ini. The value
    // is written before the page is built, so the page meets 500 when it first reads it.
    settings->store_value(QStringLiteral("screenshot/long_stitch_ignore_top_pixels"), 500);
    dialog_on(kDeveloper);
    const std::pair<const char*, bool> switches[] = {
        {"preload_screenshot_toggle", true}, {"preload_toolbar_toggle", true},   {"preload_ocr_toggle", true},
        {"preload_settings_toggle", false},  {"preload_clipboard_toggle", true}, {"info_hide_on_drag_toggle", false}};
    for (const auto& [name, on] : switches)
        EXPECT_EQ(SettingsDialog::toggle_state(named<QWidget>(name)), on) << name;
    // Past the 300 pixels the setting allows: read as 300, as far as its box goes.
    EXPECT_EQ(named<QSpinBox>("ignore_top_pixels_spinbox")->value(), 300);
    // Compared with the settings' own default rather than a fixed name, so the test still holds
    // when the default engine changes.
    EXPECT_EQ(combo("engine_combo")->currentData(), settings->defaults().value("long_stitch_engine"));
}

TEST_F(OtherPages, DeveloperPageIsNotInTheNavigationAndItsWizardButtonAsksEachTime)
{
    // The page is reachable by its index, as dialog_on() shows, but no navigation entry may lead
    // to it.
    for (const NavigationEntry& entry : settings_navigation_entries())
        EXPECT_NE(entry.page, kDeveloper) << entry.key.toStdString();
    SettingsDialog& d = dialog_on(kDeveloper);
    QSignalSpy asked(&d, &SettingsDialog::wizard_requested);
    PrimaryPushButton* open = nullptr;
    // The wizard button is found by its label, so a change of that text needs a change here too.
    for (auto* button : page_stack(d)->widget(kDeveloper)->findChildren<PrimaryPushButton*>())
        if (button->text() == "Open Wizard")
            open = button;
    ASSERT_NE(open, nullptr);
    open->click();
    // The second click checks that the request is sent again and is not held back after the first.
    open->click();
    EXPECT_EQ(asked.count(), 2);
}

TEST_F(OtherPages, StartupEntryTurnedOffByTheDesktopShowsOnTheCardAndKeepsTheSwitch)
{
    // The startup entry is written first and then marked as turned off, while the stored setting
    // says on. The page thus meets two answers that disagree: the card's text must tell the
    // desktop's state and the switch must keep the stored one.
    ASSERT_EQ(platform::write_autostart_entry(APP_NAME, QStringLiteral("/usr/bin/velqa")), platform::EntryResult::done);
    ASSERT_EQ(platform::set_autostart_entry_turned_off(APP_NAME, true), platform::EntryResult::done);
    settings->store_value(QStringLiteral("app/autostart_enabled"), true);
    dialog_on(kOther);
    auto* card = named<SwitchSettingCard>("autostart_toggle");
    ASSERT_NE(card, nullptr);
    // The text is waited for, as it may arrive after the page has been built.
    EXPECT_TRUE(wait_until([card] { return card->content_label->text().startsWith("Turned off in your desktop"); }));
    EXPECT_TRUE(card->isChecked());
    // Run as administrator does not exist here.
    EXPECT_EQ(named<QWidget>("run_as_admin_toggle"), nullptr);

    ASSERT_EQ(platform::set_autostart_entry_turned_off(APP_NAME, false), platform::EntryResult::done);
    // The entry was changed behind the dialog's back, so the page has to be told to look again.
    dialog->refresh_external_state();
    EXPECT_TRUE(wait_until([card] { return card->content_label->text() == "Starts when you sign in."; }));
    // The sandbox is shared by the whole program; an entry left here would be found by later
    // tests.
    platform::remove_autostart_entry(APP_NAME);
}

TEST_F(OtherPages, GreenModeMovesTheSettingsFileAndSpringsBackWhenTheMoveFails)
{
    const QString program = program_settings_dir();
    // The program's settings folder is made before the page is built, as the switch is expected to
    // be enabled below.
    QDir().mkpath(program);
    dialog_on(kOther);
    auto* green = named<SwitchSettingCard>("green_mode_toggle");
    ASSERT_NE(green, nullptr);
    ASSERT_TRUE(green->isEnabled());
    ASSERT_FALSE(green->isChecked());

    // Flipping the switch moves the file during the call itself, so the new place can be checked
    // on the next line without waiting.
    green->setChecked(true);
    EXPECT_TRUE(QFile::exists(QDir(program).filePath("settings.ini")));
    EXPECT_TRUE(data_location().in_program_folder);

    // The roaming side becomes a file, so the way back cannot be made.
    const QString roaming = move_roaming_base_dir() + QStringLiteral("/Velqa");
    // The folder must go first, since a file cannot take the name of a folder that still exists.
    // Its parent is made again because the plain file below needs it.
    QDir(roaming).removeRecursively();
    QDir().mkpath(move_roaming_base_dir());
    {
        QFile blocker(roaming);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    QuestionAnswerer answer(QStringLiteral("OK"));
    // The move back fails, the error box is answered, and the switch returns to on. Its state must
    // match where the file really is, which is still the program folder.
    green->setChecked(false);
    EXPECT_EQ(answer.seen.title, "Error");
    EXPECT_TRUE(answer.seen.text.startsWith("Could not move the settings file: "));
    EXPECT_TRUE(green->isChecked());
    EXPECT_TRUE(data_location().in_program_folder);
    // The blocking file has to be gone before the move below, or that one would fail for the same
    // reason.
    QFile::remove(roaming);
    // Leave the process's location as the other tests expect it.
    ASSERT_EQ(settings->move_settings_location(false), QString());
}

TEST_F(OtherPages, ImportOffersItselfOnlyWithAnApplierAndRefusesDamagedFiles)
{
    // Without an applier there is nothing to hand imported values to, and the page is built
    // without the button. That is decided while the page is built, hence the new dialog further
    // down.
    imported_settings_applier() = {};
    dialog_on(kOther);
    EXPECT_EQ(named<QWidget>("import_settings_button"), nullptr);
    dialog.reset();

    std::vector<QVariantMap> applied;
    // The lambda holds a reference to the local vector, so the applier is cleared at the end of
    // the test, before the vector is gone.
    imported_settings_applier() = [&applied](PageContext*, const QVariantMap& map) {
        applied.push_back(map);
        return true;
    };
    dialog_on(kOther);
    EXPECT_NE(named<QWidget>("import_settings_button"), nullptr);

    QFile damaged(dir.filePath("damaged.json"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // Everything here is well formed except the version, which is no whole number. That alone must
    // have the file refused, before any value reaches the applier.
    damaged.write(R"({"format":"velqa-settings","version":1.5,"settings":{"app/log_level":"DEBUG"}})");
    damaged.close();
    {
        QuestionAnswerer answer(QStringLiteral("OK"));
        EXPECT_FALSE(import_settings_from(dialog->page_context(), damaged.fileName()));
        EXPECT_EQ(answer.seen.text, "This file is not a Velqa settings file, or it is damaged.");
    }
    EXPECT_TRUE(applied.empty());

    QFile good(dir.filePath("good.json"));
    ASSERT_TRUE(good.open(QIODevice::WriteOnly));
    good.write(R"({"format":"velqa-settings","version":1,"settings":{"app/autostart_enabled":true,)"
               R"("clipboard/history_limit":300}})");
    good.close();
    {
        QuestionAnswerer answer(QStringLiteral("OK"));
        EXPECT_TRUE(import_settings_from(dialog->page_context(), good.fileName()));
        EXPECT_EQ(answer.seen.text, "Settings imported.");
    }
    ASSERT_EQ(applied.size(), 1u);
    // The file held two settings and one arrives: the startup switch is left out of what an import
    // applies.
    EXPECT_EQ(applied[0].keys(), QStringList{"clipboard/history_limit"});
    imported_settings_applier() = {};
}

TEST_F(OtherPages, ImportChooserStartsInDocumentsOrInHomeWhereThereIsNone)
{
    // An applier is set before the page is built, as the button would otherwise be missing. It
    // does nothing, since the chooser is cancelled both times.
    imported_settings_applier() = [](PageContext*, const QVariantMap&) { return true; };
    dialog_on(kOther);
    // The home is replaced after the page was built, so the expected folder can be met only if it
    // is looked up at the click.
    const HomeScope home;
    // Without Documents comes first: once the folder has been made, it stays for the rest of the
    // scope.
    for (bool documents : {false, true}) {
        SCOPED_TRACE(documents ? "with Documents" : "without Documents");
        if (documents) {
            ASSERT_TRUE(home.make_documents());
        }
        QString opened_in;
        // The click below does not return until the chooser is closed, so the chooser is handled
        // from a timer that fires inside its event loop. Holding locals by reference is fine,
        // because they outlive that click.
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(wait_until([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); }));
            auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            opened_in = chooser->directory().absolutePath();
            // Cancelling lets the click return without importing anything.
            chooser->reject();
        });
        named<QAbstractButton>("import_settings_button")->click();
        EXPECT_EQ(opened_in, QDir(documents ? HomeScope::documents() : home.path()).absolutePath());
    }
    imported_settings_applier() = {};
}

// The program's own applier: the file's values are shown and saved like an edit by hand.
TEST_F(OtherPages, TheInstalledImportSavesTheFilesValues)
{
    install_settings_pages();
    dialog_on(kOther);
    // Starting from INFO makes the DEBUG at the end a result of the import.
    settings->set_log_level(QStringLiteral("INFO"));
    QFile good(dir.filePath("level.json"));
    ASSERT_TRUE(good.open(QIODevice::WriteOnly));
    good.write(R"({"format":"velqa-settings","version":1,"settings":{"app/log_level":"DEBUG"}})");
    good.close();
    {
        QuestionAnswerer answer(QStringLiteral("OK"));
        EXPECT_TRUE(import_settings_from(dialog->page_context(), good.fileName()));
        EXPECT_EQ(answer.seen.text, "Settings imported.");
    }
    EXPECT_EQ(settings->log_level(), QStringLiteral("DEBUG"));
    imported_settings_applier() = {};
}

// Values no control can hold are kept inside what the program knows, not saved as they stand:
// a limit past 32 bits would read as 0 ("no limit") and an unknown theme name stay stored.
TEST_F(OtherPages, TheInstalledImportKeepsOutOfRangeValuesInsideWhatTheProgramKnows)
{
    install_settings_pages();
    dialog_on(kOther);
    settings->set_value(QStringLiteral("clipboard_theme"), QStringLiteral("dark"));
    QFile file(dir.filePath("odd.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The limit is 2 to the power of 40, so its low 32 bits are all zero: cut down to an int it
    // would become 0. The theme is given as "99", which names none.
    file.write(R"({"format":"velqa-settings","version":1,"settings":{"clipboard/theme":"99",)"
               R"("clipboard/history_limit":1099511627776}})");
    file.close();
    {
        // The theme the file names is none this program has: it returns to its default, as the
        // question says first.
        QuestionAnswerer answer(QStringList{QStringLiteral("Import"), QStringLiteral("OK")});
        EXPECT_TRUE(import_settings_from(dialog->page_context(), file.fileName()));
        EXPECT_EQ(answer.seen.text, "Settings imported.");
    }
    EXPECT_EQ(settings->clipboard_theme(), settings->defaults().value("clipboard_theme").toString());
    auto* limit = named<QSpinBox>("clipboard_history_limit_spin");
    ASSERT_NE(limit, nullptr);
    // The limit lands on the largest value its box allows. Reading that from the control keeps the
    // test right when the range changes.
    EXPECT_EQ(settings->clipboard_history_limit(), limit->maximum());
    imported_settings_applier() = {};
}

// Whatever the picker let the user choose, the program goes on and the answer is the
// damaged-file message: a pipe no one writes to, a device without end.
TEST_F(OtherPages, ImportOfAPipeOrADeviceAnswersAsForADamagedFile)
{
    install_settings_pages();
    dialog_on(kOther);
    const QString fifo = dir.filePath("pipe.json");
    // A pipe that nobody writes to makes a plain open for reading wait for ever.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Reading /dev/zero to its end would never finish, so merely getting past this loop is part of
    // the check.
    for (const QString& path : {fifo, QStringLiteral("/dev/zero")}) {
        QuestionAnswerer answer(QStringLiteral("OK"));
        EXPECT_FALSE(import_settings_from(dialog->page_context(), path));
        EXPECT_EQ(answer.seen.text, "This file is not a Velqa settings file, or it is damaged.");
    }
    imported_settings_applier() = {};
}

TEST_F(OtherPages, AboutPageShowsTheVersionAndItsButtons)
{
    dialog_on(kAbout);
    auto* page = page_stack(*dialog)->widget(kAbout);
    // The page's widgets are looked up by object name among its children, not through the page
    // context as on other pages.
    auto* version = page->findChild<QLabel*>(QStringLiteral("AboutVersion"));
    ASSERT_NE(version, nullptr);
    // The number is written out, so this line has to change together with the program's version.
    EXPECT_EQ(version->text(), "Version 2.2.5");
    for (const char* name : {"aboutSourceButton", "aboutLicenseButton", "aboutFeedbackButton", "aboutRepositoryLink"})
        EXPECT_NE(page->findChild<QPushButton*>(QString::fromLatin1(name)), nullptr) << name;
    auto* license = page->findChild<QPushButton*>(QStringLiteral("aboutLicenseButton"));
    EXPECT_EQ(license->text(), "License");
}

TEST_F(OtherPages, PinChoicesSelectStoredValuesOrTheKeysDefaults)
{
    struct Case {
        const char* key;
        QVariant stored;
        const char* shown;
    };
    // Stored values have different types, hence QVariant. Those that match a choice are shown as
    // they are; 0.55 becomes 100% rather than a nearby step, 12 becomes 10%, and the unknown
    // anchor becomes Top-left.
    const Case cases[] = {
        {"pin_default_opacity", 0.7, "70%"},
        {"pin_default_opacity", 0.55, "100%"},
        {"pin_click_through_opacity", 0.2, "20%"},
        {"pin_zoom_step", 12, "10%"},
        {"pin_zoom_step", 25, "25%"},
        {"pin_zoom_anchor", "center", "Center"},
        {"pin_zoom_anchor", "nowhere", "Top-left"},
        {"explorer_context_menu", "images_text", "Images and Text Files"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.stored.toString().toStdString());
        settings->set_value(QString::fromLatin1(c.key), c.stored);
        dialog.reset();
        dialog_on(kPin);
        EXPECT_EQ(shown(c.key), c.shown);
    }
}

TEST_F(OtherPages, PinPageGroupsAndItsWindowsOnlyCardAndOcrSwitch)
{
    dialog_on(kPin);
    // The list stands in extra parentheses because the preprocessor would take the commas between
    // the braces as separators of macro arguments.
    EXPECT_EQ(group_titles(kPin), (QStringList{"General", "Zoom and Size", "Appearance", "Mouse Click-Through", "Lock",
                                               "Pin from Clipboard", "File Explorer", "Shortcuts"}));
    // The card for rounded corners belongs to Windows and must be absent here, while the automatic
    // border next to it is present.
    EXPECT_EQ(bound("pin_rounded_corners"), nullptr);
    EXPECT_NE(bound("pin_auto_border"), nullptr);
    // The toolbar switch exists under its control name without being bound to the key, so both
    // lookups are needed to describe it.
    EXPECT_EQ(bound("pin_auto_toolbar"), nullptr);
    EXPECT_NE(named<QWidget>("pin_auto_toolbar_toggle"), nullptr);
    for (const char* name : {"pin_clipboard_image_toggle", "pin_clipboard_text_toggle", "pin_clipboard_file_toggle"})
        EXPECT_NE(named<QWidget>(name), nullptr) << name;
    // No OCR engine on the test desktop: the switch stays off limits.
    auto* ocr = named<QWidget>("ocr_enable_toggle");
    ASSERT_NE(ocr, nullptr);
    EXPECT_FALSE(ocr->isEnabled());
}

TEST_F(OtherPages, PinShortcutEditOpensTheMousePageAtItsPinGroup)
{
    SettingsDialog& d = dialog_on(kPin);
    // The window is really shown at a known size, since scroll positions mean something only after
    // a layout.
    d.resize(900, 600);
    d.show();
    ASSERT_TRUE(wait_until([&d] { return d.isVisible(); }));
    d.show_page(kPin, QStringLiteral("pin"));
    // The button is reached through the title of its card, as the page holds other edit buttons as
    // well.
    PushButton* mouse_edit = nullptr;
    for (auto* card : page_stack(d)->widget(kPin)->findChildren<SettingCard*>())
        if (card->title_label->text() == "Mouse Shortcuts")
            mouse_edit = card->findChild<PushButton*>();
    ASSERT_NE(mouse_edit, nullptr);
    mouse_edit->click();
    EXPECT_EQ(page_stack(d)->currentIndex(), 10);
    auto* group = named<QWidget>("mouse_pin_group");
    ASSERT_NE(group, nullptr);
    auto* area = qobject_cast<QScrollArea*>(page_stack(d)->widget(10));
    // Where the group stands once the page's layout has settled: the gesture boxes size
    // themselves by their font when the page is first shown.
    const auto expected = [&] {
        // The group's top inside the page, less a gap of 12, limited to what the bar can reach. A
        // top at 500 gives 488 at normal scale, or 400 if the bar ends there. It is worked out
        // anew on every try, because the layout may still move the group.
        const int target = group->mapTo(area->widget(), QPoint(0, 0)).y() - dialog_px(12);
        return std::clamp(target, 0, area->verticalScrollBar()->maximum());
    };
    EXPECT_TRUE(wait_until([&] { return area->verticalScrollBar()->value() == expected(); }))
        << area->verticalScrollBar()->value() << " for " << expected();
    d.hide();
}

TEST_F(OtherPages, AnnotationHotkeyCardSummarisesTheBindings)
{
    struct Case {
        QStringList bindings;
        const char* text;
    };
    // Empty slots are skipped and the rest joined: of four slots with the first and third in use,
    // two shortcuts are shown. With all four empty the card points to the tray menu instead.
    const Case cases[] = {
        {{"", "", "", ""}, "Not set. Screen annotation also starts from the tray menu."},
        {{"ctrl+alt+a", "", "f9", ""}, "Currently Ctrl + Alt + A  /  F9"},
    };
    for (const Case& c : cases) {
        settings->set_global_hotkeys(QStringLiteral("screen_annotation"), c.bindings);
        dialog.reset();
        dialog_on(kAnnotation);
        auto* card = named<SettingCard>("screen_annotation_hotkey_card");
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->content_label->text(), c.text);
    }
}

TEST_F(OtherPages, AnnotationChoicesFallBackToTheKeysDefaults)
{
    // "eraser" is not among the start tools and falls back to Pass-Through; the other two are
    // shown under their own labels.
    const std::pair<const char*, const char*> cases[] = {
        {"pen", "Pen"}, {"eraser", "Pass-Through"}, {"last", "Last Used Tool"}};
    for (const auto& [stored, label] : cases) {
        settings->set_value(QStringLiteral("screen_annotation_start_tool"), QString::fromLatin1(stored));
        dialog.reset();
        dialog_on(kAnnotation);
        EXPECT_EQ(shown("screen_annotation_start_tool"), label);
    }
    EXPECT_EQ(group_titles(kAnnotation), (QStringList{"General", "Toolbar", "Cursor Highlight"}));
}

TEST_F(OtherPages, SelectAfterDrawingSummaryFollowsTheSwitchesAtAFixedWidth)
{
    dialog_on(kGeneral);
    auto* summary = named<QLabel>("auto_select_summary");
    ASSERT_NE(summary, nullptr);
    // The width is taken while everything is on and compared again at the end, so the label must
    // have reserved its room from the start and not grow with its text.
    const int width = summary->minimumWidth();
    const auto set = [this](const char* tool, bool on) {
        // The control's name is put together from the tool, for example auto_select_mosaic_toggle.
        // The temporary string lives until the whole statement ends, so the pointer from c_str()
        // stays good during the lookup.
        named<SwitchSettingCard>((std::string("auto_select_") + tool + "_toggle").c_str())->setChecked(on);
    };
    EXPECT_EQ(summary->text(), "All On");
    set("mosaic", false);
    EXPECT_EQ(summary->text(), "Off: Mosaic");
    set("arrow", false);
    set("rect", false);
    // One switch off is named, three are counted, and all seven get a text of their own.
    EXPECT_EQ(summary->text(), "3 Off");
    for (const char* tool : {"highlighter", "mosaic", "spotlight", "arrow", "number", "rect", "ellipse"})
        set(tool, false);
    EXPECT_EQ(summary->text(), "All Off");
    EXPECT_EQ(summary->minimumWidth(), width);
    // The reserved width must also hold the text shown now, or it would be cut off.
    EXPECT_GE(width, summary->fontMetrics().horizontalAdvance(summary->text()));
}

TEST_F(OtherPages, ShiftAngleShowsTheStoredStepOrEvery45)
{
    // Zero is a choice of its own, Any Angle, and must not be taken for a missing value. Both 60,
    // which is no offered step, and a text that is no number end at 45.
    const std::pair<QVariant, const char*> cases[] = {
        {15, "Every 15°"}, {0, "Any Angle"}, {60, "Every 45°"}, {QStringLiteral("steep"), "Every 45°"}};
    for (const auto& [stored, label] : cases) {
        SCOPED_TRACE(stored.toString().toStdString());
        settings->store_value(QStringLiteral("app/shift_line_angle"), stored);
        dialog.reset();
        dialog_on(kGeneral);
        EXPECT_EQ(combo("shift_line_angle_combo")->currentText(), label);
    }
}

TEST_F(OtherPages, AnnotationGroupSitsBetweenUploadAndSmartSelection)
{
    dialog_on(kGeneral);
    const QStringList titles = group_titles(kGeneral);
    const auto at = titles.indexOf(QStringLiteral("Annotation"));
    // indexOf() gives -1 when the group is missing, and the line below reads the title before it.
    // Stopping here keeps that index in range.
    ASSERT_GE(at, 1);
    EXPECT_EQ(titles[at - 1], "Upload");
    EXPECT_EQ(titles[at + 1], "Smart Selection");
}

// The save folder chosen in the chooser: one that takes files is shown in the path row without a
// word; one no file can be written to (the system's own /proc, closed to every user) is refused
// with a box that names it, and the row keeps the folder it had.
TEST_F(OtherPages, ASaveFolderThatTakesNoFilesIsRefusedWithItsName)
{
    // The file dialog keeps the folder it last showed in Qt's own settings file, whose place the
    // process fixed at its first use: the test leaves none behind.
    const auto keep_nothing = qScopeGuard([] {
        // Qt's own class is asked for the path, so the cleanup finds the file wherever this
        // process was told to keep it.
        const QFileInfo kept(QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName());
        QFile::remove(kept.filePath());
        // The folder it made for the file, and the home an earlier test's scope had there, which
        // the file brought back: each only when it holds nothing else.
        QDir().rmdir(kept.path());
        QDir().rmdir(QFileInfo(kept.path()).path());
    });
    const QString writable = dir.filePath(QStringLiteral("shots"));
    ASSERT_TRUE(QDir().mkpath(writable));
    settings->set_screenshot_save_path(writable);
    dialog_on(kGeneral);
    // The timer runs inside the chooser's event loop, as the click does not return while the
    // chooser is open. A box that follows the choice is also answered before the click returns.
    const auto choose = [this](const QString& folder) {
        QTimer::singleShot(0, [folder] {
            ASSERT_TRUE(wait_until([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); }));
            auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            // The chooser is first taken to the parent, so the wanted folder is an entry that can
            // be selected in it: for /proc that is the root folder.
            chooser->setDirectory(QFileInfo(folder).path());
            velqa::test::choose_in_file_dialog(chooser, folder);
            // accept() is protected in QFileDialog; calling it by name through the meta object
            // gets round that.
            QMetaObject::invokeMethod(chooser, "accept");
        });
        named<QAbstractButton>("save_path_change_button")->click();
    };
    auto* row = named<QLabel>("save_path_lbl");
    ASSERT_NE(row, nullptr);
    {
        QuestionAnswerer answer(QStringLiteral("OK"));
        choose(QStringLiteral("/proc"));
        EXPECT_TRUE(answer.answered());
        EXPECT_EQ(answer.seen.title, "Save Folder");
        EXPECT_EQ(answer.seen.text, "No file can be written to /proc, so screenshots cannot be saved there. The save "
                                    "folder stays as it was; choose another folder.");
    }
    EXPECT_EQ(row->text(), QDir::toNativeSeparators(writable));
    const QString other = dir.filePath(QStringLiteral("other"));
    ASSERT_TRUE(QDir().mkpath(other));
    {
        QuestionAnswerer answer(QStringLiteral("OK"));
        choose(other);
        // The answerer is there in case a box appears, and its empty text proves that none did.
        EXPECT_TRUE(answer.seen.text.isEmpty()) << answer.seen.text.toStdString();
    }
    EXPECT_EQ(row->text(), QDir::toNativeSeparators(other));
    // Hidden entries are listed too, so a trial file whose name starts with a dot would be
    // noticed.
    EXPECT_EQ(QDir(other).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{})
        << "the check leaves nothing behind";
}

TEST_F(OtherPages, HotkeySummaryCapitalisesEachPart)
{
    // Only the first letter of a part is raised, so "mousemiddle" stays one word. The next line
    // shows that blank bindings, spaces included, add neither text nor a separator.
    EXPECT_EQ(hotkey_summary({"ctrl+5", "alt+mousemiddle"}), "Ctrl + 5  /  Alt + Mousemiddle");
    EXPECT_EQ(hotkey_summary({"", "  "}), "");
}

} // namespace
} // namespace velqa::test

#include "other_pages_test.moc"
