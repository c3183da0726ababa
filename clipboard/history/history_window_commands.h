/*
 * Declares one class that implements three host interfaces over a single window reference, so the
 * command table, the keys and the mouse all act on the same window state. Items are named by id
 * and looked up on each call, and queries that may find nothing return an empty optional, so no
 * caller keeps a pointer into the loaded list.
 */
#pragma once
// The history window's side of its commands, its keys and its mouse: the hosts the command
// table, the key handler and the mouse controller are given, answered from the window's parts.
// Made and owned by the window, which it serves alone. GUI thread.

#include "clipboard/history/clipboard_mouse_controller.h"
#include "clipboard/history/clipboard_shortcut_handler.h"
#include "clipboard/history/history_commands.h"

namespace velqa::clipboard {

// A forward declaration is enough here, as the header only stores a reference; the source file
// includes the full class.
class ClipboardWindow;

// One object serves as all three hosts, so it can be handed out as any of the base interfaces, and
// a pure virtual added to one of them has to be overridden here.
class HistoryWindowCommands final : public HistoryCommandHost, public HistoryKeyHost, public HistoryMouseHost {
  public:
    // Only binds the reference and calls nothing on the window, so it can run while the window is
    // still being constructed.
    explicit HistoryWindowCommands(ClipboardWindow& window) : window_(window) {}

    std::optional<ClipboardItem> cursor_item() const override;
    bool shows_history_order() const override;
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
    void save_item_to_file(qint64 id) override;
    void show_file_location(qint64 id) override;
    void open_link_of(qint64 id) override;
    void toggle_pinned_on_top(qint64 id) override;
    void quick_edit_of(qint64 id) override;
    void full_edit_of(qint64 id) override;
    void move_in_shown_group(qint64 id, int direction) override;
    void move_item_to(qint64 id, std::optional<qint64> group_id) override;
    // The methods ending in _asked may end without deleting anything.
    void delete_item_asked(qint64 id) override;
    void show_item_menu_at(qint64 id, const QPoint& position) override;
    void paste_marked(const QList<qint64>& ids, bool plain_text, const QString& direction) override;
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
    // A row outside the loaded items gives an empty result.
    std::optional<qint64> loaded_id_at(int row) const override;

    QWidget* key_window() override;
    void drop_pending_click() override;
    bool quick_edit_holds_keys() const override;
    bool emoji_page_shown() const override;
    // Valid only while emoji_page_shown() is true.
    bool emoji_page_key(int key) override;
    bool search_box_focused() const override;

    std::optional<ClipboardItem> clicked_item(qint64 id) const override;
    void drag_item_out(qint64 id) override;

  private:
    // Not owned, and it cannot be rebound: the window has to outlive this object. The const
    // queries can still call non-const methods through it, since constness here does not extend to
    // the window.
    ClipboardWindow& window_;
};

} // namespace velqa::clipboard
