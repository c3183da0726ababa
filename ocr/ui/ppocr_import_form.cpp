/*
 * Builds a dialog from a table of labelled line edits and keeps its Add button enabled while name,
 * detection and recognition are filled in. A folder, picked or typed, goes through take_folder,
 * which sets the file edits together; a single picked file goes through take_file. Both write the
 * edits, and textChanged then drives update_add_button, so the button follows typed and filled-in
 * text alike. Accepting imports nothing: the caller reads the edits after the dialog has closed.
 */
#include "ocr/ui/ppocr_import_form.h"

#include "ocr/model_folder_files.h"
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

// Must match the context in the QT_TRANSLATE_NOOP marks below: the texts are collected under that
// name and looked up with this one.
constexpr char CONTEXT[] = "PpocrModelDialog";

enum class Choice { none, file, folder };

// edit is a pointer to member, so the static table can name the form's fields before a form
// exists; the constructor fills them through this->*row.edit. filter must be set for a file row,
// which translates it, and is null for the others.
struct FieldRow {
    const char* label;
    LineEdit* PpocrImportForm::*edit;
    Choice choice;
    const char* filter; // the files a file row offers
};

// The order here is the order on screen. All five edits need a row: the constructor uses them
// after its loop, and they would still be null without one.
const FieldRow FIELD_ROWS[] = {
    {QT_TRANSLATE_NOOP("PpocrModelDialog", "Name"), &PpocrImportForm::name_edit, Choice::none, nullptr},
    {QT_TRANSLATE_NOOP("PpocrModelDialog", "Model folder"), &PpocrImportForm::folder_edit, Choice::folder, nullptr},
    {QT_TRANSLATE_NOOP("PpocrModelDialog", "Detection model"), &PpocrImportForm::det_edit, Choice::file,
     QT_TRANSLATE_NOOP("PpocrModelDialog", "ONNX models (*.onnx)")},
    {QT_TRANSLATE_NOOP("PpocrModelDialog", "Recognition model"), &PpocrImportForm::rec_edit, Choice::file,
     QT_TRANSLATE_NOOP("PpocrModelDialog", "ONNX models (*.onnx)")},
    {QT_TRANSLATE_NOOP("PpocrModelDialog", "Dictionary"), &PpocrImportForm::dict_edit, Choice::file,
     QT_TRANSLATE_NOOP("PpocrModelDialog", "Text files (*.txt)")},
};

struct FolderProblemText {
    ModelFolderProblem problem;
    const char* text;
};

// take_folder shows the note whether or not a row matched, so a new problem value needs its text
// here.
const FolderProblemText FOLDER_PROBLEM_TEXTS[] = {
    {ModelFolderProblem::unreadable, QT_TRANSLATE_NOOP("PpocrModelDialog", "The folder cannot be read.")},
    {ModelFolderProblem::unreadable_manifest,
     QT_TRANSLATE_NOOP("PpocrModelDialog",
                       "The folder's model.json cannot be read, or it names a file the folder does not hold.")},
    {ModelFolderProblem::no_detection,
     QT_TRANSLATE_NOOP("PpocrModelDialog",
                       "The folder holds no detection model: an .onnx file with “det” in its name.")},
    {ModelFolderProblem::no_recognition,
     QT_TRANSLATE_NOOP("PpocrModelDialog",
                       "The folder holds no recognition model: an .onnx file with “rec” in its name.")},
    {ModelFolderProblem::several_detections,
     QT_TRANSLATE_NOOP("PpocrModelDialog", "The folder holds more than one detection model: choose the files below.")},
    {ModelFolderProblem::several_recognitions,
     QT_TRANSLATE_NOOP("PpocrModelDialog",
                       "The folder holds more than one recognition model: choose the files below.")},
    {ModelFolderProblem::several_dictionaries,
     QT_TRANSLATE_NOOP("PpocrModelDialog", "The folder holds more than one dictionary: choose the files below.")},
};

} // namespace

PpocrImportForm::PpocrImportForm(QWidget* parent) : FluentDialog(parent)
{
    setWindowTitle(velqa::tr("Add Local Model", CONTEXT));
    auto* panel = new DialogPanel(body);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(dialog_px(16), dialog_px(14), dialog_px(16), dialog_px(14));
    grid->setHorizontalSpacing(dialog_px(12));
    grid->setVerticalSpacing(dialog_px(10));
    grid->setColumnStretch(1, 1);
    // Counts grid rows, not table rows, because the folder's note takes one of its own: name 0,
    // folder 1, note 2, detection 3, recognition 4, dictionary 5.
    int at = 0;
    for (const FieldRow& row : FIELD_ROWS) {
        auto* edit = new LineEdit(panel);
        this->*row.edit = edit;
        grid->addWidget(new BodyLabel(velqa::tr(row.label, CONTEXT), panel), at, 0);
        grid->addWidget(edit, at, 1);
        if (row.choice != Choice::none) {
            auto* browse_button = new PushButton(velqa::tr("Browse...", CONTEXT), panel);
            if (row.choice == Choice::folder) {
                connect(browse_button, &QPushButton::clicked, this, &PpocrImportForm::browse_folder);
            } else {
                const QString filter = velqa::tr(row.filter, CONTEXT);
                // edit and filter are captured by value because the click comes long after this
                // pass of the loop.
                connect(browse_button, &QPushButton::clicked, this, [this, edit, filter] { browse(edit, filter); });
            }
            grid->addWidget(browse_button, at, 2);
        }
        ++at;
        if (row.choice == Choice::folder) {
            // Why the folder gave no files, under it; hidden while there is nothing to say.
            folder_note = new CaptionLabel(QString(), panel);
            folder_note->setWordWrap(true);
            folder_note->hide();
            grid->addWidget(folder_note, at++, 1, 1, 2);
        }
    }
    folder_edit->setPlaceholderText(velqa::tr("Optional: fills in the files below", CONTEXT));
    // The signal can also come when focus merely leaves the field. Typing sets the modified flag
    // and setText does not, so an untouched path is not read again, which would overwrite files
    // chosen by hand. Emptying the field leaves the files as they are.
    connect(folder_edit, &QLineEdit::editingFinished, this, [this] {
        if (folder_edit->isModified() && !folder_edit->text().trimmed().isEmpty())
            take_folder(folder_edit->text().trimmed());
        folder_edit->setModified(false);
    });
    dict_edit->setPlaceholderText(
        velqa::tr("Optional: only if the recognition model has no built-in dictionary", CONTEXT));
    body_layout->addWidget(panel);
    body_layout->addStretch();

    add_button = new PrimaryPushButton(velqa::tr("Add", CONTEXT), this);
    add_button->setDefault(true);
    auto* cancel = new PushButton(velqa::tr("Cancel", CONTEXT), this);
    cancel->setAutoDefault(false);
    setFooterButtons({}, {add_button, cancel});
    connect(add_button, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    for (LineEdit* edit : {name_edit, det_edit, rec_edit})
        connect(edit, &QLineEdit::textChanged, this, &PpocrImportForm::update_add_button);
    finishLayout();
    // No textChanged has come since the connects above, so the empty form's button is switched off
    // here.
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
    const QString path = get_open_file_name(this, velqa::tr("Choose File", CONTEXT), edit->text(), filter).first;
    if (!path.isEmpty())
        take_file(edit, path);
}

// The note under the folder comes and goes: the form keeps its width and takes the height its
// rows need.
void PpocrImportForm::fit_height()
{
    // Brings the layout up to date first, so that sizeHint counts the note just shown or hidden.
    layout()->activate();
    resize(width(), sizeHint().height());
}

void PpocrImportForm::browse_folder()
{
    const QString path = get_existing_directory(this, velqa::tr("Choose Folder", CONTEXT), folder_edit->text());
    if (!path.isEmpty())
        take_folder(path);
}

// The folder's answer replaces the three file edits as a whole. On a problem they are cleared,
// which also turns Add off through textChanged; on success even an empty dictionary path replaces
// the old one, so no dictionary of an earlier folder stays behind.
void PpocrImportForm::take_folder(const QString& path)
{
    folder_edit->setText(path);
    folder_edit->setModified(false);
    const ModelFolderFiles found = model_folder_files(path);
    if (found.problem != ModelFolderProblem::none) {
        for (const FolderProblemText& row : FOLDER_PROBLEM_TEXTS)
            if (row.problem == found.problem)
                folder_note->setText(velqa::tr(row.text, CONTEXT));
        folder_note->show();
        fit_height();
        for (LineEdit* edit : {det_edit, rec_edit, dict_edit})
            edit->clear();
        return;
    }
    folder_note->clear();
    folder_note->hide();
    fit_height();
    det_edit->setText(found.det);
    rec_edit->setText(found.rec);
    dict_edit->setText(found.dict);
    // A name already typed is kept; one made of blanks counts as none.
    if (name_edit->text().trimmed().isEmpty())
        name_edit->setText(found.name);
}

void PpocrImportForm::take_file(LineEdit* edit, const QString& path)
{
    edit->setText(path);
    // A detection file or dictionary gives no name. The name keeps inner dots: latin.v5.onnx gives
    // “latin.v5”.
    if (edit == rec_edit && name_edit->text().trimmed().isEmpty())
        name_edit->setText(QFileInfo(path).completeBaseName());
}

} // namespace velqa
