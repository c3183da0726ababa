#pragma once
// The kit's multi-line text edit: a QTextEdit whose context menu is the kit's standard
// text-editing menu, translated and dressed in the theme like every other menu of the program.

#include <QTextEdit>

namespace velqa {

class TextEdit : public QTextEdit {
    Q_OBJECT
  public:
    explicit TextEdit(QWidget* parent = nullptr);

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
};

} // namespace velqa
