/*
 * Shows a fixed-size prompt with the proposed name above Cancel and Save. The caller reads the
 * result through name(), which trims the field on each call; Save tests that same trimmed text
 * before it closes the dialog as accepted.
 */
#include "save/path_tag_name_dialog.h"

#include "ui/i18n.h"
#include "ui/kit/buttons.h"
#include "ui/kit/fluent_title_bar.h"
#include "ui/kit/inputs.h"
#include "ui/ui_scale_manager.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace velqa {

namespace {

QString tr_name(const char* text)
{
    return tr(text, "SaveImageDialog");
}

} // namespace

PathTagNameDialog::PathTagNameDialog(const QString& initial_name, QWidget* parent) : FrostedFramelessDialog(parent)
{
    scale_dialog_font(this);
    auto* bar = new FluentTitleBar(this);
    bar->apply_scale();
    setTitleBar(bar);
    bar->minimize_button->hide();
    bar->maximize_button->hide();
    setWindowTitle(tr_name("Tag Name"));

    edit_ = new LineEdit(this);
    edit_->setText(initial_name);
    edit_->selectAll();
    auto* cancel = new PushButton(tr_name("Cancel"), this);
    save_ = new PrimaryPushButton(tr_name("Save"), this);
    save_->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Enter can reach this handler too, as Save is the default button. A name of three spaces
    // trims to nothing, so the prompt just stays open.
    connect(save_, &QPushButton::clicked, this, [this] {
        if (!name().isEmpty())
            accept();
    });

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(dialog_px(12));
    buttons->addWidget(cancel, 1);
    buttons->addWidget(save_, 1);
    auto* layout = new QVBoxLayout(this);
    // The layout covers the whole dialog, title bar included, so the top margin starts with the
    // bar's height to keep the field from lying under it.
    layout->setContentsMargins(dialog_px(16), bar->height() + dialog_px(8), dialog_px(16), dialog_px(16));
    layout->setSpacing(dialog_px(16));
    layout->addWidget(edit_);
    layout->addStretch(1);
    layout->addLayout(buttons);
    apply_dialog_scale_recursive(this);
    setFixedSize(dialog_px(360), dialog_px(190));
}

PathTagNameDialog::~PathTagNameDialog() = default;

QString PathTagNameDialog::name() const
{
    return edit_->text().trimmed();
}

} // namespace velqa
