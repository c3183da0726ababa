// The clipboard after its owner has ended, on X11: the data lives in the owner, so the program
// starts itself once more as a small server (as xclip forks one) that takes the clipboard with
// the same targets and serves them until another client copies. The starter sends the targets
// over a socket pair that is the server's standard input and output; the server forks once it
// has them, so that it is nobody's child and its starter reaps at once, and answers with its own
// pid once the clipboard is its. It says "up" as soon as it runs: a server started ahead of its
// targets (start_clipboard_keeper) has taken its tens of milliseconds of start by the time the
// targets come, and the hand-over then waits only for its claim.
#include "platform/linux/kept_clipboard_linux.h"

#include "platform/linux/clipboard_owner_linux.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

extern char** environ;

namespace velqa::platform {

namespace {

using KeptClock = std::chrono::steady_clock;

constexpr char KEPT_MAGIC[4] = {'V', 'Q', 'K', 'C'};
constexpr std::uint32_t KEPT_MAX_TARGETS = 64;
constexpr std::uint32_t KEPT_MAX_NAME = 256;
constexpr std::uint64_t KEPT_MAX_BYTES = std::uint64_t(1) << 30;
constexpr auto KEPT_HAND_OVER_LIMIT = std::chrono::seconds(10);

void append_number(std::string& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// magic, count (4 bytes), then per target: name length (4), name, data length (8), data; all
// numbers little-endian.
std::string encode_targets(const std::vector<ClipboardTarget>& targets)
{
    std::string out(KEPT_MAGIC, sizeof KEPT_MAGIC);
    append_number(out, targets.size(), 4);
    for (const ClipboardTarget& target : targets) {
        append_number(out, target.name.size(), 4);
        out += target.name;
        append_number(out, target.bytes.size(), 8);
        out.append(reinterpret_cast<const char*>(target.bytes.data()), target.bytes.size());
    }
    return out;
}

bool read_exactly(int fd, void* into, std::size_t size)
{
    auto* at = static_cast<char*>(into);
    while (size > 0) {
        const ssize_t n = ::read(fd, at, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        at += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool read_number(int fd, std::uint64_t& value, int bytes)
{
    unsigned char raw[8] = {};
    if (!read_exactly(fd, raw, static_cast<std::size_t>(bytes)))
        return false;
    value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= std::uint64_t(raw[i]) << (8 * i);
    return true;
}

std::optional<std::vector<ClipboardTarget>> decode_targets(int fd)
{
    char magic[4];
    std::uint64_t count = 0;
    if (!read_exactly(fd, magic, sizeof magic) || std::memcmp(magic, KEPT_MAGIC, sizeof magic) != 0 ||
        !read_number(fd, count, 4) || count == 0 || count > KEPT_MAX_TARGETS)
        return std::nullopt;
    std::vector<ClipboardTarget> targets(count);
    std::uint64_t total = 0;
    for (ClipboardTarget& target : targets) {
        std::uint64_t name_size = 0;
        std::uint64_t data_size = 0;
        if (!read_number(fd, name_size, 4) || name_size == 0 || name_size > KEPT_MAX_NAME)
            return std::nullopt;
        target.name.resize(name_size);
        if (!read_exactly(fd, target.name.data(), name_size) || !read_number(fd, data_size, 8))
            return std::nullopt;
        total += data_size;
        if (total > KEPT_MAX_BYTES)
            return std::nullopt;
        target.bytes.resize(data_size);
        if (data_size > 0 && !read_exactly(fd, target.bytes.data(), data_size))
            return std::nullopt;
    }
    return targets;
}

int remaining_ms(KeptClock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - KeptClock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

bool send_all(int fd, const std::string& bytes, KeptClock::time_point deadline)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        pollfd ready = {fd, POLLOUT, 0};
        const int waited = ::poll(&ready, 1, remaining_ms(deadline));
        if (waited < 0 && errno == EINTR)
            continue;
        if (waited <= 0)
            return false;
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

constexpr char KEPT_UP[] = "up\n";

// Takes the lines "up" from the start of what the server said.
void drop_up_lines(std::string& answer)
{
    while (answer.rfind(KEPT_UP, 0) == 0)
        answer.erase(0, sizeof KEPT_UP - 1);
}

// Appends what the server says next, at most `most` bytes; false when it said nothing more
// before the deadline.
bool receive_some(int fd, std::string& into, std::size_t most, KeptClock::time_point deadline)
{
    for (;;) {
        pollfd ready = {fd, POLLIN, 0};
        const int waited = ::poll(&ready, 1, remaining_ms(deadline));
        if (waited < 0 && errno == EINTR)
            continue;
        if (waited <= 0)
            return false;
        char chunk[64];
        const ssize_t n = ::recv(fd, chunk, std::min(sizeof chunk, most), MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return false;
        into.append(chunk, static_cast<std::size_t>(n));
        return true;
    }
}

// The server's answer: "ready <pid>\n" once the clipboard is its (after its "up").
std::optional<std::uint32_t> receive_ready(int fd, KeptClock::time_point deadline)
{
    std::string answer;
    while ((drop_up_lines(answer), answer.find('\n') == std::string::npos) && answer.size() < 64) {
        if (!receive_some(fd, answer, 64, deadline))
            return std::nullopt;
    }
    if (answer.rfind("ready ", 0) != 0)
        return std::nullopt;
    char* end = nullptr;
    const unsigned long pid = std::strtoul(answer.c_str() + 6, &end, 10);
    if (end == answer.c_str() + 6 || *end != '\n' || pid == 0)
        return std::nullopt;
    return static_cast<std::uint32_t>(pid);
}

std::string own_executable()
{
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

// Started with the socket as its standard input and output, the error output on nothing, in a
// session of its own with no other descriptor of this process (the instance lock, the inbox)
// and the default handling of every signal.
pid_t spawn_server(int server_end)
{
    const std::string program = own_executable();
    if (program.empty())
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_adddup2(&actions, server_end, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, server_end, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    posix_spawn_file_actions_addchdir_np(&actions, "/");
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::string role = KEPT_CLIPBOARD_SWITCH;
    char* argv[] = {const_cast<char*>(program.c_str()), role.data(), nullptr};
    pid_t pid = -1;
    const int failed = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
}

void reap(pid_t child)
{
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// Standard input and output go to nothing once the starter has its answer.
void detach_streams()
{
    const int nothing = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (nothing < 0)
        return;
    ::dup2(nothing, STDIN_FILENO);
    ::dup2(nothing, STDOUT_FILENO);
    ::close(nothing);
}

// A server started: its starter's end of the socket pair and the process started.
struct StartedServer {
    int socket = -1;
    pid_t child = -1;
};

StartedServer start_server()
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return {};
    const pid_t child = spawn_server(ends[1]);
    ::close(ends[1]);
    if (child < 0) {
        ::close(ends[0]);
        return {};
    }
    return {ends[0], child};
}

// Hands the targets to the server and ends the starter's part of it, whatever the outcome.
std::optional<std::uint32_t> hand_to(const StartedServer& started, const std::vector<ClipboardTarget>& targets)
{
    const auto deadline = KeptClock::now() + KEPT_HAND_OVER_LIMIT;
    std::optional<std::uint32_t> server;
    if (send_all(started.socket, encode_targets(targets), deadline))
        server = receive_ready(started.socket, deadline);
    ::close(started.socket);
    // The child forks the server and ends at once; one that is stuck is ended here.
    if (!server)
        ::kill(started.child, SIGKILL);
    reap(started.child);
    return server;
}

// Stops a server that was given no targets: closing its socket ends its wait.
void drop(const StartedServer& started)
{
    ::close(started.socket);
    ::kill(started.child, SIGKILL);
    reap(started.child);
}

// Whether the server has said "up" within the deadline; the line is taken off the socket, and
// only it: what follows is the answer to the targets.
bool wait_up(int fd, KeptClock::time_point deadline)
{
    std::string said;
    while (said.size() < sizeof KEPT_UP - 1) {
        if (!receive_some(fd, said, sizeof KEPT_UP - 1 - said.size(), deadline))
            return false;
    }
    return said == KEPT_UP;
}

// The server started ahead, ready for its targets. The mutex guards the slot, never a wait.
struct WaitingServer {
    std::mutex mutex;
    std::optional<StartedServer> ready;
};

WaitingServer& waiting_server()
{
    static WaitingServer waiting;
    return waiting;
}

} // namespace

std::optional<std::uint32_t> keep_clipboard_after_exit(const std::vector<ClipboardTarget>& targets)
{
    if (targets.empty())
        return std::nullopt;
    std::optional<StartedServer> started;
    {
        WaitingServer& waiting = waiting_server();
        std::lock_guard guard(waiting.mutex);
        started = std::exchange(waiting.ready, std::nullopt);
    }
    if (started) {
        if (std::optional<std::uint32_t> server = hand_to(*started, targets))
            return server;
    }
    // None was ready, or it ended before taking the clipboard: one of its own.
    const StartedServer fresh = start_server();
    if (fresh.socket < 0)
        return std::nullopt;
    return hand_to(fresh, targets);
}

bool start_clipboard_keeper(std::chrono::milliseconds limit)
{
    WaitingServer& waiting = waiting_server();
    {
        std::lock_guard guard(waiting.mutex);
        if (waiting.ready)
            return true;
    }
    const StartedServer started = start_server();
    if (started.socket < 0)
        return false;
    if (!wait_up(started.socket, KeptClock::now() + limit)) {
        drop(started);
        return false;
    }
    std::lock_guard guard(waiting.mutex);
    // Two starts at once: one server waits, the other goes.
    if (waiting.ready) {
        drop(started);
        return true;
    }
    waiting.ready = started;
    return true;
}

bool is_kept_clipboard_server(int argc, char** argv)
{
    return argc == 2 && std::strcmp(argv[1], KEPT_CLIPBOARD_SWITCH) == 0;
}

int run_kept_clipboard()
{
    [[maybe_unused]] const ssize_t up = ::write(STDOUT_FILENO, KEPT_UP, sizeof KEPT_UP - 1);
    std::optional<std::vector<ClipboardTarget>> targets = decode_targets(STDIN_FILENO);
    if (!targets)
        return 1;
    // Still one thread here: the fork copies nothing half-done.
    const pid_t server = ::fork();
    if (server < 0)
        return 1;
    if (server > 0)
        ::_exit(0);
    LinuxClipboardOwner& owner = LinuxClipboardOwner::instance();
    if (!owner.offer(std::move(*targets), false))
        return 1;
    const std::string ready = "ready " + std::to_string(::getpid()) + "\n";
    [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, ready.data(), ready.size());
    detach_streams();
    owner.wait_until_lost();
    return 0;
}

} // namespace velqa::platform
