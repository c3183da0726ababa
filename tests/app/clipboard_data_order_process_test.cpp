// The clipboard data's move, its storage switch and its history limit, each met by a user in the
// settings window while a CSV import runs, and while the removal of an unfinished import runs
// after the program was killed mid-way: the move and the switch refuse and say why, the limit
// trims the history beside the import, and afterwards the store the program uses is the one it
// used before, holds all the rows of the finished import or none of the removed one, keeps the
// history to the limit and passes SQLite's integrity check. An Escape on the import's progress
// window leaves the import running; a history window open while the removal ends drops the
// removed import's group there and then.
#include "tests/app/resident_walk.h"
#include "tests/app/tray_menu_driver.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>

namespace velqa {
namespace {

using test::kWalkStepMs;
using test::shown_control;
using test::wait_until;

constexpr std::uint32_t kOrderEscape = 0xff1b;
constexpr std::uint32_t kOrderTab = 0xff09;
constexpr std::uint32_t kOrderA = 0x61;
// Long enough to be still importing while the settings are used, a minute or more.
constexpr int kOrderImportRows = 1000000;
// A file the kill cuts short, and the rows stored before it: their removal outlasts the
// settings' steps after the new start.
constexpr int kOrderKilledRows = 2000000;
constexpr int kOrderRowsBeforeKill = 1200000;
constexpr int kOrderCopies = 6;
constexpr int kOrderLimit = 3;
// The import of every row or the removal of what was stored, on a loaded machine.
constexpr int kOrderWorkMs = 600000;

const QString kImportBusy =
    QStringLiteral("An import from CSV is still running. Wait until it has finished, or cancel it, and try again.");
const QString kRemovalBusy =
    QStringLiteral("The clipboard history is still removing an import that did not finish. Try again once it is done.");

class ClipboardDataOrderProcess : public ::testing::Test, public test::ResidentWalk {
  protected:
    void SetUp() override { ASSERT_TRUE(driver.ok()); }

    void copy_history()
    {
        for (int i = 0; i < kOrderCopies; ++i)
            ASSERT_NO_FATAL_FAILURE(copy_before(QStringLiteral("copied before %1").arg(i)));
    }

    // The tray's "Settings" row, then the clipboard page.
    void open_clipboard_settings()
    {
        QString icon;
        ASSERT_TRUE(wait_until([&] { return !(icon = test::tray_icon_of(pid())).isEmpty(); }, kWalkStepMs));
        ASSERT_NO_FATAL_FAILURE(test::pick_tray_row(pid(), icon, {"Up", "Up", "Return"}));
        ASSERT_NO_FATAL_FAILURE(click_control(QStringLiteral("check box"), QStringLiteral("Clipboard")));
        ASSERT_NO_FATAL_FAILURE(wait_shown(QStringLiteral("push button"), QStringLiteral("Change")));
    }

    // The settings window in front, so that a click on its controls reaches them.
    void front_settings()
    {
        const xcb_window_t window = driver.window_titled(QStringLiteral("velqa"), kWalkStepMs);
        ASSERT_NE(window, 0u);
        test::walk_run_text(QStringLiteral("xdotool"),
                            {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window)});
        ASSERT_TRUE(wait_until([&] { return in_front(QStringLiteral("velqa")); }, kWalkStepMs));
    }

    // The refusal's message, answered.
    void expect_refused(const QString& reason)
    {
        ASSERT_NO_FATAL_FAILURE(wait_shown(QStringLiteral("label"), reason));
        ASSERT_NO_FATAL_FAILURE(click_control(QStringLiteral("push button"), QStringLiteral("OK")));
        ASSERT_TRUE(wait_until([&] { return !shown_control(pid(), QStringLiteral("label"), reason); }, kWalkStepMs));
    }

    // The move, the switch and the limit, as the user meets them on the clipboard page.
    void meet_the_work(const QString& reason)
    {
        ASSERT_NO_FATAL_FAILURE(front_settings());
        ASSERT_NO_FATAL_FAILURE(click_control(QStringLiteral("push button"), QStringLiteral("Change")));
        ASSERT_NO_FATAL_FAILURE(expect_refused(reason));
        EXPECT_EQ(driver.window_titled(QStringLiteral("Choose Clipboard Data Folder"), 0), 0u);
        ASSERT_NO_FATAL_FAILURE(click_control(QStringLiteral("check box"), QStringLiteral("Single-File Database")));
        ASSERT_NO_FATAL_FAILURE(expect_refused(reason));
        const QString applied = QStringLiteral("History limit set to: %1").arg(kOrderLimit);
        const qsizetype limits = log_text().count(applied);
        // Typed again should the keys have come while the message was still going.
        ASSERT_TRUE(wait_until(
            [&] {
                if (!in_front(QStringLiteral("velqa")))
                    return false;
                const std::optional<test::ShownControl> spin =
                    shown_control(pid(), QStringLiteral("spin button"), QString());
                if (!spin)
                    return false;
                click_at(*spin);
                driver.chord({test::kWalkControlL}, kOrderA);
                test::walk_run_text(QStringLiteral("xdotool"), {QStringLiteral("type"), QString::number(kOrderLimit)});
                driver.tap(kOrderTab);
                driver.sync();
                return wait_until([&] { return log_text().count(applied) > limits; }, 5000);
            },
            3 * kWalkStepMs))
            << "the limit was not applied";
    }

    qint64 imported_rows() const
    {
        return history_query(QStringLiteral("SELECT count(*) FROM clipboard JOIN groups ON groups.id = "
                                            "clipboard.group_id WHERE groups.name = 'Imported';"))
            .toLongLong();
    }

    // The store the program uses afterwards: where it was, whole, with the rows expected.
    void expect_store(qint64 rows)
    {
        EXPECT_EQ(history_query(QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
        EXPECT_EQ(history_query(QStringLiteral("PRAGMA journal_mode;")), QStringLiteral("wal"));
        EXPECT_EQ(imported_rows(), rows);
        EXPECT_EQ(history_query(QStringLiteral("SELECT count(*) FROM clipboard WHERE group_id IS NULL;")),
                  QString::number(kOrderLimit))
            << "the history is not trimmed to its limit";
        EXPECT_EQ(history_query(QStringLiteral("SELECT count(*) FROM clipboard_import_items;")), QStringLiteral("0"));
        EXPECT_EQ(history_query(QStringLiteral("SELECT count(*) FROM groups WHERE name = 'Imported';")),
                  rows > 0 ? QStringLiteral("1") : QStringLiteral("0"));
    }
};

TEST_F(ClipboardDataOrderProcess, TheMoveSwitchAndLimitWaitTheirTurnBehindAnImport)
{
    ASSERT_NO_FATAL_FAILURE(start_resident());
    ASSERT_NO_FATAL_FAILURE(copy_history());
    ASSERT_NO_FATAL_FAILURE(open_clipboard_settings());
    ASSERT_NO_FATAL_FAILURE(open_csv_page());
    ASSERT_NO_FATAL_FAILURE(start_import(kOrderImportRows));
    // A stray Escape on the progress window: the import goes on, as the refusals below show.
    ASSERT_TRUE(wait_until([&] { return in_front(QStringLiteral("Import from CSV")); }, kWalkStepMs));
    driver.tap(kOrderEscape);
    driver.sync();
    ASSERT_NO_FATAL_FAILURE(meet_the_work(kImportBusy));
    ASSERT_TRUE(
        wait_until([&] { return bool(shown_control(pid(), {}, QStringLiteral("Import Successful"))); }, kOrderWorkMs))
        << log_text().toStdString();
    EXPECT_FALSE(log_text().contains(QStringLiteral("CSV import cancelled")));
    ASSERT_NO_FATAL_FAILURE(expect_store(kOrderImportRows));
}

TEST_F(ClipboardDataOrderProcess, TheMoveSwitchAndLimitWaitTheirTurnBehindTheRemovalOfAKilledImport)
{
    ASSERT_NO_FATAL_FAILURE(start_resident());
    ASSERT_NO_FATAL_FAILURE(copy_history());
    ASSERT_NO_FATAL_FAILURE(open_csv_page());
    ASSERT_NO_FATAL_FAILURE(start_import(kOrderKilledRows));
    ASSERT_TRUE(wait_until(
        [&] {
            return history_query(QStringLiteral("SELECT count(*) FROM clipboard_import_items;")).toLongLong() >=
                   kOrderRowsBeforeKill;
        },
        kOrderWorkMs))
        << "the import stored too few rows";
    ASSERT_EQ(::kill(pid_t(pid()), SIGKILL), 0);
    resident->finish(kWalkStepMs);
    resident.reset();

    ASSERT_NO_FATAL_FAILURE(start_resident());
    ASSERT_TRUE(log_text().contains(QStringLiteral("Removing what an unfinished import had added")));
    ASSERT_NO_FATAL_FAILURE(open_clipboard_settings());
    ASSERT_NO_FATAL_FAILURE(meet_the_work(kRemovalBusy));
    // The history shows the import's group while the removal runs, and drops it as the removal ends.
    ASSERT_NO_FATAL_FAILURE(open_history());
    ASSERT_TRUE(wait_until([&] { return bool(shown_control(pid(), {}, QStringLiteral("Imported"))); }, kWalkStepMs))
        << "the removal ended before the history was opened";
    ASSERT_TRUE(wait_until(
        [&] { return log_text().contains(QStringLiteral("What the unfinished import had added is removed")); },
        kOrderWorkMs));
    EXPECT_TRUE(wait_until([&] { return !shown_control(pid(), {}, QStringLiteral("Imported")); }, kWalkStepMs))
        << "the open history still lists the removed import's group";
    EXPECT_TRUE(history_shown());
    ASSERT_NO_FATAL_FAILURE(expect_store(0));
}

} // namespace
} // namespace velqa
