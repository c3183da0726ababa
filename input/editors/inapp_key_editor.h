#pragma once
// The editor of an in-app key binding or middle-click binding ("ctrl+z", "shift+mousemiddle").
// Keys are recorded by pressing them while the field has the focus; Escape ends the recording
// and keeps the key it had, Backspace clears. GUI thread only.

#include "input/editors/key_chip_line_edit.h"

#include <QStringList>

class QKeyEvent;

namespace velqa {

// "Ctrl", "Shift", "Alt", in that order; Meta is ignored.
QStringList inapp_modifier_labels(Qt::KeyboardModifiers modifiers);
QString inapp_key_label(int key);
// A key that edits text in a text field: printable characters, arrows, Home/End, Page keys
// and Delete, unless Ctrl or Alt is held.
bool is_text_editing_key(const QKeyEvent* event);

class InAppKeyEdit : public KeyChipLineEdit {
    Q_OBJECT
  public:
    explicit InAppKeyEdit(QWidget* parent = nullptr, bool capture_middle_click = true, bool allow_text_keys = true);
    ~InAppKeyEdit() override;

    QString saved_text() const { return saved_text_; }

  protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent*) override {}

  private:
    bool capture_middle_click_;
    bool allow_text_keys_;
    QString saved_text_;
};

} // namespace velqa
