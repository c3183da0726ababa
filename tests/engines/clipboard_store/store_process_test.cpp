// The database under processes that die mid-write and under two processes writing at once.
#include "store_test_support.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <set>

namespace velqa::clipboard_store::testing {
namespace {

// Adds count items in a child process; after each add returns, its id goes down the pipe.
pid_t spawn_writer(const std::string& path, int count, const std::string& tag, int report_fd)
{
    const pid_t child = ::fork();
    if (child != 0) {
        return child;
    }
    char err[1024] = {};
    VqClipboard* store = pyclipboard_open(path.c_str(), err, sizeof err);
    if (!store) {
        ::_exit(2);
    }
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

} // namespace
} // namespace velqa::clipboard_store::testing
