#pragma once
// The history window's in-app keys, offered by the shortcut manager while the window is shown:
// Enter pastes (Shift+Enter as plain text), Escape unmarks or closes, the search binding moves
// the focus between the search box and the list, and the quick-pick keys paste the n-th row.
// GUI thread only.

#include "input/inapp_binding_text.h"
#include "input/shortcut_handler.h"

#include <QHash>
#include <QPointer>
#include <QString>

namespace velqa::clipboard {

class ClipboardWindow;

class ClipboardShortcutHandler : public ShortcutHandler {
  public:
    explicit ClipboardShortcutHandler(ClipboardWindow* window);

    // The search binding and the pick alphabet from the settings; run on every show.
    void reload_bindings();
    const QString& pick_alphabet() const { return pick_alphabet_; }

    bool owns_widget(QWidget* widget) override;
    bool is_active() override;
    bool handle_key(QInputEvent* event) override;
    QString name() override { return QStringLiteral("ClipboardWindow"); }

  private:
    bool handle_pick_key(int key, Qt::KeyboardModifiers modifiers);
    // Opens the quick edit on the cursor's text item; false when there is none.
    bool quick_edit_cursor_item();

    QPointer<ClipboardWindow> window_;
    QHash<QString, InAppKeyBinding> keys_;
    QString pick_alphabet_;
};

} // namespace velqa::clipboard
