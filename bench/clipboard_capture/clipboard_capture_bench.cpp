// Copy to item: the time from handing a payload to xclip until the listener has stored the item
// and reported it, over mixed content (text, HTML, a small picture), beside the time xclip needs
// to read the same payload back from its own copy (the floor: one X11 round of the same bytes).
// Then a burst of 100 copies in about a second: how many captures it gives. Last, large texts:
// 20 MB and 45 MB of ASCII (the latter past the history's bound, as it holds text as UTF-16) and
// 45 MB of CJK (15 M characters, within it), each to its item stored or its refusal told, beside
// xclip reading it back.
#include "clipboard/system_clipboard_link.h"
#include "clipboard_store.h"
#include "platform/integration.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Shared between the listener's callbacks and the measuring code. The count only grows and is
// touched under the lock. A waiter notes the count before it copies and then waits for a higher
// one, so a report that comes before the wait begins is not lost: noted 7, already 8, and the wait
// returns at once.
struct Reports {
    std::mutex lock;
    std::condition_variable arrived;
    std::size_t count = 0;
};

void reported(const char*, void* user)
{
    auto* reports = static_cast<Reports*>(user);
    std::lock_guard guard(reports->lock);
    ++reports->count;
    reports->arrived.notify_all();
}

// A refusal counts as a report, so that waiting for a text past the bound ends when the refusal is
// told and not at the timeout.
void refused(const VqClipboardRefusal*, void* user)
{
    reported(nullptr, user);
}

// Pipes the bytes through a shell to xclip. pclose() ends the input and waits for the foreground
// xclip, which leaves a background process behind to serve the selection. The redirections keep
// that process from holding on to the benchmark's own output.
void copy(const std::string& bytes, const std::string& target)
{
    const std::string command = "xclip -selection clipboard -t '" + target + "' -i >/dev/null 2>&1";
    std::FILE* pipe = ::popen(command.c_str(), "w");
    if (!pipe) {
        return;
    }
    std::fwrite(bytes.data(), 1, bytes.size(), pipe);
    ::pclose(pipe);
}

// Asks the current owner of the selection, so it has to run before the next copy replaces the
// payload. The time includes starting the shell and xclip.
void read_back(const std::string& target)
{
    const std::string command = "xclip -selection clipboard -o -t '" + target + "' >/dev/null 2>&1";
    [[maybe_unused]] const int status = std::system(command.c_str());
}

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Sorts its own copy and takes one of the samples without interpolating: of 1000 values, 0.5 gives
// index 500 and 0.99 gives index 990. The index is capped at the last value, and an empty list
// gives 0.
double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[std::min(values.size() - 1, static_cast<std::size_t>(p * values.size()))];
}

std::string small_png(const std::filesystem::path& folder)
{
    const std::string path = (folder / "p.png").string();
    // The PNG32: prefix makes ImageMagick write 8-bit RGBA whatever the colour would otherwise
    // allow.
    const std::string command = "convert -size 64x48 xc:teal PNG32:" + path;
    if (std::system(command.c_str()) != 0) {
        return {};
    }
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

int main(int argc, char** argv)
{
    const int copies = argc > 1 ? std::atoi(argv[1]) : 1000;
    // The process id keeps the folders of two simultaneous runs apart.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("velqa-clip-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto integration = velqa::platform::make_native_integration();
    const velqa::clipboard::SystemClipboardLink link(integration->clipboard());
    char err[1024] = {};
    VqClipboard* store = pyclipboard_open((folder / "clipboard.db").c_str(), err, sizeof err);
    if (!store) {
        std::fprintf(stderr, "open: %s\n", err);
        return 1;
    }
    Reports reports;
    // Registered before the listener starts, so that no early refusal goes uncounted. Both
    // callbacks get the same Reports, which has to outlive the listener.
    pyclipboard_set_refusal_callback(refused, &reports);
    if (pyclipboard_start_listener(store, reported, &reports, err, sizeof err) != VQ_CLIPBOARD_OK) {
        std::fprintf(stderr, "listen: %s\n", err);
        return 1;
    }
    const std::string png = small_png(folder);
    std::vector<double> capture;
    std::vector<double> floor;
    for (int k = 0; k < copies; ++k) {
        std::string bytes;
        std::string target;
        switch (k % 3) {
        case 0:
            bytes = "text number " + std::to_string(k);
            target = "UTF8_STRING";
            break;
        case 1:
            bytes = "<p>html <b>" + std::to_string(k) + "</b></p>";
            target = "text/html";
            break;
        default:
            bytes = png; // the same picture each time: a refreshed duplicate, still stored and reported
            target = "image/png";
        }
        std::size_t before = 0;
        {
            // Read before the copy starts; read afterwards, it could already include the very
            // report being waited for, and the wait would time out.
            std::lock_guard guard(reports.lock);
            before = reports.count;
        }
        const auto start = Clock::now();
        copy(bytes, target);
        std::unique_lock guard(reports.lock);
        // A copy without a report in time adds to neither list, so capture and floor keep the same
        // length and describe the same payloads.
        if (!reports.arrived.wait_for(guard, std::chrono::seconds(10), [&] { return reports.count > before; })) {
            std::fprintf(stderr, "copy %d was not reported\n", k);
            continue;
        }
        // Released before the read-back, so that a callback arriving meanwhile is not held up.
        guard.unlock();
        capture.push_back(ms(Clock::now() - start));
        const auto read_start = Clock::now();
        read_back(target);
        floor.push_back(ms(Clock::now() - read_start));
    }

    // The burst: 100 copies started within about a second (spawning xclip one after another is
    // slower than that here, so ten threads start them).
    std::size_t before_burst = 0;
    {
        std::lock_guard guard(reports.lock);
        before_burst = reports.count;
    }
    const auto burst_start = Clock::now();
    std::vector<std::thread> starters;
    for (int t = 0; t < 10; ++t) {
        starters.emplace_back([t, burst_start] {
            for (int k = 0; k < 10; ++k) {
                // Start times are absolute: copy k of thread t begins at 100k + 10t ms, so thread
                // 3 starts its copy 2 at 230 ms, and the last of all is due at 990 ms. A thread
                // falls behind only when one of its copies takes longer than 100 ms. The texts
                // number 0 to 99 without repeats.
                std::this_thread::sleep_until(burst_start + std::chrono::milliseconds(100 * k + 10 * t));
                copy("burst " + std::to_string(t * 10 + k), "UTF8_STRING");
            }
        });
    }
    for (std::thread& starter : starters) {
        starter.join();
    }
    const double burst_ms = ms(Clock::now() - burst_start);
    {
        std::unique_lock guard(reports.lock);
        // Waits for the first report only; the pause after it leaves time for the others.
        reports.arrived.wait_for(guard, std::chrono::seconds(5), [&] { return reports.count > before_burst; });
    }
    std::this_thread::sleep_for(std::chrono::seconds(3)); // a capture still settling would report by now
    std::size_t burst_captures = 0;
    {
        std::lock_guard guard(reports.lock);
        burst_captures = reports.count - before_burst;
    }

    struct Large {
        const char* name;
        std::string bytes;
        double copy_ms = 0;
        // Stays at -1 when neither a stored item nor a refusal is reported in time, and is printed
        // like that.
        double told_ms = -1;
        double floor_ms = 0;
    };
    std::string cjk;
    cjk.reserve(45'000'000);
    for (int k = 0; k < 15'000'000; ++k) {
        // Cycles through U+4E00 to U+9C1F, where each character takes three bytes in UTF-8: U+4E00
        // becomes E4 B8 80. The 15 million characters thus make 45 MB of UTF-8 but 30 MB of
        // UTF-16, while 45 MB of ASCII doubles to 90 MB.
        const char32_t cp = 0x4E00 + k % 20000;
        cjk += {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                static_cast<char>(0x80 | (cp & 0x3F))};
    }
    std::vector<Large> large;
    large.push_back({"20 MB ASCII, stored", std::string(20'000'000, 'y')});
    large.push_back({"45 MB ASCII, refused", std::string(45'000'000, 'x')});
    large.push_back({"45 MB CJK, stored", std::move(cjk)});
    for (Large& copy_of : large) {
        std::size_t before = 0;
        {
            std::lock_guard guard(reports.lock);
            before = reports.count;
        }
        const auto start = Clock::now();
        copy(copy_of.bytes, "UTF8_STRING");
        copy_of.copy_ms = ms(Clock::now() - start);
        std::unique_lock guard(reports.lock);
        if (reports.arrived.wait_for(guard, std::chrono::seconds(120), [&] { return reports.count > before; })) {
            // Counted from the same start as copy_ms, so it includes the time xclip took to read
            // its input.
            copy_of.told_ms = ms(Clock::now() - start);
        }
        guard.unlock();
        const auto read_start = Clock::now();
        read_back("UTF8_STRING");
        copy_of.floor_ms = ms(Clock::now() - read_start);
    }

    // The listener stops before its store is closed, and the folder goes last, once the database
    // in it is no longer open.
    pyclipboard_stop_listener(store);
    pyclipboard_close(store);
    std::filesystem::remove_all(folder);

    // The number printed is that of the copies reported in time, which can be lower than the
    // number asked for.
    std::printf("clipboard capture, %zu copies of text, HTML and a 64x48 PNG by xclip\n", capture.size());
    std::printf("%-34s %10s %10s\n", "", "median ms", "p99 ms");
    std::printf("%-34s %10.1f %10.1f\n", "velqa: copy to item stored+reported", percentile(capture, 0.5),
                percentile(capture, 0.99));
    std::printf("%-34s %10.1f %10.1f\n", "floor: xclip -o of the same payload", percentile(floor, 0.5),
                percentile(floor, 0.99));
    std::printf("burst of 100 copies in %.0f ms: %zu captures (at most one per change; settling merges them)\n",
                burst_ms, burst_captures);
    std::printf("\nlarge texts by xclip (-1: not told within 120 s)\n");
    std::printf("%-22s %14s %22s %20s\n", "", "xclip -i ms", "velqa: stored/told ms", "floor: xclip -o ms");
    for (const Large& copy_of : large) {
        std::printf("%-22s %14.0f %22.0f %20.0f\n", copy_of.name, copy_of.copy_ms, copy_of.told_ms, copy_of.floor_ms);
    }
    return 0;
}
