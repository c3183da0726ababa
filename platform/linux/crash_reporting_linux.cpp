#include "platform/base/crash_reporting.h"

#include <QByteArray>
#include <QFile>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <limits.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

namespace velqa::platform {

namespace {

constexpr int kMaxFrames = 64;
constexpr int kSymbolLimit = 511;
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// What the fault was, in words, by its signal and (for SIGFPE) its kind.
struct FaultKind {
    int signal;
    int si_code; // -1: any
    const char* words;
};
constexpr FaultKind kFaultKinds[] = {
    {SIGSEGV, -1, "invalid memory access"},
    {SIGBUS, -1, "bus error"},
    {SIGILL, -1, "illegal instruction"},
    {SIGFPE, FPE_INTDIV, "integer divide by zero"},
    {SIGFPE, FPE_INTOVF, "integer overflow"},
    {SIGFPE, FPE_FLTDIV, "floating-point divide by zero"},
    {SIGFPE, FPE_FLTOVF, "floating-point overflow"},
    {SIGFPE, FPE_FLTUND, "floating-point underflow"},
    {SIGFPE, FPE_FLTRES, "floating-point inexact result"},
    {SIGFPE, -1, "floating-point invalid operation"},
    {SIGABRT, -1, "abort"},
};

// The signal's own name: the report says what happened on this system.
const char* signal_name(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "signal";
    }
}

const char* fault_words(int signal, int si_code)
{
    for (const FaultKind& entry : kFaultKinds) {
        if (entry.signal == signal && (entry.si_code == -1 || entry.si_code == si_code))
            return entry.words;
    }
    return "fatal signal";
}

// Text built in a fixed buffer and handed on in pieces: usable inside a signal handler.
class TextSink {
  public:
    using Flush = void (*)(void* target, const char* data, std::size_t size);
    TextSink(Flush flush, void* target) : flush_(flush), target_(target) {}
    ~TextSink() { flush(); }
    TextSink(const TextSink&) = delete;
    TextSink& operator=(const TextSink&) = delete;

    void put(const char* text) { put(text, std::strlen(text)); }
    void put(const char* text, std::size_t size)
    {
        for (std::size_t i = 0; i < size; ++i) {
            if (used_ == sizeof buffer_)
                flush();
            buffer_[used_++] = text[i];
        }
    }
    void put_hex(std::uintptr_t value, int min_digits = 1)
    {
        char digits[2 * sizeof value];
        int n = 0;
        do {
            digits[n++] = "0123456789abcdef"[value & 0xF];
            value >>= 4;
        } while (value != 0);
        while (n < min_digits && n < static_cast<int>(sizeof digits))
            digits[n++] = '0';
        while (n > 0)
            put(&digits[--n], 1);
    }
    void flush()
    {
        if (used_ > 0)
            flush_(target_, buffer_, used_);
        used_ = 0;
    }

  private:
    Flush flush_;
    void* target_;
    char buffer_[1024];
    std::size_t used_ = 0;
};

void write_all(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

const char* base_name(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// One frame line; symbols are demangled only outside a signal handler (demangling allocates).
void put_frame(TextSink& out, void* pc, bool may_allocate)
{
    const auto address = reinterpret_cast<std::uintptr_t>(pc);
    out.put("  0x");
    out.put_hex(address);
    Dl_info info = {};
    if (dladdr(pc, &info) != 0) {
        if (info.dli_fname != nullptr && info.dli_fname[0] != '\0') {
            out.put(" ");
            out.put(base_name(info.dli_fname));
            out.put("+0x");
            out.put_hex(address - reinterpret_cast<std::uintptr_t>(info.dli_fbase));
        }
        if (info.dli_sname != nullptr && info.dli_sname[0] != '\0') {
            char* demangled = may_allocate ? abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, nullptr) : nullptr;
            const char* name = demangled ? demangled : info.dli_sname;
            out.put(" ");
            out.put(name, std::min<std::size_t>(std::strlen(name), kSymbolLimit));
            out.put("+0x");
            out.put_hex(address - reinterpret_cast<std::uintptr_t>(info.dli_saddr));
            std::free(demangled);
        }
    }
    out.put("\n");
}

std::uintptr_t instruction_pointer(const void* context)
{
    const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    return static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return static_cast<std::uintptr_t>(uc->uc_mcontext.pc);
#else
    (void)uc;
    return 0;
#endif
}

// The walk starts at the context's instruction pointer: the frames of whoever collects the
// stack (this file, a signal handler and its trampoline) lie above it and are left out.
void put_stack(TextSink& out, const void* context, bool may_allocate)
{
    out.put("Native stack (most recent call first):\n");
    void* frames[kMaxFrames + 16];
    const int count = backtrace(frames, kMaxFrames + 16);
    const std::uintptr_t pc = instruction_pointer(context);
    int first = -1;
    for (int i = 0; i < count; ++i) {
        if (reinterpret_cast<std::uintptr_t>(frames[i]) == pc) {
            first = i;
            break;
        }
    }
    int written = 0;
    if (first < 0) {
        // A context not taken by a fault (getcontext): its own address first, then our callers.
        if (pc != 0) {
            put_frame(out, reinterpret_cast<void*>(pc), may_allocate);
            ++written;
        }
        first = 1;
    }
    for (int i = first; i < count && written < kMaxFrames; ++i, ++written) {
        if (frames[i] == nullptr)
            break;
        put_frame(out, frames[i], may_allocate);
    }
}

// Everything the handler needs, prepared at installation.
struct HandlerState {
    char report_path[PATH_MAX] = {};
    int report_fd = -1;
    struct sigaction previous[std::size(kFatalSignals)] = {};
    bool installed = false;
    std::atomic<bool> reporting{false};
};
HandlerState g_state; // written only by the installing (main) thread before any fault
alignas(16) char g_alt_stack[64 * 1024];

void flush_to_report(void* target, const char* data, std::size_t size)
{
    const int* fds = static_cast<const int*>(target);
    for (int i = 0; i < 2; ++i) {
        if (fds[i] >= 0)
            write_all(fds[i], data, size);
    }
}

void restore_previous_action(int signal)
{
    for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) {
        if (kFatalSignals[i] == signal) {
            sigaction(signal, &g_state.previous[i], nullptr);
            return;
        }
    }
}

void on_fatal_signal(int signal, siginfo_t* info, void* context)
{
    if (g_state.reporting.exchange(true)) {
        // Another thread is writing its report; let it finish, the process ends with it.
        const timespec wait = {5, 0};
        nanosleep(&wait, nullptr);
    } else {
        int fd = ::open(g_state.report_path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        const bool reopened = fd >= 0;
        if (!reopened)
            fd = g_state.report_fd;
        int fds[2] = {fd, STDERR_FILENO};
        {
            TextSink out(flush_to_report, fds);
            // The header names the system that wrote it and the signal that ended the process, in
            // the words of this system; "fatal exception" is what every report's header holds,
            // so one search finds them all.
            out.put("Linux fatal exception: ");
            out.put(signal_name(signal));
            out.put(" (");
            out.put(fault_words(signal, info ? info->si_code : 0));
            out.put(") at 0x");
            out.put_hex(context ? instruction_pointer(context) : 0);
            out.put("\n");
            if (context != nullptr)
                put_stack(out, context, false);
        }
        if (reopened)
            ::close(fd);
    }
    // The default handling (or whoever held the signal before) ends the process: the signal
    // stays blocked until this handler returns, then arrives again.
    restore_previous_action(signal);
    raise(signal);
}

void flush_to_bytes(void* target, const char* data, std::size_t size)
{
    static_cast<QByteArray*>(target)->append(data, static_cast<qsizetype>(size));
}

} // namespace

bool install_fatal_fault_handler(const QString& report_file)
{
    const QByteArray path = QFile::encodeName(report_file);
    if (static_cast<std::size_t>(path.size()) >= sizeof g_state.report_path)
        return false;
    std::memcpy(g_state.report_path, path.constData(), static_cast<std::size_t>(path.size()) + 1);
    const int fd = ::open(g_state.report_path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
        const int old = g_state.report_fd;
        g_state.report_fd = fd;
        if (old >= 0)
            ::close(old);
    }
    if (g_state.installed)
        return true;

    // The first backtrace loads the unwinder, which allocates: never let that happen in the handler.
    void* warm[2];
    backtrace(warm, 2);

    stack_t current = {};
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
        stack_t alt = {};
        alt.ss_sp = g_alt_stack;
        alt.ss_size = sizeof g_alt_stack;
        sigaltstack(&alt, nullptr);
    }

    struct sigaction action = {};
    action.sa_sigaction = on_fatal_signal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int signal : kFatalSignals)
        sigaddset(&action.sa_mask, signal);
    bool any = false;
    for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) {
        if (sigaction(kFatalSignals[i], &action, &g_state.previous[i]) == 0)
            any = true;
        if (g_state.previous[i].sa_sigaction == on_fatal_signal) {
            g_state.previous[i] = {};
            g_state.previous[i].sa_handler = SIG_DFL;
        }
    }
    g_state.installed = any;
    return any;
}

namespace {
constexpr std::size_t kThreadFaultStackSize = 64 * 1024;
}

FaultStackScope::FaultStackScope()
{
    stack_t current = {};
    if (sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE))
        return;
    void* stack = std::malloc(kThreadFaultStackSize);
    if (stack == nullptr)
        return;
    stack_t alt = {};
    alt.ss_sp = stack;
    alt.ss_size = kThreadFaultStackSize;
    if (sigaltstack(&alt, nullptr) != 0) {
        std::free(stack);
        return;
    }
    stack_ = stack;
}

FaultStackScope::~FaultStackScope()
{
    if (stack_ == nullptr)
        return;
    stack_t off = {};
    off.ss_flags = SS_DISABLE;
    sigaltstack(&off, nullptr);
    std::free(stack_);
}

QString native_stack_trace(const void* context)
{
    if (context == nullptr)
        return {};
    QByteArray text;
    {
        TextSink out(flush_to_bytes, &text);
        put_stack(out, context, true);
    }
    return QString::fromUtf8(text);
}

} // namespace velqa::platform
