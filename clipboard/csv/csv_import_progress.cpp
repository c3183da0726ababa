#include "clipboard/csv/csv_import_progress.h"

#include "clipboard/csv/csv_import_task.h"
#include "ui/i18n.h"
#include "ui/kit/buttons.h"
#include "ui/kit/labels.h"
#include "ui/ui_scale_manager.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QProgressBar>
#include <QVBoxLayout>

namespace velqa::clipboard {

namespace {

constexpr char kCsvImportContext[] = "ManageDialog";

QString text(const char* source)
{
    return velqa::tr(source, kCsvImportContext);
}

} // namespace

CsvImportProgress::CsvImportProgress(CsvImportTask* task, QWidget* parent) : FluentDialog(parent), task_(task)
{
    setWindowModality(Qt::WindowModal);
    setWindowTitle(text("Import from CSV"));
    status_ = new BodyLabel(text("Reading the file…"), body);
    bar_ = new QProgressBar(body);
    bar_->setRange(0, 0);
    bar_->setTextVisible(false);
    bar_->setMinimumWidth(dialog_px(320));
    body_layout->addWidget(status_);
    body_layout->addSpacing(dialog_px(8));
    body_layout->addWidget(bar_);
    body_layout->addSpacing(dialog_px(8));
    auto* rule = new CaptionLabel(text("Cancel removes everything this import has added. If velqa ends before the "
                                       "import is done, its next start removes what was added."),
                                  body);
    rule->setWordWrap(true);
    rule->setMaximumWidth(dialog_px(360));
    body_layout->addWidget(rule);
    cancel_ = new PushButton(text("Cancel"), this);
    connect(cancel_, &QPushButton::clicked, this, &CsvImportProgress::reject);
    setFooterButtons({}, {cancel_});
    finishLayout();

    connect(task, &CsvImportTask::rows_read, this, [this](qint64 total) { show_progress(0, total); });
    connect(task, &CsvImportTask::progressed, this, &CsvImportProgress::show_progress);
    connect(task, &CsvImportTask::removing, this, &CsvImportProgress::show_removal);
    connect(task, &CsvImportTask::finished, this, &QDialog::accept);
    QCoreApplication::instance()->installEventFilter(this);
}

bool CsvImportProgress::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit)
        quitting_ = true;
    return FluentDialog::eventFilter(watched, event);
}

void CsvImportProgress::closeEvent(QCloseEvent* event)
{
    if (!quitting_) {
        FluentDialog::closeEvent(event); // as Cancel: the window stays until the task has stopped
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
    FluentDialog::keyPressEvent(event);
}

void CsvImportProgress::show_progress(qint64 done, qint64 total)
{
    if (!cancel_->isEnabled())
        return;
    show_share(done, total);
    status_->setText(text("Importing {done} of {total} rows…")
                         .replace(QLatin1String("{done}"), QString::number(done))
                         .replace(QLatin1String("{total}"), QString::number(total)));
}

void CsvImportProgress::show_removal(qint64 done, qint64 total)
{
    show_share(done, total);
}

void CsvImportProgress::show_share(qint64 done, qint64 total)
{
    // Set once a count is known; the updates after it only move the value.
    if (bar_->maximum() != 1000)
        bar_->setRange(0, 1000);
    bar_->setValue(total > 0 ? int(done * 1000 / total) : 0);
}

void CsvImportProgress::reject()
{
    // Closing asks the task to remove what it added; the window goes once it has, so nothing
    // runs on unseen.
    task_->cancel();
    cancel_->setEnabled(false);
    status_->setText(text("Cancelling…"));
    bar_->setRange(0, 0);
}

} // namespace velqa::clipboard
