#pragma once
// The window an import from CSV shows while its task runs: the rows stored so far against the
// rows of the file, what a cancel or an interruption leaves, and Cancel, which asks the task to
// remove what it added and waits for it (the history is then as it was). Escape does not cancel:
// one stray key must not drop minutes of work; the Cancel button and the window's close do. It is modal to the
// window it was opened over alone, so the history window stays usable meanwhile. It closes
// itself when the task has ended, and at once when the program quits (the task is then stopped,
// its removal left to the next start, and no window may hold the exit). GUI thread.

#include "clipboard/csv/csv_progress_window.h"

namespace velqa::clipboard {

class CsvImportTask;

class CsvImportProgress : public CsvProgressWindow {
    Q_OBJECT
  public:
    CsvImportProgress(CsvImportTask* task, QWidget* parent);

  protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void show_progress(qint64 done, qint64 total);

    CsvImportTask* task_;
    // The application was asked to quit: it closes every window and ends only once each has gone.
    bool quitting_ = false;
};

} // namespace velqa::clipboard
