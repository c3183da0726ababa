#pragma once
// The import of a CSV backup off the GUI thread: the file is read, decoded and parsed, and its
// rows go into the store in short steps marked as one import, all on a worker thread of its own,
// so the program stays responsive through a file of a million rows (the history is read and
// copies are stored between two steps). The task lives on the GUI thread; its signals arrive
// there. A cancel is seen within a chunk of the file, a few thousand lines of parsing or one
// step, and then removes what the import added, in steps too. A stop (the program's exit, the
// destructor) ends it within a step and leaves the removal to the store's next opening.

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
    // The user's Cancel: what was added is removed before the task ends.
    void cancel();
    // Ends it as soon as it can; what was added stays until the store is next opened.
    void stop();
    // Blocks until the worker has ended (the finished signal may still be on its way).
    void wait();
    // Valid once finished has been emitted.
    const ImportOutcome& outcome() const { return outcome_; }
    bool found_no_rows() const { return no_rows_; }
    // Rows of the file that named no group or held no text (blank lines not counted).
    qint64 rows_left_out() const { return left_out_; }

  signals:
    // The rows read from the file, before any is stored.
    void rows_read(qint64 total);
    void progressed(qint64 done, qint64 total);
    // Removing what was added, after a cancel or a failure: entries undone of all to undo.
    void removing(qint64 done, qint64 total);
    void finished();

  private:
    void run();
    // Between two steps, while the test's hold file exists (see the source).
    void hold_while_asked(const QString& hold, quint64 done);

    std::shared_ptr<VqClipboard> store_;
    QString path_;
    bool at_top_;
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> stopped_{false};
    ImportOutcome outcome_;
    bool no_rows_ = false;
    qint64 left_out_ = 0;
    std::thread worker_;
};

} // namespace velqa::clipboard
