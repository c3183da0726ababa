#include "clipboard/csv/csv_import_progress.h"

#include "clipboard/csv/csv_import_task.h"
#include "ui/i18n.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>

namespace velqa::clipboard {

namespace {

constexpr char kCsvImportContext[] = "ManageDialog";

QString text(const char* source)
{
    return velqa::tr(source, kCsvImportContext);
}

} // namespace

CsvImportProgress::CsvImportProgress(CsvImportTask* task, QWidget* parent)
    // The manage dialog under this window takes nothing until the import has ended: said here,
    // where the user looks when it does not answer.
    : CsvProgressWindow(parent, text("Import from CSV"), text("Reading the file…"),
                        text("Cancel removes everything this import has added. If velqa ends before the "
                             "import is done, its next start removes what was added.") +
                            QLatin1Char('\n') +
                            text("Clipboard Management can be used again once the import has ended.")),
      task_(task)
{
    connect(task, &CsvImportTask::rows_read, this, [this](qint64 total) { show_progress(0, total); });
    connect(task, &CsvImportTask::progressed, this, &CsvImportProgress::show_progress);
    connect(task, &CsvImportTask::removing, this, &CsvImportProgress::show_share);
    connect(task, &CsvImportTask::finished, this, &QDialog::accept);
    QCoreApplication::instance()->installEventFilter(this);
}

bool CsvImportProgress::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit)
        quitting_ = true;
    return CsvProgressWindow::eventFilter(watched, event);
}

void CsvImportProgress::closeEvent(QCloseEvent* event)
{
    if (!quitting_) {
        CsvProgressWindow::closeEvent(event); // as Cancel: the window stays until the task has stopped
        return;
    }
    task_->stop();
    done(QDialog::Rejected);
    event->accept();
}

void CsvImportProgress::keyPressEvent(QKeyEvent* event)
{
    // A dialog's Escape is its reject, which here removes everything the import has stored.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    CsvProgressWindow::keyPressEvent(event);
}

void CsvImportProgress::show_progress(qint64 done, qint64 total)
{
    if (cancelling())
        return;
    show_share(done, total);
    status_->setText(text("Importing {done} of {total} rows…")
                         .replace(QLatin1String("{done}"), QString::number(done))
                         .replace(QLatin1String("{total}"), QString::number(total)));
}

void CsvImportProgress::reject()
{
    // Closing asks the task to remove what it added; the window goes once it has, so nothing
    // runs on unseen.
    task_->cancel();
    show_cancelling();
}

} // namespace velqa::clipboard
