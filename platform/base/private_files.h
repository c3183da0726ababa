#pragma once
// Files and folders that must not be redirected by a link planted by someone else.

#include <QByteArray>
#include <QString>

namespace velqa::platform {

// Creates a new file (O_CREAT|O_EXCL|O_NOFOLLOW, mode) and writes bytes; false when it exists.
bool create_exclusive_file(const QString& path, const QByteArray& bytes, int mode = 0600, QString* error = nullptr);

// Removes path and, when it is a real folder, everything below it. A link is removed as a link,
// never followed. True when nothing is left at path.
bool remove_tree_no_follow(const QString& path);

// True when path exists and is a symbolic link (lstat).
bool is_symlink(const QString& path);

// Leaves a real folder open to its owner only (0700) and a regular file readable and
// writable by its owner only (0600). A link, or anything else, is left alone and never
// followed. False when path is there but could not be tightened.
bool make_owner_only(const QString& path);

// A file that is to stay its owner's alone however it is written later: an empty 0600 file
// where none is (a writer that replaces a file keeps the access of the one it replaces), then
// tightened to 0600. A link at path is left alone. False when it could not be tightened.
bool keep_file_private(const QString& path);

// Makes destination a new link with the same target as the link source (never followed).
// False when source is no link or destination cannot be made.
bool copy_symlink(const QString& source, const QString& destination);

// Makes target a new hard link to the file at source (a link at source is linked as the link,
// never followed). False, with the reason, when target exists or the two lie on different
// volumes; the caller then copies.
bool make_hard_link(const QString& source, const QString& target, QString* error = nullptr);

} // namespace velqa::platform
