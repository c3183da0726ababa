// The database under processes that die mid-write (an add, an import or its removal) and under
// two processes writing at once.
#include "import_fixture.h"
#include "store_test_support.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <regex>
#include <set>

namespace velqa::clipboard_store::testing {
namespace {

// Adds count items in a child process; after each add returns, its id goes down the pipe.
// The store, opened in a child process just made; the child ends at once when it cannot open it.
VqClipboard* open_in_child(const std::string& path)
{
    char err[1024] = {};
    VqClipboard* store = pyclipboard_open(path.c_str(), err, sizeof err);
    if (!store) {
        ::_exit(2);
    }
    return store;
}

pid_t spawn_writer(const std::string& path, int count, const std::string& tag, int report_fd)
{
    const pid_t child = ::fork();
    if (child != 0) {
        return child;
    }
    char err[1024] = {};
    VqClipboard* store = open_in_child(path);
    for (int k = 0; k < count; ++k) {
        const std::string content = tag + " item " + std::to_string(k);
        int64_t id = 0;
        if (pyclipboard_add_item(store, content.c_str(), nullptr, nullptr, &id, err, sizeof err) != VQ_CLIPBOARD_OK) {
            ::_exit(3);
        }
        if (report_fd >= 0 && ::write(report_fd, &id, sizeof id) != static_cast<ssize_t>(sizeof id)) {
            ::_exit(4);
        }
    }
    pyclipboard_close(store);
    ::_exit(0);
}

std::vector<int64_t> read_reported(int fd)
{
    std::vector<int64_t> ids;
    int64_t id = 0;
    while (::read(fd, &id, sizeof id) == static_cast<ssize_t>(sizeof id)) {
        ids.push_back(id);
    }
    return ids;
}

TEST(StoreProcesses, EveryReturnedAddSurvivesAKilledWriter)
{
    ScratchFolder scratch;
    const std::string path = scratch.file("clipboard.db");
    std::mt19937 random(20261217);
    std::set<int64_t> reported;
    for (int round = 0; round < 20; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = spawn_writer(path, 10000, "round " + std::to_string(round), fds[1]);
        ::close(fds[1]);
        // Wait for a random number of acknowledged adds, then kill the writer mid-flight.
        const int wanted = 1 + static_cast<int>(random() % 3000);
        int64_t id = 0;
        for (int k = 0; k < wanted && ::read(fds[0], &id, sizeof id) == static_cast<ssize_t>(sizeof id); ++k) {
            reported.insert(id);
        }
        ::kill(child, SIGKILL);
        for (const int64_t late : read_reported(fds[0])) {
            reported.insert(late);
        }
        ::close(fds[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << "round " << round;
    }
    OpenStore store(path);
    ASSERT_NE(store.get(), nullptr) << store.open_error();
    RawDatabase raw(path);
    EXPECT_EQ(raw.query("PRAGMA integrity_check"), "ok");
    std::set<int64_t> stored;
    for (const int64_t id : ids_of(store.history())) {
        stored.insert(id);
    }
    std::vector<int64_t> lost;
    std::set_difference(reported.begin(), reported.end(), stored.begin(), stored.end(), std::back_inserter(lost));
    EXPECT_TRUE(lost.empty()) << lost.size() << " acknowledged items are missing, first " << lost.front();
}

TEST(StoreProcesses, TwoProcessesWritingAtOnceKeepTheFileWhole)
{
    ScratchFolder scratch;
    const std::string path = scratch.file("clipboard.db");
    {
        OpenStore create(path);
    }
    const pid_t first = spawn_writer(path, 1500, "first", -1);
    const pid_t second = spawn_writer(path, 1500, "second", -1);
    for (const pid_t child : {first, second}) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer status " << status;
    }
    RawDatabase raw(path);
    EXPECT_EQ(raw.query("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(raw.query("SELECT COUNT(*), COUNT(DISTINCT content), COUNT(DISTINCT item_order) FROM clipboard"),
              "3000|3000|3000");
}

// What the importing child reports after each step: whether it is removing, the step's number,
// and whether work is left after it.
struct StepReport {
    bool removing = false;
    int step = 0;
    bool more = false;
};

// Imports rows in a child process, reporting each step down the pipe; cancels at the first step
// after which cancel_after rows are in (0: never), so that its removal runs. Counted in rows, not
// steps: a loaded machine cuts steps short by time, and a journal of a few short steps would be
// undone in one.
pid_t spawn_importer(const std::string& path, const GeneratedRows& file, std::uint64_t cancel_after, int report_fd)
{
    const pid_t child = ::fork();
    if (child != 0) {
        return child;
    }
    VqClipboard* store = open_in_child(path);
    int steps[2] = {0, 0};
    const Answer answer = [&](bool removing, uint64_t done, uint64_t total) {
        const StepReport report{removing, ++steps[removing ? 1 : 0], done < total};
        if (::write(report_fd, &report, sizeof report) != static_cast<ssize_t>(sizeof report)) {
            ::_exit(4);
        }
        return !removing && cancel_after > 0 && done >= cancel_after ? VQ_CLIPBOARD_IMPORT_CANCEL
                                                                     : VQ_CLIPBOARD_IMPORT_GO_ON;
    };
    const ImportResult result = import_into(store, file.rows, false, answer);
    pyclipboard_close(store);
    ::_exit(result.status == VQ_CLIPBOARD_OK || result.message == "import cancelled" ? 0 : 3);
}

// Reads the importing child's reports until one past the step asked for (in its import, or in its
// removal), with work left after it, and kills it there: the child is then inside its next step.
void kill_importer_after(pid_t child, int report_fd, bool removing, int step)
{
    StepReport report;
    bool reached = false;
    while (!reached && ::read(report_fd, &report, sizeof report) == static_cast<ssize_t>(sizeof report)) {
        reached = report.removing == removing && report.step >= step && report.more;
    }
    ::kill(child, SIGKILL);
    ::close(report_fd);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(reached) << "the child ended before step " << step;
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
}

// A kill -9 at a random step of an import, or of the removal a cancel started, in either storage
// mode: the next opening removes what the import added, and the file is whole.
TEST(StoreProcesses, AnImportKilledAtAnyStepIsGoneAtTheNextOpening)
{
    std::mt19937 random(20261221);
    const GeneratedRows file(24000, [](int i) { return i % 3 == 0 ? "A" : i % 3 == 1 ? "New group" : "Other"; });
    for (const bool single_file : {false, true}) {
        for (int round = 0; round < 4; ++round) {
            const bool during_removal = round % 2 == 1;
            SCOPED_TRACE(std::string(single_file ? "single file" : "write-ahead log") + ", round " +
                         std::to_string(round) + (during_removal ? ", during the removal" : ", during the import"));
            ScratchFolder scratch;
            const std::string path = scratch.file("clipboard.db");
            std::string before;
            {
                OpenStore store(path);
                fill(store);
                ASSERT_EQ(pyclipboard_set_single_file_mode(store.get(), single_file, nullptr, 0), VQ_CLIPBOARD_OK);
                RawDatabase raw(path);
                before = seen(raw);
            }
            // Steps hold at most 2000 rows, so the import has more than ten, and a removal undoes
            // at most 2000 entries a step, so the journal of 12,000 rows or more takes it six.
            const std::uint64_t cancel_after = during_removal ? 2000u * (6 + random() % 3) : 0;
            const int kill_at = 1 + static_cast<int>(random() % (during_removal ? 2 : 8));
            int fds[2];
            ASSERT_EQ(::pipe(fds), 0);
            const pid_t child = spawn_importer(path, file, cancel_after, fds[1]);
            ::close(fds[1]);
            ASSERT_NO_FATAL_FAILURE(kill_importer_after(child, fds[0], during_removal, kill_at));

            {
                RawDatabase raw(path);
                EXPECT_NE(seen(raw), before) << "the killed import had committed steps";
            }
            OpenStore reopened(path);
            ASSERT_NE(reopened.get(), nullptr) << reopened.open_error();
            EXPECT_GT(pyclipboard_unfinished_import_found(reopened.get()), 0);
            ASSERT_TRUE(removal_ended(reopened.get()));
            RawDatabase raw(path);
            EXPECT_EQ(raw.query("PRAGMA integrity_check"), "ok");
            EXPECT_EQ(seen(raw), before);
            EXPECT_EQ(pyclipboard_is_single_file_mode(reopened.get()), single_file);
        }
    }
}

// What the history window reads of the store while the removal of a killed import runs: none of
// the items or groups that import made (a row listed then would paste an item the store is about
// to drop), and every item of the user's, those the import had taken into its group among them.
TEST(StoreProcesses, WhatAKilledImportMadeIsNotListedWhileItsRemovalRuns)
{
    const GeneratedRows file(60000, [](int) { return "New group"; });
    ScratchFolder scratch;
    const std::string path = scratch.file("clipboard.db");
    {
        OpenStore store(path);
        fill(store);
    }
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = spawn_importer(path, file, 0, fds[1]);
    ::close(fds[1]);
    // Killed well into the import, so that its removal takes many steps.
    ASSERT_NO_FATAL_FAILURE(kill_importer_after(child, fds[0], false, 20));

    OpenStore reopened(path);
    ASSERT_NE(reopened.get(), nullptr) << reopened.open_error();
    const std::regex imported_row(R"re("content"\s*:\s*"row (\d+)")re");
    int looks_while_removing = 0;
    while (pyclipboard_unfinished_import_removing(reopened.get())) {
        const std::string history = reopened.history();
        char* groups_json = nullptr;
        char err[1024] = {};
        ASSERT_EQ(pyclipboard_get_groups(reopened.get(), &groups_json, err, sizeof err), VQ_CLIPBOARD_OK) << err;
        const std::string groups = take(groups_json);
        if (!pyclipboard_unfinished_import_removing(reopened.get()))
            break; // the removal may have ended during the reads
        ++looks_while_removing;
        std::set<std::string> rows;
        for (auto it = std::sregex_iterator(history.begin(), history.end(), imported_row); it != std::sregex_iterator();
             ++it) {
            rows.insert((*it)[1].str());
        }
        EXPECT_EQ(rows, (std::set<std::string>{"4995", "4996"})) << "only the user's own texts of the file are listed";
        for (const char* mine : {"held in A", "second held in A", "pinned loose", "newest loose"})
            EXPECT_NE(history.find(mine), std::string::npos) << mine;
        EXPECT_EQ(groups.find("New group"), std::string::npos) << "the killed import's group is listed";
        EXPECT_NE(groups.find("\"A\""), std::string::npos);
    }
    EXPECT_GT(looks_while_removing, 0) << "the removal ended before the store was read";
    ASSERT_TRUE(removal_ended(reopened.get()));
}

} // namespace
} // namespace velqa::clipboard_store::testing
