#pragma once
// A download that the helper finished in an earlier run but did not install: a transaction
// folder of the updater cache holding "app.exe" and "prepared.json", which names the release,
// the version that made the download and the program file it replaces.

#include "update/release_info.h"

#include <QString>

#include <optional>

namespace velqa {

struct PreparedUpdate {
    QString id;        // the folder's name, a transaction id
    QString directory; // its absolute path
    ReleaseInfo release;
};

// The marker created in a prepared folder just before its installation at start begins: found
// at a later start, it says that installation did not complete.
inline constexpr char AUTO_INSTALL_MARKER[] = "auto_install";

// The newest prepared update in root for this program file and version; the first listed of
// equal versions. Folders that are links, misnamed, incomplete or meant for another program or
// version are passed over. Paths compare exactly.
std::optional<PreparedUpdate> find_prepared_update(const QString& root, const QString& executable,
                                                   const QString& current_version);

} // namespace velqa
