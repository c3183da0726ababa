// The history window over a 100 000-item store (the one clipboard_store_bench builds):
//   clipboard_window_bench map <db> <runs>     show to mapped, beside an empty Qt tool window
//   clipboard_window_bench search <db> <runs>  search to 38 rows painted (the 300 ms pause left
//                                              out), beside the store's page time
//   clipboard_window_bench type <db> <runs>    a search typed into the search box and cleared
//                                              again: from the last key (less the 300 ms pause)
//                                              until its rows are painted, and the longest time
//                                              the GUI thread gave no turn meanwhile
//   clipboard_window_bench scroll <db>         one viewport a frame with page loads, beside an
//                                              empty list and a plain QListWidget of the same
//                                              rows, appending pages and holding them all
// Prints one table per mode.
#include "bench/clipboard_window/plain_history_list.h"
#include "bench/support/spin_until.h"
#include "clipboard/clipboard_manager.h"
#include "clipboard/history/clipboard_controller.h"
#include "clipboard/history/clipboard_item_delegate.h"
#include "clipboard/history/clipboard_window.h"
#include "clipboard/history/history_filters.h"
#include "clipboard/history/history_search_row.h"
#include "clipboard/item_display.h"
#include "settings/tool_settings_manager.h"
#include "ui/kit/inputs.h"
#include "ui/ui_scale_manager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace velqa;
using Clock = std::chrono::steady_clock;

namespace {

using velqa::bench::spin_until;

double ms_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

// Show to exposed: the window server mapped the window and Qt may paint it.
double show_to_exposed(QWidget& window)
{
    const auto start = Clock::now();
    window.show();
    window.raise();
    window.activateWindow();
    spin_until([&] { return window.windowHandle() && window.windowHandle()->isExposed(); });
    const double ms = ms_since(start);
    window.hide();
    spin_until([&] { return !window.windowHandle()->isExposed(); });
    return ms;
}

int map(int runs)
{
    clipboard::ClipboardWindow window;
    QWidget floor;
    floor.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    floor.resize(450, 600);
    std::vector<double> velqa_ms, floor_ms;
    for (int run = 0; run < runs; ++run) {
        velqa_ms.push_back(show_to_exposed(window));
        floor_ms.push_back(show_to_exposed(floor));
    }
    std::printf("%-34s %10.1f ms\n", "velqa history window (100 000)", median(velqa_ms));
    std::printf("%-34s %10.1f ms\n", "floor: empty Qt tool window", median(floor_ms));
    return 0;
}

int search(int runs)
{
    clipboard::ClipboardWindow window;
    window.show();
    spin_until([&] { return window.list()->count() > 0; });
    const QStringList needles{QStringLiteral("data"), QStringLiteral("会议"),   QStringLiteral("report"),
                              QStringLiteral("café"), QStringLiteral("Straße"), QStringLiteral("zqxvj")};
    std::vector<double> window_ms, store_ms;
    for (int run = 0; run < runs; ++run) {
        const QString needle = needles[run % needles.size()];
        // The text as the pause hands it over, then the rows it gives painted.
        window.controller()->pages().set_search_text(QString());
        spin_until([&] { return !window.controller()->pages().is_loading(); });
        auto start = Clock::now();
        window.controller()->pages().set_search_text(needle);
        spin_until([&] { return !window.controller()->pages().is_loading(); });
        window.list()->viewport()->repaint();
        window_ms.push_back(ms_since(start));
        start = Clock::now();
        clipboard::ClipboardManager::instance().history_page(0, clipboard::ClipboardController::kPageSize, needle, {},
                                                             std::nullopt, std::nullopt, false);
        store_ms.push_back(ms_since(start));
    }
    std::printf("%-34s %10.1f ms  (target under 50 ms)\n", "search to 38 rows painted", median(window_ms));
    std::printf("%-34s %10.1f ms\n", "store's page of 38", median(store_ms));
    return 0;
}

// The longest time between two turns of the event loop while it runs: a timer that asks for a
// turn every 2 ms and notes how long each took to come.
class GapMeter {
  public:
    GapMeter()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(2);
        QObject::connect(&timer_, &QTimer::timeout, [this] { note(); });
    }
    void start()
    {
        worst_ms_ = 0;
        last_ = Clock::now();
        timer_.start();
    }
    double stop()
    {
        note();
        timer_.stop();
        return worst_ms_;
    }

  private:
    void note()
    {
        const auto now = Clock::now();
        worst_ms_ = std::max(worst_ms_, std::chrono::duration<double, std::milli>(now - last_).count());
        last_ = now;
    }
    QTimer timer_;
    Clock::time_point last_;
    double worst_ms_ = 0;
};

// A search typed key by key into the window's own search box (its pause hands the text over),
// its rows painted, then the box cleared and the history back: the time from
// the hand-over to the painted rows, from the clear to the history's rows, and the longest gap
// of the GUI thread through all of it.
int type(int runs)
{
    // The search row's pause after the last key (and after the clear), left out of the figures.
    constexpr double kPauseMs = clipboard::SearchDelay::kDelayMs;
    clipboard::ClipboardWindow window;
    window.show();
    spin_until([&] { return window.list()->count() > 0; });
    QLineEdit* edit = window.search()->edit();
    if (!edit) {
        std::fprintf(stderr, "no search box\n");
        return 1;
    }
    clipboard::HistoryPages& pages = window.controller()->pages();
    const QStringList needles{QStringLiteral("data"), QStringLiteral("会议"), QStringLiteral("zqxvj"),
                              QStringLiteral("Straße"), QStringLiteral("#1999")};
    const qsizetype kinds = needles.size();
    std::vector<std::vector<double>> search_ms(kinds), clear_ms(kinds), gaps(kinds);
    GapMeter meter;
    for (int run = 0; run < runs * kinds; ++run) {
        const qsizetype kind = run % kinds;
        const QString needle = needles[kind];
        meter.start();
        for (const QChar c : needle) {
            edit->insert(QString(c));
            QCoreApplication::processEvents();
        }
        auto start = Clock::now();
        spin_until([&] { return pages.search_text() == needle.trimmed() && !pages.is_loading(); });
        window.list()->viewport()->repaint();
        search_ms[kind].push_back(ms_since(start) - kPauseMs);
        start = Clock::now();
        edit->clear();
        spin_until([&] { return !pages.search_text() && !pages.is_loading() && window.list()->count() > 0; });
        window.list()->viewport()->repaint();
        clear_ms[kind].push_back(ms_since(start) - kPauseMs);
        // The pages read ahead in the background settle before the next run.
        for (int k = 0; k < 20; ++k)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        gaps[kind].push_back(meter.stop());
    }
    std::printf("%-12s %14s %14s %16s  (medians of %d; gap target under 100 ms)\n", "typed", "to rows (ms)",
                "clear (ms)", "worst gap (ms)", runs);
    for (qsizetype kind = 0; kind < kinds; ++kind) {
        std::printf("%-12s %14.1f %14.1f %16.1f\n", qPrintable(needles[kind]), median(search_ms[kind]),
                    median(clear_ms[kind]), *std::max_element(gaps[kind].begin(), gaps[kind].end()));
    }
    return 0;
}

struct FrameFigures {
    double mean_ms = 0;
    double worst_ms = 0;
    int frames = 0;
    int over_16_ms = 0;
};

FrameFigures scroll_frames(QListWidget& list, int max_frames)
{
    FrameFigures figures;
    double total = 0;
    QScrollBar* bar = list.verticalScrollBar();
    for (int frame = 0; frame < max_frames; ++frame) {
        const auto start = Clock::now();
        bar->setValue(bar->value() + list.viewport()->height());
        list.viewport()->repaint();
        QCoreApplication::processEvents();
        const double ms = ms_since(start);
        total += ms;
        figures.worst_ms = std::max(figures.worst_ms, ms);
        figures.over_16_ms += ms > 16.0 ? 1 : 0;
        ++figures.frames;
    }
    figures.mean_ms = figures.frames ? total / figures.frames : 0;
    return figures;
}

void print_frames(const char* label, const FrameFigures& figures, const QString& rows)
{
    std::printf("%-34s %8.2f ms mean %8.2f ms worst %4d over 16 ms  (%d frames, %s)\n", label, figures.mean_ms,
                figures.worst_ms, figures.over_16_ms, figures.frames, rows.toLocal8Bit().constData());
}

// The history's rows as it shows them, first lines only, read before any frame is timed so that the
// plain list's frames hold no store work: one query for as many rows as the scroll can load.
QStringList history_row_texts(qint64 rows)
{
    const bool ungrouped_only = ToolSettingsManager::instance()->clipboard_hide_grouped_in_history();
    const QList<clipboard::ClipboardItem> items = clipboard::ClipboardManager::instance().history_page(
        0, rows, std::nullopt, {}, std::nullopt, std::nullopt, ungrouped_only, clipboard::kRowTextLength);
    QStringList texts;
    texts.reserve(items.size());
    for (const clipboard::ClipboardItem& item : items)
        texts.push_back(clipboard::item_display_title(item).section(QLatin1Char('\n'), 0, 0));
    return texts;
}

// The plain list's window where the history window and its list are, in the history's text-row
// font and height, laid out the same way.
bench::PlainHistoryList::Shape plain_shape(clipboard::ClipboardWindow& window)
{
    QListWidget* list = window.list();
    bench::PlainHistoryList::Shape shape;
    shape.window_size = window.size();
    shape.list_geometry = QRect(list->mapTo(&window, QPoint(0, 0)), list->size());
    if (const auto* rows = dynamic_cast<const clipboard::ClipboardItemDelegate*>(list->itemDelegate()))
        shape.font.setPixelSize(ui_px(rows->font_size));
    shape.row_height = list->visualItemRect(list->item(0)).height();
    shape.uniform_item_sizes = list->uniformItemSizes();
    shape.framed = list->frameWidth() > 0;
    return shape;
}

FrameFigures scroll_plain(bench::PlainHistoryList& plain, int frames)
{
    plain.show();
    spin_until([&] { return plain.windowHandle() && plain.windowHandle()->isExposed(); });
    const FrameFigures figures = scroll_frames(plain.list(), frames);
    plain.hide();
    return figures;
}

int scroll()
{
    clipboard::ClipboardWindow window;
    window.show();
    spin_until([&] { return window.list()->count() > 0; });
    QListWidget empty;
    empty.resize(window.list()->size());
    empty.show();
    spin_until([&] { return empty.windowHandle() && empty.windowHandle()->isExposed(); });
    constexpr int kFrames = 1500;
    const int first_rows = window.list()->count();
    const FrameFigures velqa_figures = scroll_frames(*window.list(), kFrames);
    const FrameFigures floor = scroll_frames(empty, kFrames);
    std::printf("%-34s %8.2f ms mean %8.2f ms worst %4d over 16 ms  (%d frames, %d rows loaded)\n",
                "history list, pages loading", velqa_figures.mean_ms, velqa_figures.worst_ms, velqa_figures.over_16_ms,
                velqa_figures.frames, window.list()->count());
    std::printf("%-34s %8.2f ms mean %8.2f ms worst %4d over 16 ms\n", "floor: empty list", floor.mean_ms,
                floor.worst_ms, floor.over_16_ms);

    const bench::PlainHistoryList::Shape shape = plain_shape(window);
    empty.hide();
    window.hide();
    constexpr int kPage = clipboard::ClipboardController::kPageSize;
    const QStringList texts = history_row_texts(first_rows + qint64(kFrames) * kPage);
    int loaded = 0;
    {
        bench::PlainHistoryList paged(shape, texts, first_rows, kPage);
        const FrameFigures figures = scroll_plain(paged, kFrames);
        loaded = paged.list().count();
        print_frames("floor: plain QListWidget", figures,
                     QStringLiteral("%1 rows loaded, rows %2 px, text %3 px")
                         .arg(loaded)
                         .arg(shape.row_height)
                         .arg(shape.font.pixelSize()));
    }
    bench::PlainHistoryList whole(shape, texts.mid(0, loaded), loaded, kPage);
    print_frames("floor: plain QListWidget, all rows", scroll_plain(whole, kFrames),
                 QStringLiteral("%1 rows from the start").arg(loaded));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const std::string mode = argc > 2 ? argv[1] : "";
    if (mode != "map" && mode != "search" && mode != "type" && mode != "scroll") {
        std::fprintf(stderr, "usage: clipboard_window_bench map|search|type|scroll <db> [runs]\n");
        return 2;
    }
    QTemporaryDir home;
    QSettings store(home.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    ToolSettingsManager* settings = ToolSettingsManager::instance(&store);
    settings->set_value(QStringLiteral("clipboard_close_after_paste"), false);
    // No history limit: the default of 1000 would trim the store to its newest 1000 items the
    // moment it opens, and every figure would be taken over those.
    settings->set_clipboard_history_limit(0);
    if (!clipboard::ClipboardManager::instance().reopen(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "cannot open %s\n", argv[2]);
        return 1;
    }
    const int runs = argc > 3 ? std::max(1, std::stoi(argv[3])) : 20;
    if (mode == "map")
        return map(runs);
    if (mode == "search")
        return search(runs);
    if (mode == "type")
        return type(runs);
    return scroll();
}
