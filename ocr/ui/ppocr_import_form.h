#pragma once
// The form that names a local PP-OCR model: its name, detection and recognition models and an
// optional dictionary, which a model folder can fill in at once. GUI thread.

#include "ui/kit/fluent_dialog.h"

namespace velqa {

class CaptionLabel;
class LineEdit;
class PrimaryPushButton;

class PpocrImportForm : public FluentDialog {
    Q_OBJECT
  public:
    explicit PpocrImportForm(QWidget* parent = nullptr);

    // Puts the chosen path into edit; a recognition model also names a nameless model.
    void take_file(LineEdit* edit, const QString& path);
    // Fills in the files of a model folder (and the name, when none is given yet); a folder that
    // cannot give them says why in folder_note and leaves the files empty.
    void take_folder(const QString& path);

    LineEdit* name_edit = nullptr;
    LineEdit* folder_edit = nullptr;
    LineEdit* det_edit = nullptr;
    LineEdit* rec_edit = nullptr;
    LineEdit* dict_edit = nullptr;
    CaptionLabel* folder_note = nullptr;
    PrimaryPushButton* add_button = nullptr;

  private:
    void browse(LineEdit* edit, const QString& filter);
    void browse_folder();
    void fit_height();
    void update_add_button();
};

} // namespace velqa
