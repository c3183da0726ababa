#pragma once
// The history window's group bar, selection bar and emoji page: group switching (also by Left and
// Right in the list), the marked-items strip, and the switch between the list and the emoji page,
// which borrows the search box while it shows; each follows the clipboard theme, the interface
// scale and the language. Made by the window over the controller and its host once the window's
// widgets exist; the window wires the search row and the selection manager to it. GUI thread.

#include "clipboard/theme/clipboard_theme.h"

#include <QObject>
#include <QSet>
#include <QString>

class QBoxLayout;
class QStackedWidget;
class QTimer;
class QWidget;

namespace velqa {
class LineEdit;
}

namespace velqa::clipboard {

class ClipboardController;
class EmojiPage;
class GroupBar;
class HistoryPartsHost;
class SelectionBar;

inline constexpr int kEmojiIdleReleaseMs = 1'800'000;

// Where the parts go in the window.
struct HistoryPartsPlace {
    // The emoji page joins the list in this stack.
    QStackedWidget* stack = nullptr;
    QWidget* list = nullptr;
    // The group bar sits in row beside content, or at the top of content's own column.
    QBoxLayout* row = nullptr;
    QWidget* content = nullptr;
    QBoxLayout* column = nullptr;
    // The selection bar sits right above the search row, whose box the emoji page borrows.
    QWidget* search_row = nullptr;
    LineEdit* search_edit = nullptr;
};

class HistoryWindowParts : public QObject {
    Q_OBJECT

  public:
    HistoryWindowParts(HistoryPartsHost& host, ClipboardController* controller, const Theme& theme,
                       const HistoryPartsPlace& place, QObject* parent);

    GroupBar* group_bar() const { return group_bar_; }
    SelectionBar* selection_bar() const { return selection_bar_; }
    EmojiPage* emoji_page() const { return emoji_page_; }
    bool emoji_mode() const;

    EmojiPage* ensure_emoji_page();
    void enter_emoji_page();
    void leave_emoji_page();
    // The window's keys while the emoji page shows: the search key moves the focus between the
    // search box and the page, Escape clears the page's cursor or else leaves the page, Return
    // and Enter pick an emoji. True when consumed.
    bool handle_emoji_key(int key, bool search_key);
    // The search text while the emoji page shows.
    void set_emoji_search(const QString& text);
    // The emoji page's category strip, shown or hidden and remembered for the next page.
    void set_strip_open(bool open);
    void apply_theme(const Theme& theme);
    void retranslate();
    void on_shown();
    void on_hidden();
    // Saved settings by key name: the bar's position and the window opacity.
    void on_settings_changed(const QSet<QString>& keys);

  private:
    void paste_emoji(QString emoji);
    QString group_bar_style(const Theme& theme) const;

    HistoryPartsHost& host_;
    ClipboardController* controller_;
    Theme theme_;
    QStackedWidget* stack_;
    QWidget* list_;
    LineEdit* search_edit_;
    GroupBar* group_bar_ = nullptr;
    SelectionBar* selection_bar_ = nullptr;
    EmojiPage* emoji_page_ = nullptr; // a page of the stack
    QTimer* emoji_idle_ = nullptr;
};

} // namespace velqa::clipboard
