#pragma once
// Whether reading a path may wait on the network or start a download: shares written with two
// leading backslashes (also behind the long-path prefix "\\?\UNC\"), files on network mounts and
// placeholders of files kept elsewhere. Idle reads (previews) skip everything but local files.

#include <QString>

namespace velqa::clipboard {

enum class PathKind { Local = 0, Network = 1, Offline = 2 };

PathKind classify_path(const QString& path);

} // namespace velqa::clipboard
