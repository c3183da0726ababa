// The clipboard data's move, its storage switch and its history limit, each met by a user in the
// settings window while a CSV import runs (held after its first step), and while the removal of
// an unfinished import runs after the program was killed mid-way: the move and the switch refuse
// and say why, the limit trims the history beside the import, and afterwards the store the
// program uses is the one it used before, holds all the rows of the finished import or none of
// the removed one, keeps the history to the limit and passes SQLite's integrity check. An Escape
// on the import's progress window leaves the import running; the history window's Delete Group
// on the import's group refuses while the import's outcome shows beside the refusal; a history
// window open while the removal runs never lists the removed import's group.
#include "tests/app/resident_walk.h"
#include "tests/app/tray_menu_driver.h"
#include "tests/support/x11_windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <sys/types.h>
#include <vector>

namespace velqa {
namespace {

using test::kWalkStepMs;
using test::shown_control;
using test::wait_until;

constexpr std::uint32_t kOrderEscape = 0xff1b;
constexpr std::uint32_t kOrderTab = 0xff09;
constexpr std::uint32_t kOrderA = 0x61;
constexpr std::uint32_t kOrderUp = 0xff52;
// An import held after its first step (the test's hold file) while the settings are used: more
// rows than one step stores.
constexpr int kOrderImportRows = 20000;
// A file the kill cuts short, and the rows stored before it. The next start's removal is held
// for as long as the settings' steps take; once let go it still has rows enough to be met by the
// history more than once, and the file has rows enough beyond them that the kill comes long
// before the import could end.
constexpr int kOrderKilledRows = 1000000;
constexpr int kOrderRowsBeforeKill = 200000;
constexpr int kOrderCopies = 6;
constexpr int kOrderLimit = 3;
// The import of every row or the removal of what was stored, on a loaded machine.
constexpr int kOrderWorkMs = 600000;

const QString kImportBusy =
    QStringLiteral("An import from CSV is still running. Wait until it has finished, or cancel it, and try again.");
const QString kRemovalBusy =
    QStringLiteral("The clipboard history is still removing an import that did not finish. Try again once it is done.");

// The import of the program started in this scope waits after its first step until let go.
class HeldImport : public test::HeldTransfer {
  public:
    explicit HeldImport(const QString& sandbox_path)
        : HeldTransfer(sandbox_path + QStringLiteral("/import.hold"), "VELQA_TEST_IMPORT_HOLD")
    {
    }
};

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
        // Placed and in front before its page row is clicked: a window the manager still places
        // reports where it was made, and the click then falls beside the row.
        ASSERT_NO_FATAL_FAILURE(front_settings());
        // Clicked again until its page shows: on a loaded machine the manager may still move the
        // window between the row's place being read and the click, which then lands beside it.
        // The row stays chosen when clicked twice.
        bool shown = false;
        for (int click = 0; click < 3 && !shown; ++click) {
            ASSERT_NO_FATAL_FAILURE(click_control(QStringLiteral("check box"), QStringLiteral("Clipboard")));
            shown = wait_until(
                [&] { return bool(shown_control(pid(), QStringLiteral("push button"), QStringLiteral("Change"))); },
                kWalkStepMs / 2);
        }
        ASSERT_TRUE(shown) << "the clipboard page does not show its \"Change\" button\n" << log_text().toStdString();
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
        // Typed again until the box shows the limit: keys that come while the message is still
        // going are lost. What each look saw goes into the failure.
        QStringList looks;
        const auto note = [&looks](const QString& look) {
            if (looks.isEmpty() || looks.last() != look)
                looks << look;
        };
        const auto shows_limit = [&] {
            const std::optional<test::ShownControl> spin =
                shown_control(pid(), QStringLiteral("spin button"), QString());
            return spin && spin->value == double(kOrderLimit);
        };
        ASSERT_TRUE(wait_until(
            [&] {
                if (!in_front(QStringLiteral("velqa"))) {
                    note(QStringLiteral("in front: %1")
                             .arg(test::walk_run_text(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow"),
                                                                                  QStringLiteral("getwindowname")})));
                    return false;
                }
                const std::optional<test::ShownControl> spin =
                    shown_control(pid(), QStringLiteral("spin button"), QString());
                if (!spin) {
                    note(QStringLiteral("no spin box shown"));
                    return false;
                }
                click_at(*spin);
                driver.chord({test::kWalkControlL}, kOrderA);
                test::walk_run_text(QStringLiteral("xdotool"), {QStringLiteral("type"), QString::number(kOrderLimit)});
                driver.sync();
                const bool shown = wait_until(shows_limit, 5000);
                const std::optional<test::ShownControl> after =
                    shown_control(pid(), QStringLiteral("spin button"), QString());
                note(QStringLiteral("typed at %1,%2, shows %3")
                         .arg(spin->rect.center().x())
                         .arg(spin->rect.center().y())
                         .arg(after ? after->value.value_or(-1) : -2));
                return shown;
            },
            3 * kWalkStepMs))
            << "the limit was not typed: " << looks.join(QStringLiteral("; ")).toStdString();
        driver.tap(kOrderTab);
        driver.sync();
        ASSERT_TRUE(wait_until([&] { return log_text().count(applied) > limits; }, kWalkStepMs))
            << "the limit shown was not applied: " << looks.join(QStringLiteral("; ")).toStdString() << "\n"
            << log_text().toStdString();
    }

    // The tab of the import's group in the history window: a checkable button named by its group.
    std::optional<test::ShownControl> group_tab() const
    {
        for (const char* role : {"check box", "toggle button", "push button"})
            if (std::optional<test::ShownControl> tab =
                    shown_control(pid(), QString::fromLatin1(role), QStringLiteral("Imported")))
                return tab;
        return std::nullopt;
    }

    // The program's mapped windows now.
    std::vector<xcb_window_t> shown_window_ids()
    {
        std::vector<xcb_window_t> ids;
        for (const test::ShownWindow& window : test::shown_windows_of(driver.connection(), pid()))
            ids.push_back(window.id);
        return ids;
    }

    // A popup of the program's (a menu) has opened since those windows were shown: a mapped
    // window the window manager leaves alone, other than a tool tip. Watched on the server, not
    // by trying to grab the pointer and the keyboard: the menu grabs both once, as it opens, and
    // a grab of ours held at that moment left it open without them and the test blind to it.
    // Its keys reach it either way: a popup takes the keys its program receives.
    bool popup_opened(const std::vector<xcb_window_t>& before)
    {
        xcb_connection_t* connection = driver.connection();
        const xcb_atom_t type = test::atom_named(connection, "_NET_WM_WINDOW_TYPE");
        const xcb_atom_t tool_tip = test::atom_named(connection, "_NET_WM_WINDOW_TYPE_TOOLTIP");
        for (const xcb_window_t window : shown_window_ids()) {
            if (std::find(before.begin(), before.end(), window) != before.end())
                continue;
            const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
                xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr),
                &std::free);
            const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> types(
                xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, type, XCB_ATOM_ATOM, 0, 16),
                                       nullptr),
                &std::free);
            if (!attributes || !attributes->override_redirect)
                continue;
            const auto* first = static_cast<const xcb_atom_t*>(types ? xcb_get_property_value(types.get()) : nullptr);
            const int count = types && types->format == 32 ? xcb_get_property_value_length(types.get()) / 4 : 0;
            if (std::find(first, first + count, tool_tip) == first + count)
                return true;
        }
        return false;
    }

    // The import of kOrderImportRows rows from the open CSV page, once it is held after its first step.
    void start_held_import()
    {
        ASSERT_NO_FATAL_FAILURE(start_import(kOrderImportRows));
        ASSERT_TRUE(
            wait_until([&] { return log_text().contains(QStringLiteral("CSV import held after row")); }, kWalkStepMs))
            << "the import was not held";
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
    const HeldImport held(sandbox.path());
    ASSERT_NO_FATAL_FAILURE(start_resident());
    ASSERT_NO_FATAL_FAILURE(copy_history());
    ASSERT_NO_FATAL_FAILURE(open_clipboard_settings());
    ASSERT_NO_FATAL_FAILURE(open_csv_page());
    ASSERT_NO_FATAL_FAILURE(start_held_import());
    // A stray Escape on the progress window: the import goes on, as the refusals below show.
    ASSERT_TRUE(wait_until([&] { return in_front(QStringLiteral("Import from CSV")); }, kWalkStepMs));
    driver.tap(kOrderEscape);
    driver.sync();
    ASSERT_NO_FATAL_FAILURE(meet_the_work(kImportBusy));
    EXPECT_EQ(history_query(QStringLiteral("SELECT count(*) FROM clipboard WHERE group_id IS NULL;")),
              QString::number(kOrderLimit))
        << "the limit did not trim the history beside the import";
    ASSERT_TRUE(held.let_go());
    ASSERT_TRUE(
        wait_until([&] { return bool(shown_control(pid(), {}, QStringLiteral("Import Successful"))); }, kOrderWorkMs))
        << log_text().toStdString();
    EXPECT_FALSE(log_text().contains(QStringLiteral("CSV import cancelled")));
    ASSERT_NO_FATAL_FAILURE(expect_store(kOrderImportRows));
}

// The history window's Delete Group on the tab of the group the import writes into: refused with
// the reason, and the import's outcome shows while the refusal's box is still up. Afterwards the
// user's copies are all there beside every row of the import.
TEST_F(ClipboardDataOrderProcess, DeletingTheImportsGroupWaitsItsTurnBehindTheImport)
{
    const HeldImport held(sandbox.path());
    ASSERT_NO_FATAL_FAILURE(start_resident());
    ASSERT_NO_FATAL_FAILURE(copy_history());
    ASSERT_NO_FATAL_FAILURE(open_csv_page());
    ASSERT_NO_FATAL_FAILURE(start_held_import());
    ASSERT_NO_FATAL_FAILURE(open_history());
    std::optional<test::ShownControl> tab;
    ASSERT_TRUE(wait_until([&] { return bool(tab = group_tab()); }, kWalkStepMs))
        << "the history shows no tab of the import's group";
    // The group's menu, its last row: Delete Group.
    const std::vector<xcb_window_t> before = shown_window_ids();
    driver.move_to(tab->rect.center().x(), tab->rect.center().y());
    driver.sync();
    driver.button(3, true);
    driver.button(3, false);
    driver.sync();
    ASSERT_TRUE(wait_until([&] { return popup_opened(before); }, kWalkStepMs)) << "the group's menu did not open";
    driver.tap(kOrderUp);
    driver.tap(test::kWalkReturn);
    driver.sync();
    ASSERT_NO_FATAL_FAILURE(wait_shown(QStringLiteral("label"), kImportBusy));
    EXPECT_FALSE(shown_control(pid(), QStringLiteral("label"),
                               QStringLiteral("Are you sure you want to delete this group?\nItems in the group will be "
                                              "moved back to clipboard history.")));
    ASSERT_TRUE(held.let_go());
    ASSERT_TRUE(
        wait_until([&] { return bool(shown_control(pid(), {}, QStringLiteral("Import Successful"))); }, kOrderWorkMs))
        << "the import's outcome waited behind the refusal";
    EXPECT_TRUE(shown_control(pid(), QStringLiteral("label"), kImportBusy)) << "the refusal's box went first";
    EXPECT_TRUE(
        shown_control(pid(), QStringLiteral("label"), QStringLiteral("Imported %1 items.").arg(kOrderImportRows)));
    EXPECT_EQ(imported_rows(), kOrderImportRows);
    EXPECT_EQ(history_query(QStringLiteral("SELECT count(*) FROM clipboard WHERE content LIKE 'copied before %';")),
              QString::number(kOrderCopies))
        << "the user's copies are gone";
    EXPECT_EQ(history_query(QStringLiteral("SELECT count(*) FROM clipboard_import_items;")), QStringLiteral("0"));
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

    // The next start's removal of what the import added waits between its steps until the test
    // has met it with the settings and the history.
    const QString hold = sandbox.path() + QStringLiteral("/removal.hold");
    ASSERT_TRUE(QFile(hold).open(QIODevice::WriteOnly));
    qputenv("VELQA_TEST_REMOVAL_HOLD", QFile::encodeName(hold));
    ASSERT_NO_FATAL_FAILURE(start_resident());
    qunsetenv("VELQA_TEST_REMOVAL_HOLD");
    ASSERT_TRUE(log_text().contains(QStringLiteral("Removing what an unfinished import had added")));
    ASSERT_NO_FATAL_FAILURE(open_clipboard_settings());
    ASSERT_NO_FATAL_FAILURE(meet_the_work(kRemovalBusy));
    // The history leaves the killed import's group out while its removal runs, from the start.
    const QString removed = QStringLiteral("What the unfinished import had added is removed");
    ASSERT_NO_FATAL_FAILURE(open_history());
    ASSERT_FALSE(log_text().contains(removed)) << "the removal ended before the history was opened";
    EXPECT_FALSE(group_tab()) << "the history lists the group of the import being removed";
    ASSERT_TRUE(QFile::remove(hold));
    int looks = 0;
    ASSERT_TRUE(wait_until(
        [&] {
            ++looks;
            EXPECT_FALSE(group_tab()) << "the history lists the group of the import being removed";
            return log_text().contains(removed);
        },
        kOrderWorkMs));
    EXPECT_GT(looks, 1);
    EXPECT_FALSE(group_tab());
    // Read through the accessibility bus, which a loaded machine can keep from answering in one
    // look: the window is asked for until it answers, as a hidden one never would.
    EXPECT_TRUE(wait_until([&] { return history_shown(); }, kWalkStepMs)) << log_text().toStdString();
    ASSERT_NO_FATAL_FAILURE(expect_store(0));
}

} // namespace
} // namespace velqa
