#pragma once
// Where the private copy of an animation goes when it leaves its pin as a file: a copy that
// replaces a target only once it is complete, and the clipboard's own link to the file in the
// runtime folder, so the clipboard never points into the pin's private folder.
// GUI thread (the clipboard folder is shared by every pin of the process).

#include <QString>

namespace velqa {

// Copies source to target through the save path's write (a temporary file in the target's folder
// that takes the name only when complete): a failed copy leaves an earlier target as it was and
// releases a reserved target.
bool copy_file_replacing(const QString& source, const QString& target);

// A copy of source at target (a new file).
bool link_or_copy_file(const QString& source, const QString& target);

// "velqa_clipboard" in the runtime folder; empty when the runtime folder is unsafe.
QString clipboard_link_dir();

// A path of the file for the clipboard: the clipboard folder is emptied (never through a link),
// and the file put in a new folder in it under its own name; the path itself when that fails.
QString make_clipboard_file_link(const QString& path);

} // namespace velqa
