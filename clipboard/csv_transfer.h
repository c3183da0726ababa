#pragma once
// Between the store and the CSV files: the export rows of the text saved in groups and the
// import of rows into groups named like the file's. Widget-free; GUI thread, like every store
// call of the manage dialog.

#include "clipboard/csv_file.h"

#include <QList>
#include <QStringList>

namespace velqa::clipboard {

class ClipboardManager;

// Group name, content and title (empty when unset) of every non-empty text item of every group,
// groups in the store's order, each read in pages of page_size items.
QList<QStringList> collect_export_rows(ClipboardManager& manager, int page_size);

// Adds the rows' texts and moves them into their groups, in file order within each group. A group
// named by no group is made as an ordinary group; when several groups share a name the last one
// takes the rows. A row whose group refuses its text (a launch group and a text that is neither a
// link nor a path, a filter group and any text) is skipped before anything is stored. A text the
// history already holds untitled is that item: in a group it stays where it is, and a text given
// twice is moved once. Returns the number of items that ended in their group.
int import_rows(ClipboardManager& manager, const QList<ImportRow>& rows);

} // namespace velqa::clipboard
