#pragma once
// Why an operation that would cut through what runs in the store beside the user (an import from
// CSV, or the removal of an unfinished one) must wait, and the refusal that says so. Every
// operation that would change what such work owns asks here first: the data folder's move, the
// storage switch and the clearing of everything, and the history window's and manage dialog's
// deletes and renames of groups and the export. GUI thread only.

#include <QString>

class QWidget;

namespace velqa {

// Why the store's groups must not be deleted or renamed, the store replaced, moved, switched,
// cleared or exported now; empty when nothing runs.
QString store_busy_reason();
// True while store_busy_reason has one, which a box over parent then tells (none without a
// parent). The box holds only parent's window and returns at once: an import that ends while it
// is up shows its outcome then and there, not once the box is answered.
bool refused_while_store_busy(QWidget* parent);

} // namespace velqa
