#include "clipboard/csv/csv_import_task.h"

#include <chrono>
#include <exception>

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
            outcome_ = import_rows(store_, std::move(rows), at_top_,
                                   [this, &pace](bool removing, quint64 done, quint64 total) {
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
    emit finished();
}

} // namespace velqa::clipboard
