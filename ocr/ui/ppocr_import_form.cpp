#include "ocr/ui/ppocr_import_form.h"

#include "ui/i18n.h"
#include "ui/kit/buttons.h"
#include "ui/kit/inputs.h"
#include "ui/kit/labels.h"
#include "ui/kit/standard_dialog.h"
#include "ui/ui_scale_manager.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QVBoxLayout>

namespace velqa {

namespace {

constexpr char CONTEXT[] = "PpocrModelDialog";

struct FieldRow {
    const char* label;
    LineEdit* PpocrImportForm::*edit;
    const char* filter; // null: no file to choose
};

const FieldRow FIELD_ROWS[] = {
    {QT_TRANSLATE_NOOP("PpocrModelDialog", "Name"), &PpocrImportForm::name_edit, nullptr},
    {QT_TRANSLATE_NOOP("PpocrModelDialog", "Detection model"), &PpocrImportForm::det_edit,
     QT_TRANSLATE_NOOP("PpocrModelDialog", "ONNX models (*.onnx)")},
    {QT_TRANSLATE_NOOP("PpocrModelDialog", "Recognition model"), &PpocrImportForm::rec_edit,
     QT_TRANSLATE_NOOP("PpocrModelDialog", "ONNX models (*.onnx)")},
    {QT_TRANSLATE_NOOP("PpocrModelDialog", "Dictionary"), &PpocrImportForm::dict_edit,
     QT_TRANSLATE_NOOP("PpocrModelDialog", "Text files (*.txt)")},
};

} // namespace

PpocrImportForm::PpocrImportForm(QWidget* parent) : FluentDialog(parent)
{
    setWindowTitle(tr("Add Local Model", CONTEXT));
    auto* panel = new DialogPanel(body);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(dialog_px(16), dialog_px(14), dialog_px(16), dialog_px(14));
    grid->setHorizontalSpacing(dialog_px(12));
    grid->setVerticalSpacing(dialog_px(10));
    grid->setColumnStretch(1, 1);
    int at = 0;
    for (const FieldRow& row : FIELD_ROWS) {
        auto* edit = new LineEdit(panel);
        this->*row.edit = edit;
        grid->addWidget(new BodyLabel(tr(row.label, CONTEXT), panel), at, 0);
        grid->addWidget(edit, at, 1);
        if (row.filter != nullptr) {
            auto* browse_button = new PushButton(tr("Browse...", CONTEXT), panel);
            const QString filter = tr(row.filter, CONTEXT);
            connect(browse_button, &QPushButton::clicked, this, [this, edit, filter] { browse(edit, filter); });
            grid->addWidget(browse_button, at, 2);
        }
        ++at;
    }
    dict_edit->setPlaceholderText(tr("Optional: only if the recognition model has no built-in dictionary", CONTEXT));
    body_layout->addWidget(panel);
    body_layout->addStretch();

    add_button = new PrimaryPushButton(tr("Add", CONTEXT), this);
    add_button->setDefault(true);
    auto* cancel = new PushButton(tr("Cancel", CONTEXT), this);
    cancel->setAutoDefault(false);
    setFooterButtons({}, {add_button, cancel});
    connect(add_button, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    for (LineEdit* edit : {name_edit, det_edit, rec_edit})
        connect(edit, &QLineEdit::textChanged, this, &PpocrImportForm::update_add_button);
    finishLayout();
    update_add_button();
    resize(dialog_px(600), sizeHint().height());
}

void PpocrImportForm::update_add_button()
{
    add_button->setEnabled(!name_edit->text().trimmed().isEmpty() && !det_edit->text().trimmed().isEmpty() &&
                           !rec_edit->text().trimmed().isEmpty());
}

void PpocrImportForm::browse(LineEdit* edit, const QString& filter)
{
    const QString path = get_open_file_name(this, tr("Choose File", CONTEXT), edit->text(), filter).first;
    if (!path.isEmpty())
        take_file(edit, path);
}

void PpocrImportForm::take_file(LineEdit* edit, const QString& path)
{
    edit->setText(path);
    if (edit == rec_edit && name_edit->text().trimmed().isEmpty())
        name_edit->setText(QFileInfo(path).completeBaseName());
}

} // namespace velqa
