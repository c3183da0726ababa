#pragma once
// The system clipboard: hearing every change of it and reading what its owner offers (a watch),
// and holding it for this process (the owner), which on X11 serves every request for as long as
// the process runs and hands its data to a clipboard manager at exit. Data travels as targets:
// the names the clipboard offers them under (UTF8_STRING, text/html, image/png ...) with their
// bytes; which target stands for which format is the caller's business.
//
// Threads: any thread may offer and ask; a watch belongs to the one thread that waits on it,
// apart from stop(), which any thread may call.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velqa::platform {

struct ClipboardTarget {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

// How far one read has come, for a caller that shows it from another thread.
struct ClipboardReadProgress {
    // The size the owner gave for its data before sending it (0 until known): the whole of it,
    // or for data sent in parts the least it will be.
    std::atomic<std::uint64_t> announced{0};
    std::atomic<std::uint64_t> received{0};
};

enum class ManagerHandOver {
    // The clipboard manager has taken its copy (and may hold the clipboard itself now).
    kept,
    // No manager runs, the clipboard is not held, or the manager refused or did not answer in time.
    not_kept,
    // The targets given could not be offered: the clipboard stays where it was.
    not_taken,
};

class ClipboardWatch {
  public:
    using Deadline = std::chrono::steady_clock::time_point;

    virtual ~ClipboardWatch() = default;

    // False when the clipboard cannot be watched (no display, no change notices).
    virtual bool ok() const = 0;
    // Blocks until the clipboard changed (true), or stop() was called or the watch was lost (false).
    virtual bool wait_for_change() = 0;
    // Ends the wait and any read in progress; later waits return false at once.
    virtual void stop() = 0;
    // The number of changes counted so far, the notices that arrived meanwhile included. It only
    // grows while the process runs, across watches.
    virtual std::uint32_t sequence() = 0;
    // The number of the latest change that was a write offered with own_write set.
    virtual std::uint32_t own_write_sequence() = 0;

    // The offered targets' names; empty when nobody owns the clipboard. Reads give up at the
    // deadline, so that an owner dripping its data cannot hold the caller.
    virtual std::vector<std::string> targets(Deadline deadline) = 0;
    // One target's bytes, at most limit of them; none when refused, too large or too late.
    virtual std::optional<std::vector<std::uint8_t>> read(const std::string& target, std::size_t limit,
                                                          Deadline deadline) = 0;
    // read(), telling progress how far it has come: a reader that knows the announced size ends
    // at once when that passes limit, and leaves it in progress for the caller to tell.
    virtual std::optional<std::vector<std::uint8_t>> read_counted(const std::string& target, std::size_t limit,
                                                                  Deadline deadline, ClipboardReadProgress& progress)
    {
        auto bytes = read(target, limit, deadline);
        if (bytes) {
            progress.announced = bytes->size();
            progress.received = bytes->size();
        }
        return bytes;
    }
    // The executable name of the clipboard owner's process.
    virtual std::optional<std::string> source_app() = 0;
};

class Clipboard {
  public:
    virtual ~Clipboard() = default;

    // A watch that hears every change from its return on.
    virtual std::unique_ptr<ClipboardWatch> watch() = 0;

    // Takes the clipboard for the targets; false when the display is unreachable or another
    // client kept it. A write with own_write set is counted in own_write_sequence, so that a
    // listener can leave this process's own writes out.
    virtual bool offer(std::vector<ClipboardTarget> targets, bool own_write) = 0;
    // Whether the clipboard still holds the last targets offered.
    virtual bool owns() const = 0;
    // Takes the user's selection for the targets: what a middle click or a terminal's own paste
    // key types (X11's PRIMARY), apart from the clipboard. False when the display is unreachable,
    // another client kept it, or the system has no such selection. Listeners do not hear it.
    virtual bool offer_selection(std::vector<ClipboardTarget> targets) = 0;

    // Whether a clipboard manager runs that keeps the clipboard's content once its owner ends.
    virtual bool manager_running() const = 0;
    // Hands the clipboard's content to the clipboard manager now, for a process about to end:
    // the targets, when given, are offered first (a copy held elsewhere in the process, which
    // would end unserved with it), none hands over what this owner holds. Waits for the manager's
    // answer, a few seconds at most.
    virtual ManagerHandOver hand_to_manager(std::vector<ClipboardTarget> targets) = 0;

    // Keeps the targets on the clipboard after this process has ended. X11 keeps no clipboard
    // data: a process of its own takes the clipboard with them, serves every request until
    // another client takes the clipboard over, and then ends. Where the system keeps the data
    // itself nothing is started. The result is the id of the serving process (0 when none was
    // needed), nothing when it could not take the clipboard (which then stays where it was).
    // Blocks for the hand-over, a few seconds at most. Only for a program whose main() hands
    // KEPT_CLIPBOARD_SWITCH to run_kept_clipboard: the server is this executable run again.
    virtual std::optional<std::uint32_t> keep_after_exit(const std::vector<ClipboardTarget>& targets) = 0;
    // Starts the serving process keep_after_exit hands the targets to before there are any, so
    // that the hand-over then waits only for its claim of the clipboard, not for its start: true
    // once one is ready for them (at once when one already is), false where none is needed or
    // none got ready within the limit (keep_after_exit then starts its own). Blocks; any thread.
    virtual bool start_keeper(std::chrono::milliseconds limit) = 0;

    // The line end of text written for this system's programs: "\n" on Linux, where a CR shows
    // as a glyph at each line end; CR LF on Windows.
    virtual std::string_view text_line_end() const = 0;
};

// The backend CMake chose.
std::unique_ptr<Clipboard> make_clipboard();

// The serving process keep_after_exit starts is the program's own executable with this switch as
// its only argument: main() hands it to run_kept_clipboard before anything else runs.
inline constexpr const char* KEPT_CLIPBOARD_SWITCH = "--serve-kept-clipboard";
bool is_kept_clipboard_server(int argc, char** argv);
// Reads the targets from the standard input, takes the clipboard with them, answers its starter
// on the standard output and serves until another client takes the clipboard. The exit code.
int run_kept_clipboard();

} // namespace velqa::platform
