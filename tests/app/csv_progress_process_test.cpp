// The progress windows of a CSV import and export in the running resident, held after their first
// step: a Space or an Enter that lands on them (a stray key meant for another window) ends neither,
// which then runs to its end; the import's window says that the manage dialog under it waits for it,
// and the manage dialog says so itself, painted over it while the work runs and gone after. Each
// window that comes over the manage dialog is seen on the screen where it stands.
#include "tests/app/resident_walk.h"
#include "tests/support/x11_windows.h"

#include <set>

#include <gtest/gtest.h>

namespace velqa {
namespace {

using test::HeldTransfer;
using test::kWalkReturn;
using test::kWalkStepMs;
using test::root_pixels;
using test::shown_control;
using test::wait_until;

constexpr std::uint32_t kProgressSpace = 0x20;
constexpr int kProgressRows = 20000;
// How long a stray key is given to show a cancel it must not start.
constexpr int kStrayKeyMs = 2000;
// The import of every row or the export of them all, on a loaded machine.
constexpr int kProgressWorkMs = 120000;
// The rim of a window that its rounded corners and outline blend with what lies below.
constexpr int kWindowRim = 10;
const QString kImportNote =
    QStringLiteral("Cancel removes everything this import has added. If velqa ends before the import is done, its "
                   "next start removes what was added.\nClipboard Management can be used again once the import has "
                   "ended.");
const QString kImportWait = QStringLiteral("Clipboard Management can be used again once the import has ended.");
const QString kExportWait = QStringLiteral("Clipboard Management can be used again once the export has ended.");

class CsvProgressProcess : public ::testing::Test, public test::ResidentWalk {
  protected:
    void SetUp() override { ASSERT_TRUE(driver.ok()); }

    bool label_shown(const QString& text) const { return bool(shown_control(pid(), QStringLiteral("label"), text)); }

    // The screen where the window stands shows the window's own pixels, within its rim: no other
    // window, and not the manage dialog below it, is what the user sees there.
    bool seen_on_screen(xcb_window_t window)
    {
        const QRect place = test::place_on_server(driver.connection(), window);
        if (place.width() <= 2 * kWindowRim || place.height() <= 2 * kWindowRim)
            return false;
        const QRect inside =
            QRect(QPoint(0, 0), place.size()).adjusted(kWindowRim, kWindowRim, -kWindowRim, -kWindowRim);
        const std::vector<std::uint32_t> own = test::window_pixels(driver.connection(), window, inside);
        return !own.empty() && own == root_pixels(driver.connection(), inside.translated(place.topLeft()));
    }

    void expect_seen(xcb_window_t window, const std::string& what)
    {
        EXPECT_TRUE(window != 0 && wait_until([&] { return seen_on_screen(window); }, kWalkStepMs))
            << what << " is not on the screen where it stands";
    }

    xcb_window_t active_window() const
    {
        return test::walk_run_text(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).toUInt();
    }

    // Space and Enter on the progress window in front; neither starts a cancel.
    void stray_keys_on(const QString& title)
    {
        ASSERT_TRUE(wait_until([&] { return in_front(title); }, kWalkStepMs))
            << title.toStdString() << " is not in front";
        const qsizetype cancels = log_text().count(QStringLiteral("cancelled"));
        driver.tap(kProgressSpace);
        driver.tap(kWalkReturn);
        driver.sync();
        EXPECT_FALSE(wait_until(
            [&] {
                return label_shown(QStringLiteral("Cancelling…")) ||
                       log_text().count(QStringLiteral("cancelled")) > cancels;
            },
            kStrayKeyMs))
            << "a stray key cancelled the work";
    }

    // The manage dialog's own word while the work runs: shown, drawn on the screen (its text on its
    // ground, not the progress window over it); its area as the screen had it then.
    std::vector<std::uint32_t> expect_waiting_word(const QString& text, QRect& where)
    {
        std::optional<test::ShownControl> word;
        const bool shown = wait_until(
            [&] {
                word = shown_control(pid(), QStringLiteral("label"), text);
                if (!word)
                    return false;
                const std::vector<std::uint32_t> drawn = root_pixels(driver.connection(), word->rect);
                return std::set<std::uint32_t>(drawn.begin(), drawn.end()).size() > 2;
            },
            kWalkStepMs);
        EXPECT_TRUE(shown) << "the manage dialog does not say \"" << text.toStdString() << "\"";
        if (!word)
            return {};
        where = word->rect;
        return root_pixels(driver.connection(), where);
    }

    // Once the work has ended the word is gone from the dialog and from the screen.
    void expect_word_gone(const QString& text, const QRect& where, const std::vector<std::uint32_t>& while_busy)
    {
        EXPECT_FALSE(label_shown(text)) << "\"" << text.toStdString() << "\" is still shown";
        if (while_busy.empty())
            return;
        EXPECT_TRUE(wait_until(
            [&] {
                const std::vector<std::uint32_t> now = root_pixels(driver.connection(), where);
                std::size_t changed = 0;
                for (std::size_t i = 0; i < now.size() && i < while_busy.size(); ++i)
                    changed += now[i] != while_busy[i];
                return changed * 5 > while_busy.size();
            },
            kWalkStepMs))
            << "the word is still drawn over the manage dialog";
    }

    void expect_message(const QString& text)
    {
        ASSERT_TRUE(wait_until([&] { return label_shown(text); }, kProgressWorkMs))
            << "\"" << text.toStdString() << "\" is not shown\n"
            << log_text().right(3000).toStdString();
        const xcb_window_t manage = driver.window_titled(QStringLiteral("Clipboard Management"), 0);
        EXPECT_TRUE(wait_until(
            [&] {
                const xcb_window_t box = active_window();
                return box != 0 && box != manage && seen_on_screen(box);
            },
            kWalkStepMs))
            << "the message box is not on the screen where it stands";
        ASSERT_NO_FATAL_FAILURE(click_control(QStringLiteral("push button"), QStringLiteral("OK")));
    }
};

TEST_F(CsvProgressProcess, AStrayKeyOnTheProgressWindowEndsNeitherAnImportNorAnExport)
{
    const HeldTransfer import_hold(sandbox.path() + QStringLiteral("/import.hold"), "VELQA_TEST_IMPORT_HOLD");
    const HeldTransfer export_hold(sandbox.path() + QStringLiteral("/export.hold"), "VELQA_TEST_EXPORT_HOLD");
    ASSERT_NO_FATAL_FAILURE(start_resident());
    ASSERT_NO_FATAL_FAILURE(open_csv_page());

    ASSERT_NO_FATAL_FAILURE(start_import(kProgressRows));
    EXPECT_TRUE(label_shown(kImportNote)) << "the import's window does not say the manage dialog waits for it";
    QRect import_word;
    const std::vector<std::uint32_t> importing = expect_waiting_word(kImportWait, import_word);
    expect_seen(driver.window_titled(QStringLiteral("Import from CSV"), kWalkStepMs), "the import's window");
    ASSERT_NO_FATAL_FAILURE(stray_keys_on(QStringLiteral("Import from CSV")));
    ASSERT_TRUE(import_hold.let_go());
    ASSERT_NO_FATAL_FAILURE(expect_message(QStringLiteral("Imported %1 items.").arg(kProgressRows)));
    expect_word_gone(kImportWait, import_word, importing);

    const QString csv = sandbox.path() + QStringLiteral("/exported.csv");
    ASSERT_NO_FATAL_FAILURE(click_control(QStringLiteral("push button"), QStringLiteral("Export to CSV")));
    ASSERT_NO_FATAL_FAILURE(choose_file(QStringLiteral("Export to CSV"), csv));
    ASSERT_NO_FATAL_FAILURE(
        wait_shown(QStringLiteral("label"), QStringLiteral("Exporting 500 of %1 items…").arg(kProgressRows)));
    QRect export_word;
    const std::vector<std::uint32_t> exporting = expect_waiting_word(kExportWait, export_word);
    expect_seen(driver.window_titled(QStringLiteral("Export to CSV"), kWalkStepMs), "the export's window");
    ASSERT_NO_FATAL_FAILURE(stray_keys_on(QStringLiteral("Export to CSV")));
    ASSERT_TRUE(export_hold.let_go());
    ASSERT_NO_FATAL_FAILURE(expect_message(QStringLiteral("Exported %1 items to CSV file.").arg(kProgressRows)));
    expect_word_gone(kExportWait, export_word, exporting);
    EXPECT_TRUE(QFile::exists(csv));
}

} // namespace
} // namespace velqa
