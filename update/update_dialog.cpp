/*
 * Builds the dialog from the content area, text label and button row of StandardDialog, and
 * funnels closing through closeEvent. Cancel, reject and finish all call close, and closeEvent
 * then decides from closing_allowed_ and installing whether to refuse, accept, or accept after
 * emitting cancel_requested. The owner writes installing directly and then calls set_busy, which
 * brings the buttons and the modality into line with it.
 */
#include "update/update_dialog.h"

#include "ui/i18n.h"
#include "ui/kit/buttons.h"
#include "ui/kit/fluent_dialog.h"
#include "ui/kit/text_edit.h"
#include "ui/svg_icons.h"
#include "ui/ui_scale_manager.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QTextDocument>
#include <QVBoxLayout>

namespace velqa {

namespace {

constexpr char UPDATE_DIALOG_CONTEXT[] = "UpdateDialog";

QString release_text(const ReleaseInfo& release)
{
    const QString notes =
        release.notes.isEmpty() ? tr("No release notes provided.", UPDATE_DIALOG_CONTEXT) : release.notes;
    return release.tag_name + QStringLiteral("\n\n") + notes;
}

} // namespace

UpdateDialog::UpdateDialog(const ReleaseInfo& release) : StandardDialog(nullptr, QString(), QString())
{
    setWindowTitle(velqa::tr("Update Available", UPDATE_DIALOG_CONTEXT));
    setWindowIcon(svg_icon(QStringLiteral("托盘.svg"), 0));
    resize(dialog_px(660), dialog_px(480));
    frame.resizable = true;

    notes_view = new TextEdit(content);
    notes_view->setReadOnly(true);
    notes_view->setPlainText(release_text(release));
    notes_view->document()->setDocumentMargin(dialog_px(8));
    // Inserting at the label's own index pushes the label below the notes; stretch 1 gives the
    // notes the spare height.
    content_layout->insertWidget(content_layout->indexOf(text_label), notes_view, 1);

    status_label = text_label;
    status_label->setText(
        velqa::tr("The application will restart after the download finishes.", UPDATE_DIALOG_CONTEXT));

    progress_bar = new QProgressBar(content);
    progress_bar->setRange(0, 100);
    progress_bar->setValue(0);
    content_layout->addWidget(progress_bar);

    update_button =
        button_row->add_button(velqa::tr("Update and Restart", UPDATE_DIALOG_CONTEXT), QDialogButtonBox::ActionRole);
    connect(update_button, &QAbstractButton::clicked, this, &UpdateDialog::update_requested);
    cancel_button = button_row->add_button(velqa::tr("Cancel", UPDATE_DIALOG_CONTEXT), QDialogButtonBox::RejectRole);
    connect(cancel_button, &QAbstractButton::clicked, this, &QWidget::close);
}

// busy governs only the update button. Cancel and the modality read installing, so set that field
// before calling.
void UpdateDialog::set_busy(bool busy)
{
    update_button->setEnabled(!busy);
    cancel_button->setEnabled(!installing);
    if (installing == modality_applied_)
        return;
    const bool was_visible = isVisible();
    // Qt applies a changed modality to a visible window only once it is hidden and shown again.
    if (was_visible)
        hide();
    setWindowModality(installing ? Qt::ApplicationModal : Qt::NonModal);
    modality_applied_ = installing;
    if (was_visible)
        show();
}

void UpdateDialog::finish()
{
    closing_allowed_ = true;
    close();
}

void UpdateDialog::reject()
{
    close();
}

void UpdateDialog::closeEvent(QCloseEvent* event)
{
    // Tested before installing, so that finish can close the dialog even in the middle of an
    // installation.
    if (closing_allowed_) {
        event->accept();
        return;
    }
    if (installing) {
        event->ignore();
        return;
    }
    emit cancel_requested();
    event->accept();
}

} // namespace velqa
