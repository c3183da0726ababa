#include "clipboard/csv/csv_import_task.h"

#include "clipboard/csv/csv_progress_pace.h"
#include "clipboard/store_call.h"

#include "core/environment.h"
#include "core/logger.h"
#include "platform/base/process_memory.h"

#include <QFileInfo>

#include <chrono>
#include <exception>
#include <thread>

namespace velqa::clipboard {

CsvImportTask::CsvImportTask(std::shared_ptr<VqClipboard> store, QString path, bool at_top, QObject* parent)
    : QObject(parent), store_(std::move(store)), path_(std::move(path)), at_top_(at_top)
{
}

CsvImportTask::~CsvImportTask()
{
    stop();
    wait();
}

void CsvImportTask::start()
{
    worker_ = std::thread([this] { run(); });
}

void CsvImportTask::cancel()
{
    cancelled_ = true;
}

void CsvImportTask::stop()
{
    stopped_ = true;
}

void CsvImportTask::wait()
{
    if (worker_.joinable())
        worker_.join();
}

void CsvImportTask::hold_while_asked(const QString& hold, quint64 done)
{
    if (!QFileInfo::exists(hold))
        return;
    log_info(LogMessage("CSV 导入在第 {rows} 行后暂停", {{QStringLiteral("rows"), qint64(done)}}),
             QStringLiteral("ClipboardCsv"));
    while (QFileInfo::exists(hold) && !stopped_ && !cancelled_)
        std::this_thread::sleep_for(kHoldLook);
}

void CsvImportTask::run()
{
    // The outcome is written before finished is emitted and read only after it arrives.
    try {
        qsizetype left_out = 0;
        // The rows wait for the store in a temporary file of their own, taken from the reading a
        // batch at a time: the import never holds the file, its text or its rows whole.
        BackupRows rows;
        read_import_csv_each(
            path_, [this] { return cancelled_.load() || stopped_.load(); }, [&rows] { rows.clear(); },
            [&rows](QList<ImportRow>&& batch) { rows.add(batch); }, &left_out);
        left_out_ = left_out;
        const qint64 total = rows.size();
        emit rows_read(total);
        if (total == 0) {
            no_rows_ = true;
        } else if (stopped_) {
            outcome_.interrupted = true;
        } else if (cancelled_) {
            outcome_.cancelled = true;
        } else {
            ProgressPace pace;
            const QString hold = transfer_hold_file("VELQA_TEST_IMPORT_HOLD");
            outcome_ =
                import_rows(store_, rows, at_top_, [this, &pace, &hold](bool removing, quint64 done, quint64 total) {
                    if (!removing && done > 0 && !hold.isEmpty())
                        hold_while_asked(hold, done);
                    if (stopped_)
                        return ImportStep::leave;
                    if (pace.due(removing)) {
                        if (removing)
                            emit this->removing(qint64(done), qint64(total));
                        else
                            emit progressed(qint64(done), qint64(total));
                    }
                    return cancelled_ ? ImportStep::cancel : ImportStep::go_on;
                });
        }
    } catch (const CsvCancelled&) {
        // Nothing was stored yet.
        outcome_.cancelled = true;
    } catch (const store_call::StoreFailure& failure) {
        outcome_.error = QString::fromUtf8(failure.what());
        outcome_.status = failure.status();
    } catch (const std::exception& error) {
        outcome_.error = QString::fromUtf8(error.what());
    }
    // The pieces, batches and the store's caches come and go on the heap through the whole import;
    // what they leave free would otherwise stay the process's for as long as it runs.
    platform::release_free_heap();
    emit finished();
}

} // namespace velqa::clipboard
