#pragma once
// What the parts of the history window's controller share. ClipboardController owns one and hands
// it by reference to every part it makes, so that no part sees the controller: the store facade,
// the rows the list holds and the view they are the rows of (the group shown, the search text, the
// kind and the date range), each answered here once. The pages part writes the view (deleting
// the shown group drops it); every part may change the rows. What a part asks the controller
// itself goes through ControllerFrame. GUI thread.

#include "clipboard/clipboard_item.h"
#include "clipboard/history/date_range.h"
#include "clipboard/history/loaded_rows.h"

#include <QString>

#include <optional>

namespace velqa::clipboard {

class ClipboardManager;

// What the list shows: no group is the whole history.
struct HistoryView {
    std::optional<qint64> group;
    std::optional<QString> search;
    std::optional<QString> kind;
    std::optional<DateRange> dates;
};

// What a part asks the controller itself to do.
class ControllerFrame {
  public:
    // The view read afresh from its first page (after a change the rows cannot follow one by one).
    virtual void reload() = 0;

  protected:
    ~ControllerFrame() = default;
};

class ControllerContext {
  public:
    ControllerContext(ClipboardManager* store, ControllerFrame& frame);
    ControllerContext(const ControllerContext&) = delete;
    ControllerContext& operator=(const ControllerContext&) = delete;

    ClipboardManager* const store;
    ControllerFrame& frame;
    LoadedRows rows;
    HistoryView view;

    // The rule of the shown group when it is a filter group.
    std::optional<FilterRule> current_filter_rule() const;
    // The view shows history items in history order: no group, or a filter group.
    bool follows_history_order() const;
};

} // namespace velqa::clipboard
