#pragma once
// The name prompt of a path tag: a line edit holding the proposed name and Cancel / Save; Save
// accepts only a name that is not blank.
// GUI thread only.

#include "ui/kit/frameless_window.h"

namespace velqa {

class LineEdit;
class PushButton;

class PathTagNameDialog : public FrostedFramelessDialog {
    Q_OBJECT
  public:
    PathTagNameDialog(const QString& initial_name, QWidget* parent = nullptr);
    ~PathTagNameDialog() override;

    QString name() const;
    LineEdit* name_edit() const { return edit_; }
    PushButton* save_button() const { return save_; }

  private:
    LineEdit* edit_ = nullptr;
    PushButton* save_ = nullptr;
};

} // namespace velqa
