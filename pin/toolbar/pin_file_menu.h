#pragma once
// The file rows at the top of a file pin's context menu: open, copy as files or as paths and
// show in the file manager, for the card under the pointer (with the selection it belongs to)
// or, on empty card space, for all files (which clears the selection).

#include <QPoint>

class QMenu;
class QWidget;

namespace velqa {

class FilePinContent;

// parent: the window of the confirmation before many files open.
void add_file_menu_items(QMenu* menu, FilePinContent& files, QWidget* parent, QPoint global);

} // namespace velqa
