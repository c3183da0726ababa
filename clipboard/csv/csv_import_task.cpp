#include "clipboard/csv/csv_import_task.h"

#include "core/environment.h"
#include "core/logger.h"
#include "platform/base/process_memory.h"

#include <QFileInfo>

#include <chrono>
#include <exception>
#include <thread>

namespace velqa::clipboard {

namespace {

// A few updates a second are all the window can show: a signal for every step would keep the GUI
// thread laying out the window's text while the steps run.
constexpr std::chrono::milliseconds kProgressInterval{100};

// Whether the progress is to be told now: the first time, on a switch between importing and
// removing, and then once an interval has passed since it was last told.
class ProgressPace {
  public:
    bool due(bool removing)
    {
        const auto now = std::chrono::steady_clock::now();
        if (told_ && removing == removing_ && now - last_ < kProgressInterval)
            return false;
        told_ = true;
        removing_ = removing;
        last_ = now;
        return true;
    }

  private:
    bool told_ = false;
    bool removing_ = false;
    std::chrono::steady_clock::time_point last_;
};

// A test of the program holds an import between two of its steps for as long as a file it names
// exists, so that what a user does beside a running import meets one that provably runs. Read in
// a test sandbox only.
QString import_hold_file()
{
    if (test_sandbox_variable().isEmpty())
        return {};
    return qEnvironmentVariable("VELQA_TEST_IMPORT_HOLD");
}

constexpr std::chrono::milliseconds kHoldLook{20};

} // namespace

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
        QList<ImportRow> rows = read_import_csv(
            path_, [this] { return cancelled_.load() || stopped_.load(); }, &left_out);
        left_out_ = left_out;
        const qint64 total = rows.size();
        emit rows_read(total);
        if (rows.isEmpty()) {
            no_rows_ = true;
        } else if (stopped_) {
            outcome_.interrupted = true;
        } else if (cancelled_) {
            outcome_.cancelled = true;
        } else {
            ProgressPace pace;
            const QString hold = import_hold_file();
            outcome_ = import_rows(store_, std::move(rows), at_top_,
                                   [this, &pace, &hold](bool removing, quint64 done, quint64 total) {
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
    } catch (const std::exception& error) {
        outcome_.error = QString::fromUtf8(error.what());
    }
    // A file of a million rows passes through a few hundred megabytes of text, records and rows,
    // all freed by now; the heap would keep them from the system for as long as the program runs.
    platform::release_free_heap();
    emit finished();
}

} // namespace velqa::clipboard
