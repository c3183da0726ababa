#pragma once
// Between the store and the CSV files: the export rows of the text saved in groups and the
// import of rows into groups named like the file's. Widget-free; the export on the GUI thread,
// like every store call of the manage dialog, the import on any thread.

#include "clipboard/csv/csv_file.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

struct VqClipboard;

namespace velqa::clipboard {

class ClipboardManager;

// How an import ended: the items that ended in their group, or a stop, or the store's failure;
// after a stop or a failure the history is as it was.
struct ImportOutcome {
    int count = 0;
    bool cancelled = false;
    QString error;
    bool succeeded() const { return !cancelled && error.isEmpty(); }
};
// Asked every few hundred rows, on the importing thread, with the rows done; true stops.
using ImportStop = std::function<bool(quint64 done)>;

// Group name, content and title (empty when unset) of every non-empty text item of every group,
// groups in the store's order, each read in pages of page_size items.
QList<QStringList> collect_export_rows(ClipboardManager& manager, int page_size);

// Adds the rows' texts and moves them into their groups, in file order within each group. A group
// named by no group is made as an ordinary group; when several groups share a name the last one
// takes the rows. A row whose group refuses its text (a launch group and a text that is neither a
// link nor a path, a filter group and any text) is skipped before anything is stored. A text the
// history already holds untitled is that item: in a group it stays where it is, and a text given
// twice is moved once. All of it is one transaction of the store: every row, or none. Runs on any
// thread (the store's lock is held throughout); at_top as "clipboard/group_add_position" says.
ImportOutcome import_rows(const std::shared_ptr<VqClipboard>& store, const QList<ImportRow>& rows, bool at_top,
                          const ImportStop& stop);
// The same on the manager's store, at the end the settings name; the number of items that ended
// in their group, 0 when the import failed.
int import_rows(ClipboardManager& manager, const QList<ImportRow>& rows);

} // namespace velqa::clipboard
