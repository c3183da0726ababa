#pragma once
// The history window's in-app keys, offered by the shortcut manager while the window is shown:
// the keys of the window's command table (Enter pastes, Shift+Enter as plain text, Escape
// unmarks or closes, the search binding moves the focus between the search box and the list, the
// quick-pick keys paste the n-th row), tried in the table's order. GUI thread only.

#include "input/command.h"
#include "input/shortcut_handler.h"

#include <QPointer>
#include <QString>

class QKeyEvent;
class QWidget;

namespace velqa::clipboard {

class HistoryCommandHost;

// What the key handling asks of the history window besides its commands.
class HistoryKeyHost {
  public:
    // The window whose keys these are; its dialogs and message boxes keep their own.
    virtual QWidget* key_window() = 0;
    // A key press drops the click the mouse holds back.
    virtual void drop_pending_click() = 0;
    // The quick edit popup takes its own keys while it is open.
    virtual bool quick_edit_holds_keys() const = 0;
    virtual bool emoji_page_shown() const = 0;
    // The emoji page's own keys; true when it took the key.
    virtual bool emoji_page_key(int key) = 0;
    // A pick key typed into the search box is text.
    virtual bool search_box_focused() const = 0;

  protected:
    ~HistoryKeyHost() = default;
};

class ClipboardShortcutHandler : public ShortcutHandler {
  public:
    ClipboardShortcutHandler(HistoryKeyHost& host, HistoryCommandHost& commands);

    // The command keys and the pick alphabet from the settings; run on every show.
    void reload_bindings();
    const QString& pick_alphabet() const { return pick_alphabet_; }
    // The key bound to moving the focus between the search box and the list: the shortcut
    // manager leaves keys typed in the search box to it, so the box asks here.
    bool is_search_focus_key(QKeyEvent* event) const;

    bool owns_widget(QWidget* widget) override;
    bool is_active() override;
    bool handle_key(QInputEvent* event) override;
    QString name() override { return QStringLiteral("ClipboardWindow"); }

  private:
    // The list row a pick key stands for; -1 when the key is none.
    int pick_row(int key, Qt::KeyboardModifiers modifiers) const;

    HistoryKeyHost& host_;
    HistoryCommandHost& commands_;
    QPointer<QWidget> window_;
    CommandBindings bindings_;
    QString pick_alphabet_;
};

} // namespace velqa::clipboard
