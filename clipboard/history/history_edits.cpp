// Changing the history and its groups for the window, the group bar and the menus: clearing,
// deleting, moving into and out of groups, reordering, pinning and editing, each followed by the
// loaded list catching up row by row or by a reload.
#include "clipboard/history/history_edits.h"

#include "clipboard/clipboard_manager.h"
#include "clipboard/history/controller_context.h"
#include "clipboard/item_display.h"
#include "clipboard/manage/manage_dialog.h"
#include "clipboard/store_busy.h"
#include "core/logger.h"
#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"
#include "ui/kit/standard_dialog.h"
#include "ui/ui_scale_manager.h"

#include <algorithm>
#include <limits>

namespace velqa::clipboard {

namespace {

const QString kEditsTag = QStringLiteral("Clipboard");
constexpr qint64 kHiddenGroupType = 2;
// The reordering inside a group sees this many of its first items.
constexpr qint64 kGroupWindow = 1000;

const char* const kConfirmDelete = "Confirm Delete";
const char* const kDeleteGroupQuestion = "Are you sure you want to delete this group?";
const char* const kDeleteGroupNote = "Items in the group will be moved back to clipboard history.";

// The neighbours an element gets at target once it is taken out of its place: the one above and
// the one below afterwards.
template <class T, class IdOf>
std::pair<std::optional<qint64>, std::optional<qint64>> neighbours_at(QList<T> list, int from, int target, IdOf id_of)
{
    list.removeAt(from);
    const std::optional<qint64> before = target > 0 ? std::optional(id_of(list[target - 1])) : std::nullopt;
    const std::optional<qint64> after = target < list.size() ? std::optional(id_of(list[target])) : std::nullopt;
    return {before, after};
}

template <class T, class IdOf> int index_of(const QList<T>& list, qint64 id, IdOf id_of)
{
    for (int k = 0; k < list.size(); ++k) {
        if (id_of(list[k]) == id)
            return k;
    }
    return -1;
}

qint64 item_id(const ClipboardItem& item)
{
    return item.id;
}

qint64 group_id_of(const ClipboardGroup& group)
{
    return group.id;
}

} // namespace

HistoryEdits::HistoryEdits(ControllerContext& context) : context_(context) {}

bool HistoryEdits::clear_history(QWidget* parent)
{
    if (parent && !StandardDialog::askYesNo(
                      parent, velqa::tr("Confirm Clear", "ClipboardWindow"),
                      velqa::tr("Are you sure you want to clear the clipboard history?\nPinned items and items in "
                                "groups will be kept.\nThis action cannot be undone.",
                                "ClipboardWindow")))
        return false;
    if (!context_.store->clear_unpinned_ungrouped(false))
        return false;
    context_.frame.reload();
    return true;
}

bool HistoryEdits::delete_item(qint64 id)
{
    if (!context_.store->delete_item(id))
        return false;
    context_.rows.remove_loaded_item(id);
    return true;
}

int HistoryEdits::delete_items(const QList<qint64>& ids)
{
    int deleted = 0;
    for (const qint64 id : ids)
        deleted += delete_item(id) ? 1 : 0;
    return deleted;
}

bool HistoryEdits::delete_group(qint64 group_id, QWidget* parent, const std::function<QString(const char*)>& translate)
{
    // An import would write the rest of its rows into the group again, and the rows the delete
    // gave back to the history would then count against its limit: asked before the question, and
    // after it, since an import may have begun while it was up.
    if (refused_while_store_busy(parent))
        return false;
    if (parent) {
        const auto text = [&](const char* source) { return translate ? translate(source) : QString(source); };
        const QString message = text(kDeleteGroupQuestion) + QLatin1Char('\n') + text(kDeleteGroupNote);
        if (!StandardDialog::askYesNo(parent, text(kConfirmDelete), message))
            return false;
        if (refused_while_store_busy(parent))
            return false;
    }
    if (!context_.store->delete_group(group_id))
        return false;
    if (context_.view.group == group_id)
        context_.view.group.reset();
    if (ManageDialog* dialog = ManageDialog::existing_instance())
        dialog->reload_after_change(group_id);
    emit reload_required();
    return true;
}

bool HistoryEdits::move_items_to_group(const QList<qint64>& ids, std::optional<qint64> group_id)
{
    QList<qint64> sorted = ids;
    std::stable_sort(sorted.begin(), sorted.end(), [this](qint64 a, qint64 b) {
        const auto rank = [this](qint64 id) {
            const int row = context_.rows.loaded_row(id);
            return row < 0 ? std::numeric_limits<int>::max() : row;
        };
        return rank(a) < rank(b);
    });
    if (!context_.store->move_items_to_group(sorted, group_id))
        return false;
    log_info(LogMessage("已移动到分组 {group_id}",
                        {{QStringLiteral("group_id"), group_id ? QVariant(*group_id) : QVariant()}}),
             kEditsTag);
    bool leave = false;
    if (context_.follows_history_order()) {
        const bool stays = !group_id || context_.view.group.has_value();
        leave = !stays && ToolSettingsManager::instance()->clipboard_hide_grouped_in_history();
    } else {
        leave = group_id != context_.view.group;
    }
    if (leave) {
        for (const qint64 id : sorted)
            context_.rows.remove_loaded_item(id);
    }
    return true;
}

bool HistoryEdits::move_item_to_group(qint64 id, std::optional<qint64> group_id)
{
    return move_items_to_group({id}, group_id);
}

bool HistoryEdits::move_item_in_group(qint64 id, std::optional<qint64> group_id, int direction)
{
    if (!group_id)
        return false;
    const QList<ClipboardItem> members = context_.store->group_items(group_id, 0, kGroupWindow);
    const int index = index_of(members, id, item_id);
    if (index < 0)
        return false;
    const int target = direction < 0 ? index - 1 : index + 1;
    if (target < 0 || target >= members.size())
        return false;
    const auto [before, after] = neighbours_at(members, index, target, item_id);
    if (!context_.store->reorder_item(id, before, after))
        return false;
    if (context_.view.group != group_id)
        return true;
    const int row = context_.rows.loaded_row(id);
    const int neighbour = direction < 0 ? row - 1 : row + 1;
    const QList<ClipboardItem>& rows = context_.rows.items();
    if (context_.view.search || row < 0 || neighbour < 0 || neighbour >= rows.size()) {
        context_.frame.reload();
        return true;
    }
    // Pinned rows always come first: a move across that border shows nothing.
    if (rows[row].is_pinned == rows[neighbour].is_pinned)
        context_.rows.swap_rows(row, neighbour);
    return true;
}

bool HistoryEdits::move_group(qint64 group_id, int direction)
{
    const QList<ClipboardGroup> all = context_.store->groups();
    const int index = index_of(all, group_id, group_id_of);
    if (index < 0)
        return false;
    const int target = direction < 0 ? index - 1 : index + 1;
    if (target < 0 || target >= all.size())
        return false;
    const auto [before, after] = neighbours_at(all, index, target, group_id_of);
    return context_.store->reorder_group(group_id, before, after);
}

std::pair<bool, bool> HistoryEdits::group_position(qint64 group_id) const
{
    const QList<ClipboardGroup> all = context_.store->groups();
    const int index = index_of(all, group_id, group_id_of);
    if (index < 0)
        return {false, false};
    return {index > 0, index < all.size() - 1};
}

std::pair<bool, bool> HistoryEdits::item_position_in_group(qint64 id, std::optional<qint64> group_id) const
{
    if (!group_id)
        return {false, false};
    const QList<ClipboardItem> members = context_.store->group_items(group_id, 0, kGroupWindow);
    const int index = index_of(members, id, item_id);
    if (index < 0)
        return {false, false};
    return {index > 0, index < members.size() - 1};
}

std::pair<QList<ClipboardGroup>, QList<ClipboardGroup>> HistoryEdits::split_groups_for_bar(int length, bool top) const
{
    QList<ClipboardGroup> shown;
    for (const ClipboardGroup& group : context_.store->groups()) {
        if (group.group_type != kHiddenGroupType)
            shown.append(group);
    }
    if (length <= 0)
        return {shown, {}};
    const int reserved = top ? ui_px(78) + ui_px(83) : ui_px(88) + ui_px(89);
    const int count = length - reserved > 0 ? (length - reserved) / ui_px(38) : 0;
    if (count >= shown.size())
        return {shown, {}};
    QList<ClipboardGroup> overflow = shown.mid(count);
    shown = shown.first(count);
    // The current group stays in sight: it takes the last shown place.
    if (context_.view.group && !shown.isEmpty() && index_of(shown, *context_.view.group, group_id_of) < 0) {
        const int in_overflow = index_of(overflow, *context_.view.group, group_id_of);
        if (in_overflow >= 0) {
            const ClipboardGroup current = overflow.takeAt(in_overflow);
            overflow.prepend(shown.takeLast());
            shown.append(current);
        }
    }
    return {shown, overflow};
}

QList<ClipboardGroup> HistoryEdits::groups() const
{
    return context_.store->groups();
}

void HistoryEdits::toggle_pin(qint64 id)
{
    context_.store->toggle_pin(id);
    context_.frame.reload();
}

bool HistoryEdits::update_item(qint64 id, const QString& content)
{
    const std::optional<ClipboardItem> item = context_.store->item(id);
    if (!item || !context_.store->update_item(id, content, item->title))
        return false;
    const int row = context_.rows.loaded_row(id);
    if (row < 0)
        return true;
    if (const std::optional<ClipboardItem> fresh = context_.store->item(id))
        context_.rows.replace_row(row, shown_row(*fresh));
    return true;
}

} // namespace velqa::clipboard
