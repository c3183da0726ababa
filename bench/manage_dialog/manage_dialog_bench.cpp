// Opening a group of 10 000 and of 100 000 items in the manage dialog until its rows are painted,
// beside a plain QListWidget of the same rows (the floor), then the CSV import of 100 000 rows
// into a history already at its limit on the import's worker: total time and the longest gap of
// the GUI event loop.
#include "clipboard/clipboard_manager.h"
#include "clipboard/csv/csv_import_task.h"
#include "clipboard/csv/csv_transfer.h"
#include "clipboard/item_display.h"
#include "clipboard/manage/manage_dialog.h"
#include "clipboard/manage/manage_item_list.h"
#include "clipboard/manage/manage_lists.h"
#include "clipboard/manage/reorder_list_view.h"
#include "item_store.h"
#include "settings/tool_settings_manager.h"
#include "store_schema.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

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

// The import of rows CSV rows spread over ten groups into a history of limit ungrouped items:
// the file read and the store work on the import's worker, with a 1 ms timer watching the GUI
// event loop meanwhile.
int import_benchmark(ClipboardManager& manager, const QTemporaryDir& folder, int limit, int rows)
{
    const QString path = folder.filePath(QStringLiteral("import_%1.db").arg(rows));
    build_history(path, limit);
    if (!manager.reopen(path))
        return 1;
    const QString file = folder.filePath(QStringLiteral("import.csv"));
    QList<QStringList> lines;
    for (int k = 0; k < rows; ++k)
        lines.append({QStringLiteral("Group %1").arg(k % 10), QStringLiteral("Imported line %1, with a comma").arg(k),
                      k % 3 == 0 ? QStringLiteral("Title %1").arg(k) : QString()});
    write_csv_file(file, {"Group", "Content", "Title"}, lines, QStringLiteral("utf-8-sig"));

    QElapsedTimer since_tick;
    qint64 longest_gap = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        longest_gap = std::max(longest_gap, since_tick.elapsed());
        since_tick.restart();
    });
    watch.start(1);
    since_tick.start();
    // As the dialog runs it: read, parsed and stored on the task's worker in short steps.
    CsvImportTask task(manager.backend(), file, false);
    const auto start = Clock::now();
    double total_ms = 0;
    QObject::connect(&task, &CsvImportTask::finished, &task, [&] {
        total_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        QTimer::singleShot(20, qApp, &QCoreApplication::quit);
    });
    QTimer::singleShot(0, [&] {
        since_tick.restart();
        task.start();
    });
    QCoreApplication::exec();
    watch.stop();
    task.wait();
    const int imported = int(task.outcome().added);
    std::printf("\nimport of %d rows into a history of %d on the import worker: %.0f ms (%.3f ms a row), "
                "longest GUI stall %lld ms; %d imported\n",
                rows, limit, total_ms, total_ms / rows, static_cast<long long>(longest_gap), imported);
    manager.release_database();
    return imported == rows ? 0 : 1;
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

    std::printf("%-10s %12s %12s %12s %8s %12s %12s\n", "items", "dialog ms", "list ms", "floor ms", "ratio",
                "store read", "ids read");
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
            dialog.parts().lists->select_group(*other);
            dialog.parts().lists->select_group(*group);
            dialog.parts().items->list()->viewport()->repaint();
        });
        // The list alone, as the floor fills its own: emptied, filled with the group's rows and
        // painted, without the detail form a change of group also builds.
        const double list = median_ms([&] {
            dialog.parts().lists->refresh_contents();
            dialog.parts().items->list()->viewport()->repaint();
        });
        if (dialog.parts().items->list()->row_count() != items) {
            std::fprintf(stderr, "the dialog shows %d rows\n", dialog.parts().items->list()->row_count());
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
        const double ids_read = median_ms([&] { manager.group_item_ids(*group, items); });
        std::printf("%-10d %12.1f %12.1f %12.1f %7.2fx %12.1f %12.1f\n", items, ours, list, floor, list / floor, read,
                    ids_read);
        manager.release_database();
    }
    std::printf("target: the list within 2x of the floor (ratio: list / floor)\n");
    return import_benchmark(manager, folder, 100000, 100000);
}
