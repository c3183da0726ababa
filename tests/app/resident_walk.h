#pragma once
// The resident walked as a user walks it, for the process tests that reach the clipboard
// history and its management dialog: started in a sandbox up to its registered hotkeys, copies
// of another program's recorded, the history opened with its hotkey, the controls that the
// accessibility bus shows clicked where they are, a file dialog answered by typing, and an
// import of a large CSV file started from the management dialog.
#include "tests/app/program_run.h"
#include "tests/support/accessible_controls.h"
#include "tests/support/clipboard_reader.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"
#include "tests/support/x11_driver.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>

#include <gtest/gtest.h>

#include <memory>

namespace velqa::test {

inline constexpr std::uint32_t kWalkControlL = 0xffe3;
inline constexpr std::uint32_t kWalkShiftL = 0xffe1;
inline constexpr std::uint32_t kWalkReturn = 0xff0d;
inline constexpr int kWalkStepMs = 20000;
// Reading a whole import file of a million rows before its first row is stored, on a loaded
// machine: work, not a step of the interface.
inline constexpr int kWalkImportReadMs = 180000;

// A command's standard output, trimmed; empty when it does not end in time.
inline QString walk_run_text(const QString& program, const QStringList& args, int limit_ms = 15000)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(limit_ms))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// A CSV file of rows rows, all into the group "Imported".
inline bool write_walk_import(const QString& path, int rows)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray text = "Group,Content,Title\n";
    text.reserve(qsizetype(rows) * 32);
    for (int i = 0; i < rows; ++i)
        text += "Imported,row " + QByteArray::number(i) + " of the import,\n";
    return file.write(text) == text.size();
}

// The CSV import or export of a program started in this scope waits after its first step until
// let go: the program reads the hold file's name from its environment variable in a test sandbox.
class HeldTransfer {
  public:
    HeldTransfer(const QString& path, const char* variable) : path_(path), variable_(variable)
    {
        QFile file(path_);
        made_ = file.open(QIODevice::WriteOnly);
        qputenv(variable_, QFile::encodeName(path_));
    }
    ~HeldTransfer()
    {
        QFile::remove(path_);
        qunsetenv(variable_);
    }
    HeldTransfer(const HeldTransfer&) = delete;
    HeldTransfer& operator=(const HeldTransfer&) = delete;
    bool let_go() const { return made_ && QFile::remove(path_); }

  private:
    QString path_;
    const char* variable_;
    bool made_ = false;
};

class ResidentWalk {
  public:
    // The program shows its controls on the accessibility bus, where the walk finds them.
    ResidentWalk()
    {
        QSettings stored(sandbox.path() + QStringLiteral("/roaming/Velqa/settings.ini"), QSettings::IniFormat);
        stored.setValue(QStringLiteral("app/log_level"), QStringLiteral("DEBUG"));
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    }
    ~ResidentWalk() { qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"); }
    ResidentWalk(const ResidentWalk&) = delete;
    ResidentWalk& operator=(const ResidentWalk&) = delete;

    QString log_text() const { return sandbox_log_text(sandbox.path()); }
    QString history_file() const { return sandbox.path() + QStringLiteral("/local/pyclipboard/clipboard.db"); }
    qint64 pid() const { return resident->process.processId(); }

    // Up to the registered hotkeys and the listening clipboard, the welcome wizard closed.
    void start_resident()
    {
        const qsizetype starts = log_text().count(QStringLiteral("Start-up preload finished"));
        resident = std::make_unique<ProgramRun>(QStringList{});
        WizardCloser wizard;
        ASSERT_TRUE(wait_until(
            [&] {
                wizard.look();
                return log_text().count(QStringLiteral("Start-up preload finished")) > starts;
            },
            30000))
            << (wizard.closed() ? "a welcome wizard was seen and asked once to close" : "no welcome wizard was seen")
            << "\n"
            << resident->process.readAll().toStdString() << "\nthe resident's log:\n"
            << log_text().right(6000).toStdString();
        const QRegularExpressionMatch hotkey =
            QRegularExpression(QStringLiteral("clipboard slot 1 = ctrl\\+(\\d)")).match(log_text());
        ASSERT_TRUE(hotkey.hasMatch()) << log_text().toStdString();
        clipboard_digit = 0x30 + std::uint32_t(hotkey.captured(1).toUInt());
    }

    // The same start with the pin of the clipboard on Ctrl+2 and the history on Ctrl+3, as users
    // bind them; pin_digit is the pin's registered key.
    void start_with_pin_hotkey()
    {
        {
            QSettings stored(sandbox.path() + QStringLiteral("/roaming/Velqa/settings.ini"), QSettings::IniFormat);
            stored.setValue(QStringLiteral("clipboard/hotkey"), QStringLiteral("ctrl+3"));
            stored.setValue(QStringLiteral("clipboard/pin_hotkey"), QStringLiteral("ctrl+2"));
        }
        ASSERT_NO_FATAL_FAILURE(start_resident());
        const QRegularExpressionMatch hotkey =
            QRegularExpression(QStringLiteral("pin_clipboard slot 1 = ctrl\\+(\\d)")).match(log_text());
        ASSERT_TRUE(hotkey.hasMatch()) << log_text().toStdString();
        pin_digit = 0x30 + std::uint32_t(hotkey.captured(1).toUInt());
    }

    // A copy of another program's, once the history has recorded it.
    void copy_before(const QString& text)
    {
        const qsizetype recorded = log_text().count(QStringLiteral("New content: ID="));
        ASSERT_TRUE(copy_as_other_program(text));
        ASSERT_TRUE(
            wait_until([&] { return log_text().count(QStringLiteral("New content: ID=")) > recorded; }, kWalkStepMs))
            << log_text().toStdString();
    }

    void click_at(const ShownControl& control)
    {
        driver.move_to(control.rect.center().x(), control.rect.center().y());
        driver.sync();
        driver.button(1, true);
        driver.button(1, false);
        driver.sync();
    }

    void click_control(const QString& role, const QString& label)
    {
        std::optional<ShownControl> control;
        ASSERT_TRUE(wait_until([&] { return bool(control = shown_control(pid(), role, label)); }, kWalkStepMs))
            << role.toStdString() << " \"" << label.toStdString() << "\" is not shown";
        click_at(*control);
    }

    void wait_shown(const QString& role, const QString& label)
    {
        ASSERT_TRUE(wait_until([&] { return bool(shown_control(pid(), role, label)); }, kWalkStepMs))
            << role.toStdString() << " \"" << label.toStdString() << "\" is not shown";
    }

    bool history_shown() const { return bool(shown_control(pid(), {}, QStringLiteral("Clipboard History"))); }

    // The hotkey shows a hidden history and hides a shown one: it is pressed once the window has
    // gone (it hides when another window of the program comes to the front).
    void open_history()
    {
        ASSERT_TRUE(wait_until([&] { return !history_shown(); }, kWalkStepMs)) << "the history window stays shown";
        const qsizetype opened = log_text().count(QStringLiteral("Clipboard window opened"));
        driver.chord({kWalkControlL}, clipboard_digit);
        ASSERT_TRUE(wait_until(
            [&] { return log_text().count(QStringLiteral("Clipboard window opened")) > opened && history_shown(); },
            kWalkStepMs))
            << log_text().toStdString();
    }

    // The history's "New Group" opens the dialog; its sidebar leads to the CSV page. The button is
    // clicked again only while no dialog has come, on the window manager's list or on the
    // accessibility bus: on a loaded machine a click that comes while the manager still places
    // the fresh history window lands beside the button.
    void open_csv_page()
    {
        ASSERT_NO_FATAL_FAILURE(open_history());
        const QString title = QStringLiteral("Clipboard Management");
        const auto dialog_came = [&] {
            return driver.window_titled(title, 0) != 0 || bool(shown_control(pid(), QStringLiteral("dialog"), title));
        };
        for (int click = 0; click < 3 && !dialog_came(); ++click) {
            ASSERT_NO_FATAL_FAILURE(click_control(QStringLiteral("push button"), QStringLiteral("New Group")));
            if (wait_until(dialog_came, kWalkStepMs / 2))
                break;
        }
        ASSERT_NO_FATAL_FAILURE(wait_shown(QStringLiteral("dialog"), title));
        ASSERT_NO_FATAL_FAILURE(click_control(QStringLiteral("push button"), QStringLiteral("Import / Export")));
    }

    bool in_front(const QString& title)
    {
        const xcb_window_t window = driver.window_titled(title, 0);
        return window != 0 &&
               walk_run_text(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}) == QString::number(window);
    }

    // The file dialog the button opened, once it holds the keyboard: the path typed into its
    // name field and Enter.
    void choose_file(const QString& title, const QString& path)
    {
        ASSERT_TRUE(wait_until([&] { return in_front(title); }, kWalkStepMs))
            << title.toStdString() << " is not in front";
        walk_run_text(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"),
                                                  QStringLiteral("5"), QStringLiteral("--"), path});
        driver.tap(kWalkReturn);
        driver.sync();
    }

    // The import's progress bar; it counts the rows stored once the file has been read.
    std::optional<ShownControl> import_progress() const
    {
        return shown_control(pid(), QStringLiteral("progress bar"), {});
    }

    // The import of a large file from the open CSV page, storing its rows.
    void start_import(int rows)
    {
        const QString csv = sandbox.path() + QStringLiteral("/large.csv");
        ASSERT_TRUE(write_walk_import(csv, rows));
        ASSERT_NO_FATAL_FAILURE(click_control(QStringLiteral("push button"), QStringLiteral("Import from CSV")));
        ASSERT_NO_FATAL_FAILURE(choose_file(QStringLiteral("Import from CSV"), csv));
        ASSERT_TRUE(wait_until([&] { return bool(import_progress()); }, kWalkStepMs)) << "no import window came";
        // The bar gets its range once the whole file has been read, which for a large file is
        // the import's own work and takes as long as the machine needs.
        ASSERT_TRUE(wait_until(
            [&] {
                const std::optional<ShownControl> progress = import_progress();
                return progress && progress->maximum.value_or(0) > 0;
            },
            kWalkImportReadMs))
            << "no import is storing rows";
    }

    // What sqlite3 answers of the history file, read beside the running program.
    QString history_query(const QString& sql) const
    {
        return walk_run_text(QStringLiteral("sqlite3"), {history_file(), sql});
    }

    Sandbox sandbox;
    X11Driver driver;
    std::unique_ptr<ProgramRun> resident;
    std::uint32_t clipboard_digit = 0;
    std::uint32_t pin_digit = 0;
};

} // namespace velqa::test
