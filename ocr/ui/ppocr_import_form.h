#pragma once
// The form that names a local PP-OCR model: its name, detection and recognition models and an
// optional dictionary. GUI thread.

#include "ui/kit/fluent_dialog.h"

namespace velqa {

class LineEdit;
class PrimaryPushButton;

class PpocrImportForm : public FluentDialog {
    Q_OBJECT
  public:
    explicit PpocrImportForm(QWidget* parent = nullptr);

    // Puts the chosen path into edit; a recognition model also names a nameless model.
    void take_file(LineEdit* edit, const QString& path);

    LineEdit* name_edit = nullptr;
    LineEdit* det_edit = nullptr;
    LineEdit* rec_edit = nullptr;
    LineEdit* dict_edit = nullptr;
    PrimaryPushButton* add_button = nullptr;

  private:
    void browse(LineEdit* edit, const QString& filter);
    void update_add_button();
};

} // namespace velqa
