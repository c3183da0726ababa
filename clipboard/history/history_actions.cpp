// What the history's commands do besides pasting: marks, pins, saves as files, a file's folder
// shown, edits, moves and deletes after the user's yes, the group bar's commands, and what the
// key handling and the list's mouse ask of the window's side.
#include "clipboard/history/history_actions.h"

#include "clipboard/clipboard_manager.h"
#include "clipboard/clipboard_pins.h"
#include "clipboard/history/clipboard_controller.h"
#include "clipboard/history/group_bar.h"
#include "clipboard/history/history_drag.h"
#include "clipboard/history/history_part_hosts.h"
#include "clipboard/history/history_search_row.h"
#include "clipboard/history/history_window_parts.h"
#include "clipboard/history/item_drag_mime_data.h"
#include "clipboard/history/preview_popup.h"
#include "clipboard/history/selection_manager.h"
#include "clipboard/history_image_saver.h"
#include "clipboard/item_display.h"
#include "clipboard/manage/manage_dialog.h"
#include "core/copy_into_folder.h"
#include "core/logger.h"
#include "platform/file_shell.h"
#include "platform/integration.h"
#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"
#include "ui/kit/inputs.h"
#include "ui/kit/standard_dialog.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <memory>

namespace velqa::clipboard {

namespace {

// Carries out commands for the menus, the keys and the mouse. Most overrides are short forwards:
// edits, menus and the shown group go through the controller, marks through the selection, and
// whatever needs the window through view_. Saving, showing a folder and the delete questions have
// their own steps here. Items reach these steps by two ways: controller_->rows() answers only for
// the loaded list, while store_->item() asks the store itself and may come back empty, so each
// lookup tested here ends quietly when nothing is found. Marks are dropped once a command on them
// goes ahead, not when the user declines.
const char* const kActionsContext = "ClipboardWindow";
const QString kActionsTag = QStringLiteral("Clipboard");

} // namespace

// Keeps the view by reference and the parts as plain pointers, with no null check here or at most
// uses. All of them must be set and must outlive this object, which deletes none of them.
HistoryActions::HistoryActions(HistoryWindowView& view, const HistoryActionParts& parts, QObject* parent)
    : QObject(parent), view_(view), store_(parts.store), controller_(parts.controller), selection_(parts.selection),
      drag_(parts.drag), parts_(parts.parts), search_(parts.search)
{
}

std::function<void()> HistoryActions::menu_handler(HistoryMenu menu, const QList<qint64>& ids, const QString& id)
{
    // The table receives this object as its host, so a menu entry and a key for the same command
    // end in the same override.
    return history_menu_handler(*this, menu, ids, id);
}

// The parse is only a check that lets bad content be logged; the paths themselves come from
// item_file_paths. Content that parses but names no path returns nothing without a log line. Of
// several paths only the first is used.
std::optional<QString> HistoryActions::first_native_path(const ClipboardItem& item, const char* failure_text)
{
    if (item.content_type == ContentKind::File) {
        QJsonParseError error;
        QJsonDocument::fromJson(item.content.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError) {
            log_warning(LogMessage(failure_text, {{QStringLiteral("e"), error.errorString()}}), kActionsTag);
            return std::nullopt;
        }
    }
    const QStringList paths = item_file_paths(item);
    if (paths.isEmpty())
        return std::nullopt;
    return QDir::toNativeSeparators(paths.front());
}

std::optional<qint64> HistoryActions::cursor_item_id() const
{
    return selection_->current_item_id();
}

// Only an item the list still holds: a key or a click acts on what the user sees.
std::optional<ItemMenuState> HistoryActions::item_menu_state(qint64 id) const
{
    // This gate is for single items only; marked_menu_state hands its ids on without it.
    if (!controller_->rows().loaded_record(id))
        return std::nullopt;
    return controller_->menus().item_menu_state(id);
}

QList<qint64> HistoryActions::marked_item_ids() const
{
    return selection_->marked_ids(false);
}

std::optional<ItemMenuState> HistoryActions::marked_menu_state(const QList<qint64>& ids) const
{
    return controller_->menus().marked_menu_state(ids);
}

void HistoryActions::start_marking_at(qint64 id)
{
    selection_->mark_item(id);
}

void HistoryActions::pin_to_screen(qint64 id)
{
    create_pin_from_clipboard_item(id, store_, view_.view_widget(), std::nullopt);
}

void HistoryActions::save_image_to_file(qint64 id)
{
    save_item_image_as(view_.view_widget(), *store_, store_->item(id));
}

QString HistoryActions::last_save_folder()
{
    const QString stored = ToolSettingsManager::instance()->value(QStringLiteral("save_dialog_last_dir")).toString();
    // The stored folder is tested on every call, so one that was deleted or unmounted since the
    // last save gives way to the desktop instead of opening the dialog on a dead path.
    if (!stored.isEmpty() && QFileInfo(stored).isDir())
        return stored;
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

// Splits by kind: a file item takes the folder route with a list of one, a text goes on to the
// file dialog, and other kinds return without a word. Images have save_image_to_file instead.
void HistoryActions::save_item_to_file(qint64 id)
{
    const std::optional<ClipboardItem> item = controller_->rows().loaded_item(id);
    if (!item)
        return;
    if (item->content_type == ContentKind::File) {
        save_items_to_folder({*item});
        return;
    }
    if (item->content_type != ContentKind::Text)
        return;
    // Comes after the kind checks, so an item that cannot be saved here leaves the preview as it
    // is.
    PreviewPopup::instance()->hide_preview();
    QWidget* parent = view_.view_widget();
    const QString proposed = QDir(last_save_folder()).filePath(item_export_file_name(*item));
    // The translation context is the literal ClipboardWindow, not this class's name; strings
    // looked up under another context would lose their translations.
    QString chosen = get_save_file_name(parent, velqa::tr("Save as", kActionsContext), proposed,
                                        velqa::tr("Text Files (*.txt)", kActionsContext))
                         .first;
    if (chosen.isEmpty())
        return;
    // A name typed as "notes" becomes "notes.txt", while "notes.md" keeps its own suffix.
    if (QFileInfo(chosen).suffix().isEmpty())
        chosen += QLatin1String(".txt");
    // Remembered before the write, so the next dialog starts in this folder even when this save
    // fails.
    ToolSettingsManager::instance()->set_value(QStringLiteral("save_dialog_last_dir"),
                                               QDir::toNativeSeparators(QFileInfo(chosen).absolutePath()));
    QSaveFile file(chosen);
    const QByteArray bytes = item->content.toUtf8();
    // The order matters: open, write, then commit. QSaveFile writes to a temporary file and
    // replaces the target only on commit, so a failure at an earlier step leaves an existing file
    // as it was. The count is compared in UTF-8 bytes, not characters: "é" is one character but
    // two bytes.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        log_error(LogMessage("保存文本失败: {path}: {e}", {{QStringLiteral("path"), QDir::toNativeSeparators(chosen)},
                                                           {QStringLiteral("e"), file.errorString()}}),
                  kActionsTag);
        StandardDialog::showMessage(parent, velqa::tr("Save Failed", kActionsContext),
                                    velqa::tr("Failed to save the file.", kActionsContext));
    }
}

// Returns before the copy is known to have finished: true means that a folder was chosen and the
// copy was handed over. Missing files are reported later through the callback. An empty list
// returns false before any dialog opens.
bool HistoryActions::save_items_to_folder(const QList<ClipboardItem>& items)
{
    if (items.isEmpty())
        return false;
    PreviewPopup::instance()->hide_preview();
    const QString chosen = get_existing_directory(
        view_.view_widget(), velqa::tr("Choose a Folder to Save To", kActionsContext), last_save_folder());
    if (chosen.isEmpty())
        return false;
    const QString folder = QDir::toNativeSeparators(chosen);
    ToolSettingsManager::instance()->set_value(QStringLiteral("save_dialog_last_dir"), folder);
    // Written in the drag's private folder, but with a saved file's mode: the copies keep it.
    const std::shared_ptr<ItemDragMimeData> data(drag_->make_data(items, kSavedFileMode));
    const QStringList files = data->file_paths();
    log_info(LogMessage("另存 {count} 项到文件夹: {folder}",
                        {{QStringLiteral("count"), files.size()}, {QStringLiteral("folder"), folder}}),
             kActionsTag);
    // The window may be destroyed while the copy runs, so the callback watches it through a
    // QPointer and does not capture this. It also holds data, which keeps the drag object behind
    // the listed paths alive as long as the callback itself.
    const QPointer<QWidget> window(view_.view_widget());
    copy_into_folder(files, folder, [window, data, total = files.size()](bool, const QStringList& missing) {
        if (missing.isEmpty())
            return;
        log_warning(LogMessage("另存时跳过已不存在的文件: {paths}",
                               {{QStringLiteral("paths"), missing.join(QStringLiteral("; "))}}),
                    kActionsTag);
        // With three files, three missing gives the "nothing to save" text, and one missing gives
        // the text that counts the skipped ones.
        const QString text =
            missing.size() >= total
                ? velqa::tr("These files are no longer where they were, so there is nothing to save.", kActionsContext)
                : velqa::tr_n("%n file(s) are no longer where they were and were skipped.", kActionsContext,
                              int(missing.size()));
        // A window closed or hidden in the meantime is no parent for the message, which then opens
        // without one.
        QWidget* parent = window && window->isVisible() ? window.data() : nullptr;
        StandardDialog::showMessage(parent, velqa::tr("Save as", kActionsContext), text);
    });
    return true;
}

void HistoryActions::save_marked()
{
    // Cancelling the folder dialog, or having nothing to carry, returns false and keeps the marks,
    // so the user can try again with the same selection.
    if (save_items_to_folder(drag_->carried(selection_->marked_ids(false))))
        selection_->clear_marks();
}

// Takes the first path through three cases. An existing file is revealed in its folder and an
// existing folder is opened. For a path that is gone, say /a/b/c.txt, the parent /a/b is opened if
// it still exists; otherwise nothing happens.
void HistoryActions::show_file_location(qint64 id)
{
    const std::optional<ClipboardItem> item = store_->item(id);
    if (!item)
        return;
    const std::optional<QString> path = first_native_path(*item, "打开文件位置失败: {e}");
    if (!path)
        return;
    const QFileInfo info(*path);
    if (info.isFile()) {
        // Runs on the next turn of the event loop and is dropped if this object is destroyed
        // first. The path is copied because the local one is gone by then, and the shell is
        // fetched only at that point, where a null one means no action.
        QTimer::singleShot(0, this, [path = *path] {
            if (const std::shared_ptr<platform::FileShell> shell = platform::integration().file_shell())
                shell->reveal({path});
        });
        return;
    }
    const QString folder = info.isDir() ? *path : QDir::toNativeSeparators(info.absolutePath());
    if (!QFileInfo(folder).isDir())
        return;
    QTimer::singleShot(0, this, [folder] { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); });
}

void HistoryActions::toggle_pinned_on_top(qint64 id)
{
    controller_->edits().toggle_pin(id);
}

void HistoryActions::quick_edit_of(qint64 id)
{
    view_.quick_edit_item(id);
}

void HistoryActions::full_edit_of(qint64 id)
{
    // The view may have no dialog to give, and then the command does nothing.
    if (ManageDialog* dialog = view_.manage_dialog())
        dialog->open_at_item(id, controller_->pages().current_group());
}

void HistoryActions::move_in_shown_group(qint64 id, int direction)
{
    // The group is read at the moment of the call, so the item moves within whatever the window
    // shows then.
    controller_->edits().move_item_in_group(id, controller_->pages().current_group(), direction);
}

void HistoryActions::move_item_to(qint64 id, std::optional<qint64> group_id)
{
    controller_->edits().move_item_to_group(id, group_id);
}

void HistoryActions::delete_item_asked(qint64 id)
{
    if (StandardDialog::askYesNo(view_.view_widget(), velqa::tr("Confirm Delete", kActionsContext),
                                 velqa::tr("Are you sure you want to delete this item?", kActionsContext)))
        controller_->edits().delete_item(id);
}

void HistoryActions::show_item_menu_at(qint64 id, const QPoint& position)
{
    view_.show_item_context_menu(id, position);
}

void HistoryActions::pin_marked(const QList<qint64>& ids)
{
    QList<ClipboardItem> items;
    // Ids are looked up one by one in the order given, and those the store no longer has are
    // skipped: of three marked items with one deleted, two are pinned.
    for (const qint64 id : ids) {
        if (const std::optional<ClipboardItem> item = store_->item(id))
            items << *item;
    }
    selection_->clear_marks();
    pin_items(items, view_.view_widget(), std::nullopt);
}

void HistoryActions::move_marked_to(const QList<qint64>& ids, std::optional<qint64> group_id)
{
    selection_->clear_marks();
    controller_->edits().move_items_to_group(ids, group_id);
}

void HistoryActions::delete_marked_asked(const QList<qint64>& ids)
{
    const QString text =
        velqa::tr_n("Are you sure you want to delete the %n selected item(s)?", kActionsContext, int(ids.size()));
    // A no returns before the marks are touched, so the selection survives a declined question.
    if (!StandardDialog::askYesNo(view_.view_widget(), velqa::tr("Confirm Delete", kActionsContext), text))
        return;
    selection_->clear_marks();
    controller_->edits().delete_items(ids);
}

bool HistoryActions::drop_marks()
{
    return selection_->clear_marks();
}

void HistoryActions::edit_group_of(qint64 group_id)
{
    if (ManageDialog* dialog = view_.manage_dialog())
        dialog->open_at_group(group_id);
}

void HistoryActions::move_group_by(qint64 group_id, int direction)
{
    parts_->group_bar()->move_group(group_id, direction);
}

void HistoryActions::delete_group_asked(qint64 group_id)
{
    // The group bar asks the user itself, so a question added here would appear twice.
    parts_->group_bar()->delete_group(group_id);
}

void HistoryActions::toggle_search_focus()
{
    view_.toggle_search_focus();
}

void HistoryActions::close_history_window()
{
    view_.view_widget()->close();
}

bool HistoryActions::marks_held() const
{
    // One mark is enough here, whereas the pastes merge only from two marks up.
    return selection_->mark_count() > 0;
}

std::optional<qint64> HistoryActions::loaded_id_at(int row) const
{
    const QList<ClipboardItem>& items = controller_->rows().items();
    // The row comes from outside and may lie past the list: with five rows loaded, 0 to 4 give an
    // id, while -1 and 5 give none.
    if (row < 0 || row >= items.size())
        return std::nullopt;
    return items[row].id;
}

void HistoryActions::drag_item_out(qint64 id)
{
    view_.start_item_drag(id);
}

QWidget* HistoryActions::key_window()
{
    return view_.view_widget();
}

void HistoryActions::drop_pending_click()
{
    view_.drop_pending_click();
}

bool HistoryActions::quick_edit_holds_keys() const
{
    return view_.quick_edit_open();
}

bool HistoryActions::emoji_page_shown() const
{
    return parts_->emoji_mode();
}

bool HistoryActions::emoji_page_key(int key)
{
    return parts_->handle_emoji_key(key, false);
}

bool HistoryActions::search_box_focused() const
{
    // Asks for the focus of the edit field itself, so focus elsewhere in the search row does not
    // count.
    return search_->edit()->hasFocus();
}

} // namespace velqa::clipboard
