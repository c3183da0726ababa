#pragma once
// For the galleries of the history's windows: every stored row gets a fixed time of a past day,
// one minute apart in the order the rows were added. Rows show when they were copied, so pictures
// taken on different days and hours agree only with the times fixed.
#include "clipboard/clipboard_manager.h"
#include "sqlite_connection.h"

#include <QString>

#include <cstdio>
#include <exception>

namespace velqa::test {

// Closes the store over the database at path, writes the times and opens it again; false when
// it could not be opened again.
inline bool fix_item_times(clipboard::ClipboardManager& manager, const QString& path)
{
    manager.release_database();
    try {
        clipboard_store::Connection db(path.toStdString());
        db.execute("UPDATE clipboard SET created_at = 1735812000 + id * 60, updated_at = 1735812000 + id * 60", "");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "the rows' times could not be fixed: %s\n", error.what());
    }
    return manager.reopen(path);
}

} // namespace velqa::test
