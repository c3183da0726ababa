#include "clipboard/csv/csv_export_progress.h"

#include "clipboard/csv/csv_export_task.h"
#include "ui/i18n.h"

#include <QCoreApplication>
#include <QLabel>

namespace velqa::clipboard {

CsvExportProgress::CsvExportProgress(CsvExportTask* task, QWidget* parent)
    : CsvProgressWindow(parent, velqa::tr("Export to CSV", "ManageDialog"),
                        velqa::tr("Reading the groups…", "ManageDialog"), QString()),
      task_(task)
{
    connect(task, &CsvExportTask::progressed, this, &CsvExportProgress::show_progress);
    connect(task, &CsvExportTask::finished, this, &QDialog::accept);
    QCoreApplication::instance()->installEventFilter(this);
}

bool CsvExportProgress::eventFilter(QObject* watched, QEvent* event)
{
    // The application closes every window before it ends: the export is dropped at once, its
    // file never written.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit) {
        task_->cancel();
        done(QDialog::Rejected);
    }
    return CsvProgressWindow::eventFilter(watched, event);
}

void CsvExportProgress::show_progress(qint64 done, qint64 total)
{
    if (cancelling())
        return;
    show_share(done, total);
    status_->setText(velqa::tr("Exporting {done} of {total} items…", "ManageDialog")
                         .replace(QLatin1String("{done}"), QString::number(done))
                         .replace(QLatin1String("{total}"), QString::number(total)));
}

void CsvExportProgress::reject()
{
    // The window goes once the task has stopped after its page, so nothing runs on unseen.
    task_->cancel();
    show_cancelling();
}

} // namespace velqa::clipboard
