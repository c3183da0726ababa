// A termination request ends the resident in order whatever the user has open: the clipboard
// management dialog, a message box over it, a CSV import still running with the history window
// opened meanwhile, and one cancelled after that. Each state is reached as a user reaches it,
// with the history hotkey and clicks on the controls where they are shown; each end keeps what the
// orderly exit promises: the log's last line, no instance record or inbox left, and the
// clipboard history one consistent file that still holds the copy made before.
#include "tests/app/program_run.h"
#include "tests/support/accessible_controls.h"
#include "tests/support/clipboard_reader.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"
#include "tests/support/x11_driver.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <sys/types.h>

namespace velqa {
namespace {

using test::shown_control;
using test::wait_until;

constexpr std::uint32_t kTerminationControlL = 0xffe3;
constexpr std::uint32_t kTerminationReturn = 0xff0d;
constexpr int kTerminationStepMs = 20000;
// What a loaded machine owes the orderly end: its waits for background tasks, clipboard writes
// and recognition threads are three seconds each at most.
constexpr int kTerminationExitMs = 20000;
// Long enough to be still importing when the request comes, a few seconds into it.
constexpr int kTerminationImportRows = 1000000;

QString termination_run_text(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(15000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

bool write_termination_import(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray rows = "Group,Content,Title\n";
    rows.reserve(kTerminationImportRows * 32);
    for (int i = 0; i < kTerminationImportRows; ++i)
        rows += "Imported,row " + QByteArray::number(i) + " of the import,\n";
    return file.write(rows) == rows.size();
}

// The states' steps reach the fixture's helpers: they are public.
class TerminationProcess : public ::testing::Test {
  public:
    void SetUp() override
    {
        ASSERT_TRUE(driver.ok());
        QSettings stored(sandbox.path() + QStringLiteral("/roaming/Velqa/settings.ini"), QSettings::IniFormat);
        stored.setValue(QStringLiteral("app/log_level"), QStringLiteral("DEBUG"));
        // The program shows its controls on the accessibility bus, where the test finds them.
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    }
    void TearDown() override { qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"); }

    QString log_text() const { return test::sandbox_log_text(sandbox.path()); }
    QString runtime_dir() const { return sandbox.path() + QStringLiteral("/runtime/velqa"); }
    QString history_file() const { return sandbox.path() + QStringLiteral("/local/pyclipboard/clipboard.db"); }
    qint64 pid() const { return resident->process.processId(); }

    // Up to the registered hotkeys and the listening clipboard, the welcome wizard closed.
    void start_resident()
    {
        const qsizetype starts = log_text().count(QStringLiteral("Start-up preload finished"));
        resident = std::make_unique<test::ProgramRun>(QStringList{});
        test::WizardCloser wizard;
        ASSERT_TRUE(wait_until(
            [&] {
                wizard.look();
                return log_text().count(QStringLiteral("Start-up preload finished")) > starts;
            },
            30000))
            << resident->process.readAll().toStdString();
        const QRegularExpressionMatch hotkey =
            QRegularExpression(QStringLiteral("clipboard slot 1 = ctrl\\+(\\d)")).match(log_text());
        ASSERT_TRUE(hotkey.hasMatch()) << log_text().toStdString();
        clipboard_digit = 0x30 + std::uint32_t(hotkey.captured(1).toUInt());
    }

    // A copy of another program's, recorded before the state is reached.
    void copy_before(const QString& text)
    {
        const qsizetype recorded = log_text().count(QStringLiteral("New content: ID="));
        ASSERT_TRUE(test::copy_as_other_program(text));
        ASSERT_TRUE(wait_until([&] { return log_text().count(QStringLiteral("New content: ID=")) > recorded; },
                               kTerminationStepMs))
            << log_text().toStdString();
    }

    void click_control(const QString& role, const QString& label)
    {
        std::optional<test::ShownControl> control;
        ASSERT_TRUE(wait_until([&] { return bool(control = shown_control(pid(), role, label)); }, kTerminationStepMs))
            << role.toStdString() << " \"" << label.toStdString() << "\" is not shown";
        driver.move_to(control->rect.center().x(), control->rect.center().y());
        driver.sync();
        driver.button(1, true);
        driver.button(1, false);
        driver.sync();
    }

    void wait_shown(const QString& role, const QString& label)
    {
        ASSERT_TRUE(wait_until([&] { return bool(shown_control(pid(), role, label)); }, kTerminationStepMs))
            << role.toStdString() << " \"" << label.toStdString() << "\" is not shown";
    }

    bool history_shown() const { return bool(shown_control(pid(), {}, QStringLiteral("Clipboard History"))); }

    // The hotkey shows a hidden history and hides a shown one: it is pressed once the window has
    // gone (it hides when another window of the program comes to the front).
    void open_history()
    {
        ASSERT_TRUE(wait_until([&] { return !history_shown(); }, kTerminationStepMs))
            << "the history window stays shown";
        const qsizetype opened = log_text().count(QStringLiteral("Clipboard window opened"));
        driver.chord({kTerminationControlL}, clipboard_digit);
        ASSERT_TRUE(wait_until(
            [&] { return log_text().count(QStringLiteral("Clipboard window opened")) > opened && history_shown(); },
            kTerminationStepMs))
            << log_text().toStdString();
    }

    // The history's "New Group" opens the dialog; its sidebar leads to the CSV page.
    void open_csv_page()
    {
        ASSERT_NO_FATAL_FAILURE(open_history());
        ASSERT_NO_FATAL_FAILURE(click_control(QStringLiteral("push button"), QStringLiteral("New Group")));
        ASSERT_NO_FATAL_FAILURE(wait_shown(QStringLiteral("dialog"), QStringLiteral("Clipboard Management")));
        ASSERT_NO_FATAL_FAILURE(click_control(QStringLiteral("push button"), QStringLiteral("Import / Export")));
    }

    // The file dialog the button opened, once it holds the keyboard: the path typed into its
    // name field and Enter.
    void choose_file(const QString& title, const QString& path)
    {
        ASSERT_TRUE(wait_until(
            [&] {
                const xcb_window_t dialog = driver.window_titled(title, 0);
                return dialog != 0 &&
                       termination_run_text(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}) ==
                           QString::number(dialog);
            },
            kTerminationStepMs))
            << title.toStdString() << " is not in front";
        termination_run_text(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"),
                                                         QStringLiteral("5"), QStringLiteral("--"), path});
        driver.tap(kTerminationReturn);
        driver.sync();
    }

    // The import's progress bar; it counts the rows stored once the file has been read.
    std::optional<test::ShownControl> import_progress() const
    {
        return shown_control(pid(), QStringLiteral("progress bar"), {});
    }

    // The import of a large file, storing its rows.
    void start_import()
    {
        const QString csv = sandbox.path() + QStringLiteral("/large.csv");
        ASSERT_TRUE(write_termination_import(csv));
        ASSERT_NO_FATAL_FAILURE(click_control(QStringLiteral("push button"), QStringLiteral("Import from CSV")));
        ASSERT_NO_FATAL_FAILURE(choose_file(QStringLiteral("Import from CSV"), csv));
        ASSERT_TRUE(wait_until(
            [&] {
                const std::optional<test::ShownControl> progress = import_progress();
                return progress && progress->maximum.value_or(0) > 0;
            },
            kTerminationStepMs))
            << "no import is storing rows";
    }

    // SIGTERM, and the end the orderly exit promises.
    void expect_orderly_end(const QString& kept)
    {
        const qsizetype exits = log_text().count(QStringLiteral("Program exited normally"));
        ASSERT_EQ(::kill(pid_t(pid()), SIGTERM), 0);
        EXPECT_EQ(resident->finish(kTerminationExitMs), 0) << "still up after the termination request\n"
                                                           << log_text().toStdString();
        resident.reset();
        EXPECT_EQ(log_text().count(QStringLiteral("Program exited normally")), exits + 1);
        EXPECT_FALSE(QFile::exists(runtime_dir() + QStringLiteral("/velqa.pid")));
        EXPECT_TRUE(QDir(runtime_dir()).entryList({QStringLiteral("inbox.*.sock")}, QDir::System).isEmpty());
        EXPECT_FALSE(QFile::exists(history_file() + QStringLiteral("-wal")));
        const QString check = termination_run_text(
            QStringLiteral("sqlite3"),
            {history_file(),
             QStringLiteral("PRAGMA integrity_check; SELECT count(*) FROM clipboard WHERE content = '%1';").arg(kept)});
        EXPECT_EQ(check, QStringLiteral("ok\n1")) << "the history is damaged or lost the copy made before";
    }

    test::Sandbox sandbox;
    test::X11Driver driver;
    std::unique_ptr<test::ProgramRun> resident;
    std::uint32_t clipboard_digit = 0;
};

TEST_F(TerminationProcess, EndsInOrderWhateverDialogOrImportIsOpen)
{
    const struct {
        const char* state;
        std::function<void(TerminationProcess&)> reach;
    } states[] = {
        {"the management dialog", [](TerminationProcess& t) { t.open_csv_page(); }},
        {"a message box over it",
         [](TerminationProcess& t) {
             ASSERT_NO_FATAL_FAILURE(t.open_csv_page());
             ASSERT_NO_FATAL_FAILURE(t.click_control(QStringLiteral("push button"), QStringLiteral("Export to CSV")));
             ASSERT_NO_FATAL_FAILURE(
                 t.choose_file(QStringLiteral("Export to CSV"), t.sandbox.path() + QStringLiteral("/export.csv")));
             ASSERT_NO_FATAL_FAILURE(t.wait_shown(QStringLiteral("label"), QStringLiteral("Export Successful")));
         }},
        {"an import running, the history opened during it",
         [](TerminationProcess& t) {
             ASSERT_NO_FATAL_FAILURE(t.open_csv_page());
             ASSERT_NO_FATAL_FAILURE(t.start_import());
             ASSERT_NO_FATAL_FAILURE(t.open_history());
             ASSERT_TRUE(t.import_progress()) << "the import ended too soon";
         }},
        {"an import cancelled after the history was opened during it",
         [](TerminationProcess& t) {
             ASSERT_NO_FATAL_FAILURE(t.open_csv_page());
             ASSERT_NO_FATAL_FAILURE(t.start_import());
             ASSERT_NO_FATAL_FAILURE(t.open_history());
             ASSERT_NO_FATAL_FAILURE(t.click_control(QStringLiteral("push button"), QStringLiteral("Cancel")));
             ASSERT_TRUE(wait_until([&] { return !t.import_progress(); }, kTerminationStepMs))
                 << "the import did not stop";
         }},
    };
    int round = 0;
    for (const auto& s : states) {
        SCOPED_TRACE(s.state);
        ASSERT_NO_FATAL_FAILURE(start_resident());
        const QString kept = QStringLiteral("kept through the exit %1").arg(++round);
        ASSERT_NO_FATAL_FAILURE(copy_before(kept));
        ASSERT_NO_FATAL_FAILURE(s.reach(*this));
        ASSERT_NO_FATAL_FAILURE(expect_orderly_end(kept));
    }
}

} // namespace
} // namespace velqa
