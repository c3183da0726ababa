#pragma once
// A written file on the clipboard as one payload: its local-file URL and its bytes under a type.

#include <QString>

namespace velqa {

// False (logged) when the file cannot be read.
bool copy_file_to_clipboard(const QString& path, const QString& mime_type);

} // namespace velqa
