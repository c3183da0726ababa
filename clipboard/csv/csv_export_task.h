#pragma once
// The export of the text saved in groups to a CSV file off the GUI thread: the groups' items are
// read a page at a time by their ids and each page written as it comes, on a worker thread of its
// own, so that the program answers through a store of millions of rows and holds only a page of
// them (and the ids of one group) at a time. The file takes its name only when it is whole: a
// cancel, a failure or a stop leaves an earlier file as it was. The task lives on the GUI thread;
// its signals arrive there.

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <thread>

struct VqClipboard;

namespace velqa::clipboard {

class ClipboardManager;

struct ExportOutcome {
    qint64 rows = 0;
    bool cancelled = false;
    // The store was moved, switched or reopened while the export read it.
    bool store_replaced = false;
    QString error;
    bool succeeded() const { return !cancelled && !store_replaced && error.isEmpty(); }
};

class CsvExportTask : public QObject {
    Q_OBJECT
  public:
    CsvExportTask(ClipboardManager& manager, QString path, QStringList header, QString encoding,
                  QObject* parent = nullptr);
    ~CsvExportTask() override;
    CsvExportTask(const CsvExportTask&) = delete;
    CsvExportTask& operator=(const CsvExportTask&) = delete;

    void start();
    // Ends it after the page under way; no file is written.
    void cancel();
    // Blocks until the worker has ended (the finished signal may still be on its way).
    void wait();
    // Valid once finished has been emitted.
    const ExportOutcome& outcome() const { return outcome_; }

  signals:
    // Items of the groups read of all of them (image and file items among them).
    void progressed(qint64 done, qint64 total);
    void finished();

  private:
    void run();
    void write_rows(qint64& done);

    ClipboardManager& manager_;
    std::weak_ptr<VqClipboard> store_;
    QString path_;
    QStringList header_;
    QString encoding_;
    std::atomic<bool> cancelled_{false};
    ExportOutcome outcome_;
    std::thread worker_;
};

} // namespace velqa::clipboard
