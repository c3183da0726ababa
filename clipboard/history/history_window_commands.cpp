/*
 * Forwards requests, most of them carrying an item or group id, to the window or to the
 * controller, selection, group bar or search row reached through it. Nothing is cached here: each
 * answer is read from those objects at the moment of the call. The pastes that go straight to the
 * controller emit the window's item_pasted here, some only on success and some regardless.
 * Deleting items asks the user first, and the bulk move and bulk delete drop the marks before the
 * controller changes anything.
 */
#include "clipboard/history/history_window_commands.h"

#include "clipboard/history/clipboard_controller.h"
#include "clipboard/history/clipboard_window.h"
#include "clipboard/history/group_bar.h"
#include "clipboard/history/history_search_row.h"
#include "clipboard/history/history_window_parts.h"
#include "clipboard/history/selection_manager.h"
#include "clipboard/history_image_saver.h"
#include "ui/i18n.h"
#include "ui/kit/inputs.h"
#include "ui/kit/standard_dialog.h"

namespace velqa::clipboard {

namespace {

// These texts are looked up under the window's translation context, not under this class's name,
// so a new string here has to be listed under that context to be translated.
const char* const kCommandsContext = "ClipboardWindow";

} // namespace

// Empty when the selection has no current id; otherwise it gives what the controller holds loaded
// for that id. The item is returned by value, so the caller's copy does not follow later changes
// to the list.
std::optional<ClipboardItem> HistoryWindowCommands::cursor_item() const
{
    const std::optional<qint64> id = window_.selection()->current_item_id();
    return id ? window_.controller()->loaded_item(*id) : std::nullopt;
}

bool HistoryWindowCommands::shows_history_order() const
{
    return window_.controller()->follows_history_order();
}

// Goes to the window's paste_single_item, while paste_picked() goes to paste_item: the two routes
// are separate and a caller has to pick the right one.
void HistoryWindowCommands::paste_chosen(qint64 id)
{
    window_.paste_single_item(id);
}

void HistoryWindowCommands::paste_picked(qint64 id)
{
    window_.paste_item(id);
}

void HistoryWindowCommands::paste_cursor_or_marked(bool plain_text)
{
    window_.paste_selection(plain_text);
}

// The window reports the item as pasted only when the controller returns true, so a failed paste
// emits nothing.
void HistoryWindowCommands::paste_path_as_files(qint64 id)
{
    if (window_.controller()->paste_item_as_file(id, window_.paste_close_callback(), true))
        emit window_.item_pasted(id);
}

// Reported pasted whatever the outcome, as a special paste always is.
void HistoryWindowCommands::paste_special_text(qint64 id, const QString& option)
{
    window_.controller()->special_paste_text(id, option, window_.paste_close_callback(), true);
    emit window_.item_pasted(id);
}

// As with special text, the controller's result is not looked at and item_pasted follows in every
// case.
void HistoryWindowCommands::paste_special_file(qint64 id, const QString& option)
{
    window_.controller()->special_paste_file(id, option, window_.paste_close_callback(), true);
    emit window_.item_pasted(id);
}

// Unlike the special pastes, this one is reported only if the controller accepted the format.
void HistoryWindowCommands::paste_colour_format(qint64 id, int format)
{
    if (window_.controller()->paste_color_format(id, format, window_.paste_close_callback(), true))
        emit window_.item_pasted(id);
}

void HistoryWindowCommands::start_marking_at(qint64 id)
{
    window_.selection()->mark_item(id);
}

void HistoryWindowCommands::pin_to_screen(qint64 id)
{
    window_.pin_item(id);
}

void HistoryWindowCommands::save_image_to_file(qint64 id)
{
    // The store is dereferenced, so the window must have it set before this command can run. The
    // item is fetched by id now, not taken from an earlier copy.
    save_item_image_as(&window_, *window_.store_, window_.controller()->get_item(id));
}

void HistoryWindowCommands::save_item_to_file(qint64 id)
{
    window_.save_item_as(id);
}

void HistoryWindowCommands::show_file_location(qint64 id)
{
    window_.open_file_location(id);
}

void HistoryWindowCommands::open_link_of(qint64 id)
{
    window_.open_url(id);
}

void HistoryWindowCommands::toggle_pinned_on_top(qint64 id)
{
    window_.controller()->toggle_pin(id);
}

void HistoryWindowCommands::quick_edit_of(qint64 id)
{
    window_.quick_edit_item(id);
}

void HistoryWindowCommands::full_edit_of(qint64 id)
{
    window_.edit_item(id);
}

void HistoryWindowCommands::move_in_shown_group(qint64 id, int direction)
{
    ClipboardController* controller = window_.controller();
    // The group is read at the moment of the move, so the item shifts within the group on display,
    // whichever group was shown when the command was set up.
    controller->move_item_in_group(id, controller->current_group(), direction);
}

void HistoryWindowCommands::move_item_to(qint64 id, std::optional<qint64> group_id)
{
    window_.controller()->move_item_to_group(id, group_id);
}

void HistoryWindowCommands::delete_item_asked(qint64 id)
{
    // Anything but a yes leaves the item as it was.
    if (StandardDialog::askYesNo(&window_, velqa::tr("Confirm Delete", kCommandsContext),
                                 velqa::tr("Are you sure you want to delete this item?", kCommandsContext)))
        window_.controller()->delete_item(id);
}

void HistoryWindowCommands::show_item_menu_at(qint64 id, const QPoint& position)
{
    window_.show_item_context_menu(id, position);
}

void HistoryWindowCommands::paste_marked(const QList<qint64>& ids, bool plain_text, const QString& direction)
{
    window_.paste_marked_items(ids, plain_text, true, direction);
}

void HistoryWindowCommands::pin_marked(const QList<qint64>& ids)
{
    window_.pin_marked_items(ids);
}

void HistoryWindowCommands::move_marked_to(const QList<qint64>& ids, std::optional<qint64> group_id)
{
    // With the marks dropped first, whatever the move sets off in the list already finds none.
    window_.selection()->clear_marks();
    window_.controller()->move_items_to_group(ids, group_id);
}

void HistoryWindowCommands::delete_marked_asked(const QList<qint64>& ids)
{
    // %n takes the count and selects the plural form: three ids put 3 into the question. The
    // list's size is wider than the int that tr_n is given, hence the cast.
    const QString text =
        velqa::tr_n("Are you sure you want to delete the %n selected item(s)?", kCommandsContext, int(ids.size()));
    // A refusal returns before the marks are cleared, so the same selection is still there to act
    // on.
    if (!StandardDialog::askYesNo(&window_, velqa::tr("Confirm Delete", kCommandsContext), text))
        return;
    window_.selection()->clear_marks();
    window_.controller()->delete_items(ids);
}

bool HistoryWindowCommands::drop_marks()
{
    return window_.selection()->clear_marks();
}

void HistoryWindowCommands::edit_group_of(qint64 group_id)
{
    window_.open_manage_group(group_id);
}

// Reached through the window's parts, which must exist by then; the same holds for
// delete_group_asked().
void HistoryWindowCommands::move_group_by(qint64 group_id, int direction)
{
    window_.parts()->group_bar()->move_group(group_id, direction);
}

void HistoryWindowCommands::delete_group_asked(qint64 group_id)
{
    window_.parts()->group_bar()->delete_group(group_id);
}

// The key passed to the emoji page is 0 because handle_emoji_key() decides on the search flag
// first and never looks at the key in that case.
void HistoryWindowCommands::toggle_search_focus()
{
    // The emoji page moves the focus between the search box and its grid on the search key.
    if (emoji_page_shown())
        window_.parts()->handle_emoji_key(0, true);
    else
        window_.search()->toggle_focus(window_.list());
}

void HistoryWindowCommands::close_history_window()
{
    window_.close();
}

bool HistoryWindowCommands::marks_held() const
{
    return window_.selection()->mark_count() > 0;
}

// Turns a list row into an id. With five items loaded, rows 0 to 4 give an id, while -1 and 5 give
// nothing, so a caller may pass the row of an empty spot.
std::optional<qint64> HistoryWindowCommands::loaded_id_at(int row) const
{
    const QList<ClipboardItem>& items = window_.controller()->items();
    if (row < 0 || row >= items.size())
        return std::nullopt;
    return items[row].id;
}

QWidget* HistoryWindowCommands::key_window()
{
    return &window_;
}

void HistoryWindowCommands::drop_pending_click()
{
    window_.mouse()->cancel_pending_click();
}

bool HistoryWindowCommands::quick_edit_holds_keys() const
{
    return window_.quick_edit_open();
}

// The window may have no parts yet, which counts as the page not showing. A true answer also means
// that the page exists, which emoji_page_key() and toggle_search_focus() rely on.
bool HistoryWindowCommands::emoji_page_shown() const
{
    const HistoryWindowParts* parts = window_.parts();
    return parts && parts->emoji_mode();
}

// Call only while emoji_page_shown() is true. A false result means the page did not take the key
// and the caller may handle it.
bool HistoryWindowCommands::emoji_page_key(int key)
{
    return window_.parts()->handle_emoji_key(key, false);
}

bool HistoryWindowCommands::search_box_focused() const
{
    return window_.search()->edit()->hasFocus();
}

std::optional<ClipboardItem> HistoryWindowCommands::clicked_item(qint64 id) const
{
    return window_.controller()->loaded_record(id);
}

void HistoryWindowCommands::drag_item_out(qint64 id)
{
    window_.start_item_drag(id);
}

} // namespace velqa::clipboard
