#pragma once
// The file rows at the top of a file pin's context menu: open, copy as files or as paths and
// show in the file manager, for the card under the pointer (with the selection it belongs to)
// or, on empty card space, for all files. Nothing for other pins.

#include <QPoint>

class QMenu;

namespace velqa {

class PinWindow;

void add_file_menu_items(QMenu* menu, PinWindow* window, QPoint global);

} // namespace velqa
