#pragma once
// The recording field of the global-hotkey editor and its capture handler. While the field has
// the keyboard focus the handler is registered with the shortcut manager, so that chords which
// would fire one of this program's hotkeys, side buttons and chords only the input hook sees
// are recorded instead. GUI thread only.

#include "input/editors/key_chip_line_edit.h"
#include "input/shortcut_handler.h"
#include "input/shortcut_manager.h" // QPointer needs the whole class

#include <QPointer>
#include <QStringList>

#include <memory>

class QKeyEvent;

namespace velqa {

class HotkeyLineEdit;

// "Ctrl", "Shift", "Alt", "Win", in that order.
QStringList hotkey_modifier_labels(Qt::KeyboardModifiers modifiers);

class HotkeyEditHandler : public ShortcutHandler {
  public:
    explicit HotkeyEditHandler(HotkeyLineEdit* line_edit) : line_edit_(line_edit) {}
    ~HotkeyEditHandler() override = default;

    bool owns_widget(QWidget* window) override;
    bool is_active() override { return active; }
    bool handle_key(QInputEvent* event) override;
    bool handle_mouse(QInputEvent*) override { return false; }
    bool handle_hotkey(int id, const std::function<void()>& callback) override;
    bool handle_mouse_hotkey(const QString& token, const std::function<void()>& callback) override;
    bool handle_captured_key(const QString& text) override;
    QString name() override { return QStringLiteral("HotkeyEditCapture"); }

    bool active = false;

  private:
    QPointer<HotkeyLineEdit> line_edit_;
};

class HotkeyLineEdit : public KeyChipLineEdit {
    Q_OBJECT
  public:
    // manager: where the capture handler and the capture requests go; null means
    // ShortcutManager::instance().
    explicit HotkeyLineEdit(QWidget* parent = nullptr, ShortcutManager* manager = nullptr);
    ~HotkeyLineEdit() override;

    void record_key(QKeyEvent* event);
    ShortcutManager* manager() const { return manager_; }
    HotkeyEditHandler* capture_handler() const { return capture_handler_.get(); }
    QString saved_text() const { return saved_text_; }
    bool capturing() const { return capturing_; }
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

  protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent*) override {}
    // A binding is recorded from keys, never typed: an input method's composition or commit
    // would otherwise write CJK text into the field.
    void inputMethodEvent(QInputMethodEvent* event) override;
    // Nor pasted: X11 pastes the primary selection on a middle-button release.
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void release_capture();

    QPointer<ShortcutManager> manager_;
    QString saved_text_;
    std::unique_ptr<HotkeyEditHandler> capture_handler_;
    bool capturing_ = false;
};

} // namespace velqa
