#pragma once
// The import of a CSV backup off the GUI thread: the file is read, decoded and parsed, and its
// rows go into the store in one transaction, all on a worker thread of its own, so the program
// stays responsive through a file of a million rows (the store's reads do not wait for that
// transaction). The task lives on the GUI thread; its signals arrive there. A cancel is seen
// within a chunk of the file, a few thousand lines of parsing or a few hundred rows, and leaves
// the history as it was. The destructor cancels and waits for the worker.

#include "clipboard/csv/csv_transfer.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <thread>

namespace velqa::clipboard {

class CsvImportTask : public QObject {
    Q_OBJECT
  public:
    CsvImportTask(std::shared_ptr<VqClipboard> store, QString path, bool at_top, QObject* parent = nullptr);
    ~CsvImportTask() override;
    CsvImportTask(const CsvImportTask&) = delete;
    CsvImportTask& operator=(const CsvImportTask&) = delete;

    void start();
    void cancel();
    // Blocks until the worker has ended (the finished signal may still be on its way).
    void wait();
    // Valid once finished has been emitted.
    const ImportOutcome& outcome() const { return outcome_; }
    bool found_no_rows() const { return no_rows_; }

  signals:
    // The rows read from the file, before any is stored.
    void rows_read(qint64 total);
    void progressed(qint64 done, qint64 total);
    void finished();

  private:
    void run();

    std::shared_ptr<VqClipboard> store_;
    QString path_;
    bool at_top_;
    std::atomic<bool> cancelled_{false};
    ImportOutcome outcome_;
    bool no_rows_ = false;
    std::thread worker_;
};

} // namespace velqa::clipboard
