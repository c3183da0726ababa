// A termination request ends the resident in order whatever the user has open: the clipboard
// management dialog, a message box over it, a CSV import still running with the history window
// opened meanwhile, and one cancelled after that. Each state is reached as a user reaches it,
// with the history hotkey and clicks on the controls where they are shown; each end keeps what the
// orderly exit promises: the log's last line, no instance record or inbox left, and the
// clipboard history one consistent file that still holds the copy made before.
#include "tests/app/resident_walk.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/types.h>

namespace velqa {
namespace {

using test::wait_until;

constexpr int kTerminationStepMs = test::kWalkStepMs;
// What a loaded machine owes the orderly end: its waits for background tasks, clipboard writes
// and recognition threads are three seconds each at most.
constexpr int kTerminationExitMs = 20000;
// Long enough to be still importing when the request comes, a few seconds into it.
constexpr int kTerminationImportRows = 1000000;

// The states' steps reach the walk's helpers: they are public.
class TerminationProcess : public ::testing::Test, public test::ResidentWalk {
  public:
    void SetUp() override { ASSERT_TRUE(driver.ok()); }

    QString runtime_dir() const { return sandbox.path() + QStringLiteral("/runtime/velqa"); }

    void start_import() { ASSERT_NO_FATAL_FAILURE(test::ResidentWalk::start_import(kTerminationImportRows)); }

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
        const QString check = history_query(
            QStringLiteral("PRAGMA integrity_check; SELECT count(*) FROM clipboard WHERE content = '%1';").arg(kept));
        EXPECT_EQ(check, QStringLiteral("ok\n1")) << "the history is damaged or lost the copy made before";
    }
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
