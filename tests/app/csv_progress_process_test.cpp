// The progress windows of a CSV import and export in the running resident, held after their first
// step: a Space or an Enter that lands on them (a stray key meant for another window) ends neither,
// which then runs to its end; the import's window says that the manage dialog under it waits for it.
#include "tests/app/resident_walk.h"

#include <gtest/gtest.h>

namespace velqa {
namespace {

using test::HeldTransfer;
using test::kWalkReturn;
using test::kWalkStepMs;
using test::shown_control;
using test::wait_until;

constexpr std::uint32_t kProgressSpace = 0x20;
constexpr int kProgressRows = 20000;
// How long a stray key is given to show a cancel it must not start.
constexpr int kStrayKeyMs = 2000;
// The import of every row or the export of them all, on a loaded machine.
constexpr int kProgressWorkMs = 120000;
const QString kImportNote =
    QStringLiteral("Cancel removes everything this import has added. If velqa ends before the import is done, its "
                   "next start removes what was added.\nClipboard Management can be used again once the import has "
                   "ended.");

class CsvProgressProcess : public ::testing::Test, public test::ResidentWalk {
  protected:
    void SetUp() override { ASSERT_TRUE(driver.ok()); }

    bool label_shown(const QString& text) const { return bool(shown_control(pid(), QStringLiteral("label"), text)); }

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

    void expect_message(const QString& text)
    {
        ASSERT_TRUE(wait_until([&] { return label_shown(text); }, kProgressWorkMs))
            << "\"" << text.toStdString() << "\" is not shown\n"
            << log_text().right(3000).toStdString();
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
    ASSERT_NO_FATAL_FAILURE(stray_keys_on(QStringLiteral("Import from CSV")));
    ASSERT_TRUE(import_hold.let_go());
    ASSERT_NO_FATAL_FAILURE(expect_message(QStringLiteral("Imported %1 items.").arg(kProgressRows)));

    const QString csv = sandbox.path() + QStringLiteral("/exported.csv");
    ASSERT_NO_FATAL_FAILURE(click_control(QStringLiteral("push button"), QStringLiteral("Export to CSV")));
    ASSERT_NO_FATAL_FAILURE(choose_file(QStringLiteral("Export to CSV"), csv));
    ASSERT_NO_FATAL_FAILURE(
        wait_shown(QStringLiteral("label"), QStringLiteral("Exporting 500 of %1 items…").arg(kProgressRows)));
    ASSERT_NO_FATAL_FAILURE(stray_keys_on(QStringLiteral("Export to CSV")));
    ASSERT_TRUE(export_hold.let_go());
    ASSERT_NO_FATAL_FAILURE(expect_message(QStringLiteral("Exported %1 items to CSV file.").arg(kProgressRows)));
    EXPECT_TRUE(QFile::exists(csv));
}

} // namespace
} // namespace velqa
