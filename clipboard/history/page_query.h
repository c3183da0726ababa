#pragma once
// One page of the history window's list as a plain value: what the controller asks the store for,
// worked out on the GUI thread (it reads the settings and the groups) and read on any thread.

#include "clipboard/clipboard_item.h"

#include <QList>
#include <QString>

#include <optional>

namespace velqa::clipboard {

class ClipboardManager;
class ReadCancel;

struct PageQuery {
    qint64 offset = 0;
    qint64 limit = 0;
    std::optional<QString> search;
    FilterRule rule;
    std::optional<qint64> from;
    std::optional<qint64> to;
    std::optional<qint64> group; // an ordinary group's own rows; none: the history
    bool hide_grouped = false;

    bool operator==(const PageQuery& other) const;
};

// The page's rows (texts cut to what a row shows); the store facade may be called from any thread.
// Empty once cancel (which may be null) is set.
QList<ClipboardItem> read_page(ClipboardManager& manager, const PageQuery& query, const ReadCancel* cancel = nullptr);

} // namespace velqa::clipboard
