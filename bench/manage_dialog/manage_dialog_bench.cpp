// Opening a group of 10 000 and of 100 000 items in the manage dialog until its rows are painted,
// beside a plain QListWidget of the same rows (the floor). Prints one table.
#include "clipboard/clipboard_manager.h"
#include "clipboard/content_list_item.h"
#include "clipboard/item_display.h"
#include "clipboard/manage_dialog.h"
#include "clipboard/reorder_list_widget.h"
#include "item_store.h"
#include "settings/tool_settings_manager.h"
#include "store_schema.h"

#include <QApplication>
#include <QListWidget>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace cs = velqa::clipboard_store;
using namespace velqa::clipboard;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRuns = 5;

double median_ms(const std::function<void()>& work)
{
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = Clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void build_history(const QString& path, int items)
{
    auto db = cs::open_history_database(path.toStdString());
    cs::Transaction transaction(*db, "");
    for (int k = 0; k < items; ++k)
        cs::insert_or_refresh_item(
            *db, cs::new_item_record("Saved snippet " + std::to_string(k) + " of the manage benchmark", "text"));
    transaction.commit("");
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir folder;
    QSettings settings(folder.filePath("settings.ini"), QSettings::IniFormat);
    // Above the largest group, so opening the store trims nothing before the move into the group.
    velqa::ToolSettingsManager::instance(&settings)->set_value(QStringLiteral("clipboard_history_limit"), 200000);
    ClipboardManager& manager = ClipboardManager::instance();

    std::printf("%-10s %14s %14s %8s %12s %12s\n", "items", "dialog ms", "floor ms", "ratio", "store read",
                "rows made");
    for (const int items : {10000, 100000}) {
        const QString path = folder.filePath(QStringLiteral("history_%1.db").arg(items));
        build_history(path, items);
        if (!manager.reopen(path)) {
            std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
            return 1;
        }
        QList<qint64> ids;
        for (qint64 offset = 0; offset < items;) {
            const QList<ClipboardItem> page =
                manager.history_page(offset, 1000, std::nullopt, {}, std::nullopt, std::nullopt, false);
            if (page.isEmpty())
                break;
            for (const ClipboardItem& item : page)
                ids << item.id;
            offset += page.size();
        }
        const auto group = manager.create_group(QStringLiteral("Bench"), std::nullopt, std::nullopt, 0, std::nullopt);
        if (!group || !manager.move_items_to_group(ids, *group)) {
            std::fprintf(stderr, "cannot fill the group\n");
            return 1;
        }
        const auto other = manager.create_group(QStringLiteral("Empty"), std::nullopt, std::nullopt, 0, std::nullopt);

        ManageDialog dialog(&manager);
        dialog.resize(1200, 760);
        dialog.show();
        const double ours = median_ms([&] {
            dialog.select_group(*other);
            dialog.select_group(*group);
            dialog.content_list()->viewport()->repaint();
        });
        if (dialog.content_list()->count() != items) {
            std::fprintf(stderr, "the dialog shows %d rows\n", dialog.content_list()->count());
            return 1;
        }

        const QList<ClipboardItem> rows = manager.group_items(*group, 0, items);
        QStringList titles;
        for (const ClipboardItem& item : rows)
            titles << item_display_title(item);
        QListWidget plain;
        plain.resize(340, 640);
        plain.show();
        const double floor = median_ms([&] {
            plain.clear();
            plain.addItems(titles);
            plain.viewport()->repaint();
        });
        const double read = median_ms([&] { manager.group_items(*group, 0, items); });
        const double made = median_ms([&] {
            for (const ClipboardItem& item : rows)
                delete make_content_list_item(item);
        });
        std::printf("%-10d %14.1f %14.1f %7.2fx %12.1f %12.1f\n", items, ours, floor, ours / floor, read, made);
        manager.release_database();
    }
    std::printf("target: the dialog within 2x of the floor\n");
    return 0;
}
