#pragma once
// The window an export to CSV shows while its task runs: the items read so far against all the
// groups hold, and Cancel (Escape and the window's close too: a cancelled export writes no file
// and loses nothing). It closes itself when the task has ended, at once when the program quits.
// GUI thread.

#include "clipboard/csv/csv_progress_window.h"

namespace velqa::clipboard {

class CsvExportTask;

class CsvExportProgress : public CsvProgressWindow {
    Q_OBJECT
  public:
    CsvExportProgress(CsvExportTask* task, QWidget* parent);

  protected:
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void show_progress(qint64 done, qint64 total);

    CsvExportTask* task_;
};

} // namespace velqa::clipboard
