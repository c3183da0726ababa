#include "clipboard/csv/csv_progress_window.h"

#include "ui/i18n.h"
#include "ui/kit/buttons.h"
#include "ui/kit/labels.h"
#include "ui/ui_scale_manager.h"

#include <QAbstractButton>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace velqa::clipboard {

CsvProgressWindow::CsvProgressWindow(QWidget* parent, const QString& title, const QString& status, const QString& note)
    : FluentDialog(parent)
{
    setWindowModality(Qt::WindowModal);
    setWindowTitle(title);
    status_ = new BodyLabel(status, body);
    bar_ = new QProgressBar(body);
    bar_->setRange(0, 0);
    bar_->setTextVisible(false);
    bar_->setMinimumWidth(dialog_px(320));
    body_layout->addWidget(status_);
    body_layout->addSpacing(dialog_px(8));
    body_layout->addWidget(bar_);
    if (!note.isEmpty()) {
        body_layout->addSpacing(dialog_px(8));
        auto* rule = new CaptionLabel(note, body);
        rule->setWordWrap(true);
        rule->setMaximumWidth(dialog_px(360));
        body_layout->addWidget(rule);
    }
    cancel_ = new PushButton(velqa::tr("Cancel", "ManageDialog"), this);
    connect(cancel_, &QPushButton::clicked, this, &CsvProgressWindow::reject);
    setFooterButtons({}, {cancel_});
    finishLayout();
    // Cancel and the title bar's close end work that took long to come this far: they take a
    // click, never a Space or an Enter meant for another window that lands here. No button holds
    // the keyboard.
    for (QAbstractButton* button : findChildren<QAbstractButton*>()) {
        button->setFocusPolicy(Qt::NoFocus);
        if (auto* push = qobject_cast<QPushButton*>(button))
            push->setAutoDefault(false);
    }
}

void CsvProgressWindow::show_share(qint64 done, qint64 total)
{
    if (bar_->maximum() != 1000)
        bar_->setRange(0, 1000);
    bar_->setValue(total > 0 ? int(done * 1000 / total) : 0);
}

void CsvProgressWindow::show_cancelling()
{
    cancel_->setEnabled(false);
    status_->setText(velqa::tr("Cancelling…", "ManageDialog"));
    bar_->setRange(0, 0);
}

bool CsvProgressWindow::cancelling() const
{
    return !cancel_->isEnabled();
}

} // namespace velqa::clipboard
