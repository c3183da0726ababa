#pragma once
// The history window's group bar, selection bar and emoji page, and their connections to the
// window: group switching (also by Left and Right in the list), the marked-items strip, the
// emoji toggle of the search row with the switch between the list and the emoji page, the
// clipboard theme and the interface language. Created by the window once its widgets exist; a
// child of the window. GUI thread.

#include "clipboard/clipboard_theme.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

class QBoxLayout;
class QHBoxLayout;
class QStackedWidget;
class QTimer;
class QToolButton;
class QWidget;

namespace velqa::clipboard {

class ClipboardWindow;
class EmojiPage;
class GroupBar;
class SelectionBar;

inline constexpr int kEmojiIdleReleaseMs = 1'800'000;

class HistoryWindowParts : public QObject {
    Q_OBJECT

  public:
    // row holds content beside the group bar; column is content's own vertical layout.
    HistoryWindowParts(ClipboardWindow* window, QStackedWidget* stack, QBoxLayout* row, QWidget* content,
                       QBoxLayout* column, QHBoxLayout* search_row);

    GroupBar* group_bar() const { return group_bar_; }
    SelectionBar* selection_bar() const { return selection_bar_; }
    EmojiPage* emoji_page() const { return emoji_page_; }
    QToolButton* emoji_toggle() const { return emoji_toggle_; }
    bool emoji_mode() const;

    EmojiPage* ensure_emoji_page();
    void enter_emoji_page();
    void leave_emoji_page();
    // The window's keys while the emoji page shows: the search key moves the focus between the
    // search box and the page, Escape clears the page's cursor or else leaves the page, Return
    // and Enter pick an emoji. True when consumed.
    bool handle_emoji_key(int key, bool search_key);
    // The search text while the emoji page shows; false in history mode.
    bool take_search_text(const QString& text);
    // The emoji page's category strip, shown or hidden and remembered for the next page.
    void set_strip_open(bool open);
    void apply_theme(const Theme& theme);
    void retranslate();
    void on_shown();
    void on_hidden();
    // Saved settings by key name: the bar's position and the window opacity.
    void on_settings_changed(const QSet<QString>& keys);

  private:
    void paste_emoji(const QString& emoji);
    void show_marked_menu();
    QString group_bar_style(const Theme& theme) const;

    ClipboardWindow* window_;
    QStackedWidget* stack_;
    GroupBar* group_bar_ = nullptr;
    SelectionBar* selection_bar_ = nullptr;
    EmojiPage* emoji_page_ = nullptr; // a page of the window's stack
    QToolButton* emoji_toggle_ = nullptr;
    QTimer* emoji_idle_ = nullptr;
};

} // namespace velqa::clipboard
