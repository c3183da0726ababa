#pragma once
// Small questions about one history item that the menus and the window's mouse shortcuts share.

#include "clipboard/clipboard_item.h"

namespace velqa::clipboard {

bool is_text_item(const ClipboardItem& item);
bool is_file_item(const ClipboardItem& item);
// A text the store recognised as a file-system path.
bool is_path_text_item(const ClipboardItem& item);
// At least one of its paths names an existing file or folder, or is a network path (not
// examined further).
bool has_available_file(const ClipboardItem& item);
// Images and texts always; file items while one of their files is there.
bool can_pin_item(const ClipboardItem& item);
// Pinned as files: file items, and path texts whose files are there.
bool item_refers_to_files(const ClipboardItem& item);

} // namespace velqa::clipboard
