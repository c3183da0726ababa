#pragma once
// What the history window's commands do, answered beside its controller: the pastes with the
// window's rules (marked items paste together, a file group opens its items, the window closes
// after a paste when the user asked for it), saving items as files, pins, opening a file's folder
// or a link, moves and deletes after the user's yes, and what the key handling and the list's
// mouse ask besides. Made by the window over the parts it acts on and the window's narrow
// HistoryWindowView; it never sees the window itself, and the window's own work for a command
// (its menus, focus, popup, dialog and drag) goes through that view. GUI thread.

#include "clipboard/history/clipboard_shortcut_handler.h"
#include "clipboard/history/history_commands.h"

#include <QObject>

#include <functional>

class QUrl;

namespace velqa::clipboard {

class ClipboardController;
class ClipboardManager;
class HistoryDrag;
class HistorySearchRow;
class HistoryWindowParts;
class HistoryWindowView;
class SelectionManager;

// What the actions act on: parts of the window, none of them the window.
struct HistoryActionParts {
    ClipboardManager* store = nullptr;
    ClipboardController* controller = nullptr;
    SelectionManager* selection = nullptr;
    // The data a save into a folder copies.
    HistoryDrag* drag = nullptr;
    // The group bar's moves and deletes, and the emoji page's keys.
    HistoryWindowParts* parts = nullptr;
    // The search box, which keeps a pick key as text while it has the focus.
    HistorySearchRow* search = nullptr;
};

class HistoryActions final : public QObject, public HistoryCommandHost, public HistoryKeyHost {
    Q_OBJECT

  public:
    HistoryActions(HistoryWindowView& view, const HistoryActionParts& parts, QObject* parent = nullptr);

    // As a click, Enter or a pick key pastes. Each closes the window after a successful paste
    // when "clipboard/close_after_paste" is on; force marks a choice made from a menu.
    bool paste_item(qint64 id, bool force = false);
    // The marked items merged, else the cursor's item.
    bool paste_selection(bool plain_text = false, bool force = false);
    // A quick edit's text, pasted with the keystroke as it stands, whatever the item holds.
    void paste_edited_text(const QString& text);

    // A file group (type 1) opens its file-like items (files, links, paths) instead of pasting.
    bool in_file_group() const;
    bool is_file_like_item(qint64 id) const;

    // Files and several items into a chosen folder; true when the user chose one and the copy
    // started.
    bool save_items_to_folder(const QList<ClipboardItem>& items);
    // The marked items into a chosen folder; the marks go once the copy started.
    void save_marked();
    // "app/save_dialog_last_dir" when it still is a folder, else the desktop.
    static QString last_save_folder();

    // What a menu's entry runs for the item (one id) or the marked items, ids built at run time
    // (group moves, special pastes and transforms, colour formats) as well; empty for an id that
    // no command takes.
    std::function<void()> menu_handler(HistoryMenu menu, const QList<qint64>& ids, const QString& id);

    // The command table's host.
    std::optional<qint64> cursor_item_id() const override;
    std::optional<ItemMenuState> item_menu_state(qint64 id) const override;
    QList<qint64> marked_item_ids() const override;
    std::optional<ItemMenuState> marked_menu_state(const QList<qint64>& ids) const override;
    void paste_chosen(qint64 id) override;
    void paste_picked(qint64 id) override;
    void paste_cursor_or_marked(bool plain_text) override;
    void paste_path_as_files(qint64 id) override;
    void paste_special_text(qint64 id, const QString& option) override;
    void paste_special_file(qint64 id, const QString& option) override;
    void paste_colour_format(qint64 id, int format) override;
    void start_marking_at(qint64 id) override;
    void pin_to_screen(qint64 id) override;
    void save_image_to_file(qint64 id) override;
    // A text as a .txt file, a file item's files into a chosen folder.
    void save_item_to_file(qint64 id) override;
    // The item's first path shown in the file manager: a folder opened, a file selected, else
    // the folder that would hold it. The window stays open.
    void show_file_location(qint64 id) override;
    void open_link_of(qint64 id) override;
    void toggle_pinned_on_top(qint64 id) override;
    void quick_edit_of(qint64 id) override;
    // The manage dialog on the item, in the group shown now.
    void full_edit_of(qint64 id) override;
    void move_in_shown_group(qint64 id, int direction) override;
    void move_item_to(qint64 id, std::optional<qint64> group_id) override;
    void delete_item_asked(qint64 id) override;
    void show_item_menu_at(qint64 id, const QPoint& position) override;
    void paste_marked(const QList<qint64>& ids, bool plain_text, const QString& direction) override;
    // The marked items pin together, in list order, and leave multi-select.
    void pin_marked(const QList<qint64>& ids) override;
    void move_marked_to(const QList<qint64>& ids, std::optional<qint64> group_id) override;
    void delete_marked_asked(const QList<qint64>& ids) override;
    bool drop_marks() override;
    void edit_group_of(qint64 group_id) override;
    void move_group_by(qint64 group_id, int direction) override;
    void delete_group_asked(qint64 group_id) override;
    void toggle_search_focus() override;
    void close_history_window() override;
    bool marks_held() const override;
    std::optional<qint64> loaded_id_at(int row) const override;
    void drag_item_out(qint64 id) override;

    // The key handling's host.
    QWidget* key_window() override;
    void drop_pending_click() override;
    bool quick_edit_holds_keys() const override;
    bool emoji_page_shown() const override;
    bool emoji_page_key(int key) override;
    bool search_box_focused() const override;

  signals:
    void item_pasted(qint64 id);

  private:
    // direction: "vertical" or "horizontal", for stitched images.
    bool paste_marked_items(const QList<qint64>& ids, bool plain_text, bool force,
                            const QString& direction = QStringLiteral("vertical"));
    // Text as plain text, files as their paths, anything else as copied.
    bool paste_item_plain(qint64 id);
    // The window closes after a paste when the user asks for it by then.
    void close_after_paste();
    // The same, as the user asks now: empty when the window stays.
    std::function<void()> paste_close_callback();
    // A file group's item opened: a link in the browser ("www." ones over https), else the
    // item's first file with its default application; nothing when it is gone.
    void open_item(qint64 id);
    void open_file(qint64 id);
    // On the next turn of the event loop, and the window hides shortly after so that the opened
    // program comes to the front.
    void open_soon(const QUrl& url);
    // The item's first path in native form; none when a file item's content is no JSON (logged
    // with failure_text) or the item names no path.
    static std::optional<QString> first_native_path(const ClipboardItem& item, const char* failure_text);

    HistoryWindowView& view_;
    ClipboardManager* store_;
    ClipboardController* controller_;
    SelectionManager* selection_;
    HistoryDrag* drag_;
    HistoryWindowParts* parts_;
    HistorySearchRow* search_;
};

} // namespace velqa::clipboard
