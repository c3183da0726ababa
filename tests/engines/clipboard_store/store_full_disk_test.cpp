// The listener over a history on a disk that fills: each copy it cannot write is reported as not
// saved because the disk is full, what was stored stays whole, and the first copy after space
// returns is kept without a restart. The disk is a small tmpfs in a mount namespace of a child
// process's own, so the test needs root; elsewhere it is skipped with the reason.
#include "copied_text.h"
#include "store_test_support.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

namespace velqa::clipboard_store::testing {
namespace {

// What the listener reported: the items' JSON and each refusal's reason, cause and detail.
struct Reports {
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<std::string> items;
    std::vector<std::string> refusals;

    std::size_t total()
    {
        std::lock_guard guard(lock);
        return items.size() + refusals.size();
    }
    // Until there are more than seen reports, at most limit.
    bool wait_past(std::size_t seen, std::chrono::milliseconds limit)
    {
        std::unique_lock guard(lock);
        return arrived.wait_for(guard, limit, [&] { return items.size() + refusals.size() > seen; });
    }
};

Reports* reports = nullptr;

// A text zstd cannot make much smaller, so each copy takes its room on the small disk.
std::string storm_text(int n)
{
    std::string text = "copy " + std::to_string(n) + " ";
    std::uint32_t state = 2166136261u ^ std::uint32_t(n);
    static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+/";
    while (text.size() < 8192) {
        state = state * 1664525u + 1013904223u;
        text += kAlphabet[(state >> 24) & 63];
    }
    return text;
}

// The child's whole run on its small disk: what went wrong, empty when nothing did.
std::string run_on_small_disk(const std::string& folder)
{
    const std::string path = folder + "/clipboard.db";
    char err[1024] = {};
    VqClipboard* store = pyclipboard_open(path.c_str(), err, sizeof err);
    if (!store) {
        return std::string("the store did not open: ") + err;
    }
    CopiedText clipboard;
    const VqSystemClipboard functions = clipboard.functions();
    pyclipboard_set_system_clipboard(&functions);
    Reports got;
    reports = &got;
    pyclipboard_set_refusal_callback(
        [](const VqClipboardRefusal* refusal, void*) {
            std::lock_guard guard(reports->lock);
            reports->refusals.push_back(std::to_string(refusal->reason) + "|" + std::to_string(refusal->cause) + "|" +
                                        (refusal->detail ? refusal->detail : "<null>"));
            reports->arrived.notify_all();
        },
        nullptr);
    const auto on_item = [](const char* json, void*) {
        std::lock_guard guard(reports->lock);
        reports->items.emplace_back(json);
        reports->arrived.notify_all();
    };
    if (pyclipboard_start_listener(store, on_item, nullptr, err, sizeof err) != VQ_CLIPBOARD_OK) {
        return std::string("the listener did not start: ") + err;
    }
    std::string problems;
    const auto note = [&](const std::string& problem) { problems += problem + "\n"; };

    // Nearly full, so that a few copies fill it.
    struct statvfs disk {};
    ::statvfs(folder.c_str(), &disk);
    const std::uint64_t free_bytes = std::uint64_t(disk.f_bavail) * disk.f_frsize;
    constexpr std::uint64_t kLeft = 96 * 1024;
    {
        std::ofstream filler(folder + "/filler", std::ios::binary);
        filler << std::string(free_bytes > kLeft ? free_bytes - kLeft : 0, 'f');
    }
    std::set<std::string> copied;
    constexpr std::size_t kRefusalsWanted = 3;
    for (int n = 1; n <= 100; ++n) {
        {
            std::lock_guard guard(got.lock);
            if (got.refusals.size() >= kRefusalsWanted) {
                break;
            }
        }
        const std::size_t seen = got.total();
        copied.insert(storm_text(n));
        clipboard.copy(storm_text(n));
        if (!got.wait_past(seen, std::chrono::seconds(10))) {
            note("copy " + std::to_string(n) + " was neither stored nor refused");
            break;
        }
    }
    std::size_t stored_when_full = 0;
    {
        std::lock_guard guard(got.lock);
        stored_when_full = got.items.size();
        if (got.refusals.size() < kRefusalsWanted) {
            note(std::to_string(got.refusals.size()) + " copies refused, " + std::to_string(got.items.size()) +
                 " stored: the disk did not fill, or a copy went unreported");
        }
        if (got.items.empty()) {
            note("the disk filled before any copy was stored");
        }
        // Each copy not written is told as such, with the disk full as its cause and SQLite's reason.
        for (const std::string& refusal : got.refusals) {
            const std::string wanted = std::to_string(VQ_CLIPBOARD_REFUSAL_NOT_SAVED) + "|" +
                                       std::to_string(VQ_CLIPBOARD_CAUSE_DISK_FULL) + "|";
            if (refusal.rfind(wanted, 0) != 0 || refusal.find("database or disk is full") == std::string::npos) {
                note("refusal " + refusal);
            }
        }
    }
    {
        RawDatabase raw(path);
        const std::string integrity = raw.query("PRAGMA integrity_check");
        if (integrity != "ok") {
            note("integrity: " + integrity);
        }
        const std::string count = raw.query("SELECT COUNT(*) FROM clipboard");
        if (count != std::to_string(stored_when_full)) {
            note("rows " + count + " for " + std::to_string(stored_when_full) + " stored copies");
        }
        for (int n = 1; n <= 100; ++n) {
            const std::string rows =
                raw.query("SELECT COUNT(*) FROM clipboard WHERE content = '" + storm_text(n) + "'");
            if (rows != "0" && rows != "1") {
                note("copy " + std::to_string(n) + " stored " + rows + " times");
            }
        }
        const std::string changed = raw.query("SELECT COUNT(*) FROM clipboard WHERE content NOT LIKE 'copy %'");
        if (changed != "0") {
            note(changed + " rows hold a text that was not copied");
        }
    }

    // Space again: the next copy is kept by the same listener.
    ::unlink((folder + "/filler").c_str());
    const std::size_t seen = got.total();
    clipboard.copy("after the space came back");
    got.wait_past(seen, std::chrono::seconds(10));
    {
        std::lock_guard guard(got.lock);
        if (got.items.size() != stored_when_full + 1 ||
            got.items.back().find("after the space came back") == std::string::npos) {
            note("the copy after the space came back was not stored");
        }
    }
    pyclipboard_stop_listener(store);
    pyclipboard_set_refusal_callback(nullptr, nullptr);
    pyclipboard_close(store);
    pyclipboard_set_system_clipboard(nullptr);
    reports = nullptr;
    return problems;
}

TEST(StoreFullDisk, CopiesNotWrittenAreReportedAsTheDiskFullAndCopyingResumesWithSpace)
{
    ScratchFolder scratch;
    const std::string folder = scratch.file("small-disk");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    constexpr int kCannotMount = 77;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipe_fds[0]);
        std::string said;
        int code = 0;
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("velqa-small-disk", folder.c_str(), "tmpfs", 0, "size=1m,mode=0700") != 0) {
            said = std::string("a small disk cannot be mounted here: ") + std::strerror(errno);
            code = kCannotMount;
        } else {
            said = run_on_small_disk(folder);
            code = said.empty() ? 0 : 1;
        }
        if (::write(pipe_fds[1], said.data(), said.size()) < 0) {
            code = 2;
        }
        ::_exit(code);
    }
    ::close(pipe_fds[1]);
    std::string said;
    char buffer[4096];
    for (ssize_t got = 0; (got = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) {
        said.append(buffer, std::size_t(got));
    }
    ::close(pipe_fds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) == kCannotMount) {
        GTEST_SKIP() << said;
    }
    EXPECT_EQ(WEXITSTATUS(status), 0) << said;
    EXPECT_EQ(said, "");
}

} // namespace
} // namespace velqa::clipboard_store::testing
