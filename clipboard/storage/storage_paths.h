#pragma once
// The path and size helpers the clipboard data code shares: one spelling of a data path
// (absolute, cleaned, native separators), folder identity by canonical path, removal of a file
// or a whole folder, and byte counts in readable units. Any thread.

#include <QString>

namespace velqa {

// The absolute, cleaned path in native separators.
QString normalize_path(const QString& path);
QString native_join(const QString& folder, const QString& name);
// A folder (not a link) with everything in it, or a file or link; a missing path counts as removed.
bool remove_path(const QString& path);
// "512 B", "1.5 KB", "20.0 MB", "1.25 GB": a point as decimal separator whatever the locale.
QString format_storage_size(qint64 bytes);

// Symbolic links resolved where the path exists (the existing part of it otherwise), so that two
// spellings of one folder compare equal. Compared exactly: letter case names different folders
// on this file system.
QString canonical_path(const QString& path);
bool same_folder(const QString& first, const QString& second);
// Whether path is folder itself or anything below it.
bool is_same_or_inside(const QString& path, const QString& folder);

} // namespace velqa
