// The history window shown until its first page is painted, over a store of 1000 short texts,
// with and without a 20 MB text as its newest item, beside a plain QListWidget showing the same
// first rows (the floor: no store, no row painter). Median of several showings each.
#include "bench/support/bench_process.h"
#include "bench/support/spin_until.h"
#include "clipboard/clipboard_manager.h"
#include "clipboard/history/clipboard_window.h"
#include "item_store.h"
#include "settings/tool_settings_manager.h"
#include "store_schema.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QSettings>
#include <QTemporaryDir>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace cs = velqa::clipboard_store;
using namespace velqa;
using Clock = std::chrono::steady_clock;

namespace {

using bench::median;

using velqa::bench::spin_until;

constexpr int kRuns = 9;
constexpr int kItems = 1000;
// 20 * 2^20 = 20,971,520 bytes.
constexpr std::size_t kBigBytes = 20u << 20;

// The big item: numbered log lines up to kBigBytes.
std::string big_item_text()
{
    std::string text;
    text.reserve(kBigBytes);
    // The size is tested before each line is added, so the text ends with a whole line and passes
    // the bound by less than one line.
    for (int line = 0; text.size() < kBigBytes; ++line)
        text.append("A very long pasted log line number ").append(std::to_string(line)).append("\n");
    return text;
}

// One transaction spans all the inserts, which spares a commit for each of the 1000 rows. The
// number in each text keeps the items distinct, so none can count as a repeat of another. The big
// text goes in last, which makes it the newest.
void build_history(const QString& path, bool big)
{
    auto db = cs::open_history_database(path.toStdString());
    cs::Transaction transaction(*db, "");
    for (int k = 0; k < kItems; ++k)
        cs::insert_or_refresh_item(
            *db, cs::new_item_record("History line " + std::to_string(k) + " of the big item benchmark", "text"));
    if (big)
        cs::insert_or_refresh_item(*db, cs::new_item_record(big_item_text(), "text"));
    transaction.commit("");
}

// Show until exposed with rows loaded and painted, then hidden again.
double show_to_painted(QWidget& window, QListWidget& list)
{
    const auto start = Clock::now();
    window.show();
    // windowHandle() is null until the native window has been created, so it is tested before
    // isExposed(). Waiting for a row as well keeps an empty list from ending the measurement
    // early.
    spin_until([&] { return window.windowHandle() && window.windowHandle()->isExposed() && list.count() > 0; });
    // repaint() paints before it returns, while update() would only queue the work and leave it
    // out of the time.
    list.viewport()->repaint();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    window.hide();
    // Runs after the time was taken. Without this wait the next showing could find the window
    // still exposed from this one and stop its clock too soon.
    spin_until([&] { return !window.windowHandle()->isExposed(); });
    return ms;
}

// Points the shared clipboard manager at the given database for the length of the measurement and
// releases it afterwards, so that the next call can open another one. Returns -1 if the database
// does not open.
double window_median(const QString& path)
{
    if (!clipboard::ClipboardManager::instance().reopen(path)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        return -1;
    }
    clipboard::ClipboardWindow window;
    std::vector<double> times;
    show_to_painted(window, *window.list()); // the first showing builds the window's parts
    for (int run = 0; run < kRuns; ++run)
        times.push_back(show_to_painted(window, *window.list()));
    clipboard::ClipboardManager::instance().release_database();
    return median(times);
}

double floor_median()
{
    QListWidget plain;
    plain.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    plain.resize(450, 600);
    for (int k = 0; k < 38; ++k)
        plain.addItem(QStringLiteral("History line %1 of the big item benchmark").arg(k));
    std::vector<double> times;
    // Untimed, like the first showing of the history window, so both medians leave out the cost of
    // creating the native window.
    show_to_painted(plain, plain);
    for (int run = 0; run < kRuns; ++run)
        times.push_back(show_to_painted(plain, plain));
    return median(times);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Declared before the settings store, and so destroyed after it: the folder is still there
    // when QSettings writes its last changes.
    QTemporaryDir home;
    QSettings store(home.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    ToolSettingsManager* settings = ToolSettingsManager::instance(&store);
    settings->set_clipboard_history_limit(0);
    const QString plain_db = home.filePath(QStringLiteral("plain.db"));
    const QString big_db = home.filePath(QStringLiteral("big.db"));
    build_history(plain_db, false);
    build_history(big_db, true);
    const double without = window_median(plain_db);
    const double with_big = window_median(big_db);
    const double floor = floor_median();
    std::printf("%-44s %10.1f ms\n", "history window, 20 MB text on the first page", with_big);
    std::printf("%-44s %10.1f ms\n", "history window, short texts only", without);
    std::printf("%-44s %10.1f ms\n", "floor: plain QListWidget of the same rows", floor);
    std::printf("target: the big text costs the window no more than its other rows\n");
    // A database that failed to open shows as -1.0 ms in the table and turns the exit code to 1.
    // The target line above is plain text and does not affect the code.
    return with_big < 0 || without < 0 ? 1 : 0;
}
