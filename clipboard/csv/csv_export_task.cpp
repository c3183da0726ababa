#include "clipboard/csv/csv_export_task.h"

#include "clipboard/clipboard_manager.h"
#include "clipboard/csv/csv_file.h"
#include "clipboard/csv/csv_progress_pace.h"
#include "core/environment.h"
#include "core/logger.h"
#include "platform/base/process_memory.h"

#include <QFileInfo>

#include <chrono>
#include <exception>
#include <utility>

namespace velqa::clipboard {

namespace {

// Items read from the store in one call: a page's texts are all the export holds of them.
constexpr qsizetype kExportPage = 500;

// Thrown between two pages when the store the export began on is no longer the open one.
struct StoreReplaced {};

} // namespace

CsvExportTask::CsvExportTask(ClipboardManager& manager, QString path, QStringList header, QString encoding,
                             QObject* parent)
    : QObject(parent), manager_(manager), store_(manager.backend()), path_(std::move(path)), header_(std::move(header)),
      encoding_(std::move(encoding))
{
}

CsvExportTask::~CsvExportTask()
{
    cancel();
    wait();
}

void CsvExportTask::start()
{
    worker_ = std::thread([this] { run(); });
}

void CsvExportTask::cancel()
{
    cancelled_ = true;
}

void CsvExportTask::wait()
{
    if (worker_.joinable())
        worker_.join();
}

void CsvExportTask::run()
{
    // The outcome is written before finished is emitted and read only after it arrives.
    try {
        qint64 done = 0;
        write_rows(done);
    } catch (const StoreReplaced&) {
        outcome_.store_replaced = true;
    } catch (const std::exception& error) {
        outcome_.error = QString::fromUtf8(error.what());
    }
    // The pages come and go on the heap through the whole export; what they leave free would
    // otherwise stay the process's for as long as it runs.
    platform::release_free_heap();
    emit finished();
}

void CsvExportTask::write_rows(qint64& done)
{
    // Read through the facade, which takes the open store for each call: a store replaced
    // between two calls (the data folder moved, the storage switched) is noticed and ends the
    // export rather than mixing two stores in one file.
    // Without a store the file holds the header alone, as the facade's empty answers give it.
    const auto same_store = [this] { return manager_.backend() == store_.lock(); };
    CsvFileWriter writer(path_, header_, encoding_);
    const QList<ClipboardGroup> groups = manager_.groups();
    QList<qint64> sizes;
    qint64 total = 0;
    for (const ClipboardGroup& group : groups) {
        sizes.append(manager_.group_item_count(group.id).value_or(0));
        total += sizes.back();
    }
    const QString hold = transfer_hold_file("VELQA_TEST_EXPORT_HOLD");
    ProgressPace pace;
    emit progressed(0, total);
    for (qsizetype g = 0; g < groups.size(); ++g) {
        const ClipboardGroup& group = groups[g];
        // A group's ids at once (eight bytes an item), its items a page at a time.
        const QList<qint64> ids = manager_.group_item_ids(group.id, sizes[g]);
        for (qsizetype at = 0; at < ids.size(); at += kExportPage) {
            if (cancelled_) {
                outcome_.cancelled = true;
                return;
            }
            const QList<ClipboardItem> page = manager_.item_rows(ids.mid(at, kExportPage), 0);
            if (!same_store())
                throw StoreReplaced{};
            for (const ClipboardItem& item : page)
                if (item.content_type == ContentKind::Text && !item.content.isEmpty()) {
                    writer.write_row({group.name, item.content, item.title.value_or(QString())});
                    ++outcome_.rows;
                }
            done += std::min<qint64>(kExportPage, ids.size() - at);
            if (pace.due())
                emit progressed(done, std::max(total, done));
            if (!hold.isEmpty() && QFileInfo::exists(hold)) {
                log_info(LogMessage("CSV 导出在第 {items} 项后暂停", {{QStringLiteral("items"), done}}),
                         QStringLiteral("ClipboardCsv"));
                while (QFileInfo::exists(hold) && !cancelled_)
                    std::this_thread::sleep_for(kHoldLook);
            }
        }
    }
    if (cancelled_) {
        outcome_.cancelled = true;
        return;
    }
    writer.commit();
}

} // namespace velqa::clipboard
