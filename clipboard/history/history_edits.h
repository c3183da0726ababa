#pragma once
// The edits of the history window's controller: clearing the history, deleting items and groups,
// moving items into and out of groups, reordering items in a group and the groups themselves,
// pinning and editing a text, and the groups the group bar shows; each followed by the context's
// rows catching up row by row or by the view read afresh. A part of ClipboardController over its
// context. GUI thread.

#include "clipboard/clipboard_item.h"

#include <QList>
#include <QObject>

#include <functional>
#include <optional>
#include <utility>

class QWidget;

namespace velqa::clipboard {

class ControllerContext;

class HistoryEdits : public QObject {
    Q_OBJECT

  public:
    explicit HistoryEdits(ControllerContext& context);

    // With a parent the user confirms first; pinned and grouped items stay.
    bool clear_history(QWidget* parent);
    bool delete_item(qint64 id);
    int delete_items(const QList<qint64>& ids);
    bool delete_group(qint64 group_id, QWidget* parent, const std::function<QString(const char*)>& translate = {});
    bool move_items_to_group(const QList<qint64>& ids, std::optional<qint64> group_id);
    bool move_item_to_group(qint64 id, std::optional<qint64> group_id);
    // direction < 0: up (towards the front), otherwise down.
    bool move_item_in_group(qint64 id, std::optional<qint64> group_id, int direction);
    bool move_group(qint64 group_id, int direction);
    // (has previous, has next).
    std::pair<bool, bool> group_position(qint64 group_id) const;
    std::pair<bool, bool> item_position_in_group(qint64 id, std::optional<qint64> group_id) const;
    // The groups the bar shows in length (its width on top, its height at a side) and the rest.
    std::pair<QList<ClipboardGroup>, QList<ClipboardGroup>> split_groups_for_bar(int length, bool top) const;
    QList<ClipboardGroup> groups() const;
    void toggle_pin(qint64 id);
    // The title stays as it was.
    bool update_item(qint64 id, const QString& content);

  signals:
    // A deleted group: the view is read afresh once the caller is done.
    void reload_required();

  private:
    ControllerContext& context_;
};

} // namespace velqa::clipboard
