#pragma once
// The order in which a save writes, as one table: each row names the writes it runs, and the
// save runs the rows from first to last. A write is a setting binding, named by its name (its key
// when it is bound by key alone), or a page's part, named by its save name. The table keeps the
// orders the writes rely on: the mouse conflict check refuses names before anything is written,
// the clipboard window's look numbers follow its theme, and the interface theme goes before the
// rest of the look. GUI thread only.

#include "settings_dialog/setting_binding.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace velqa {

class SettingsPage;

struct SaveRow {
    // The writes of the row, in the order they run.
    QStringList names;
    // The row also runs every setting bound by key alone that no row names, as their pages
    // bound them.
    bool bound_by_key = false;
};

// The rows of a save, first to last. The dialog clears the flags a save sets before the first
// row and reports what it applied after the last.
const std::vector<SaveRow>& save_rows();

// One write of a save: a binding or a part, with where its page put it. The binding is a copy: a
// write that runs an event loop (a message) may let a page rebuild its bindings.
struct SaveWriter {
    std::optional<SettingBinding> binding;
    SettingsPage* part = nullptr;
    // The name its row lists it under.
    QString name;
    bool bound_by_key = false;
    int page = 0;
    int sequence = 0;
};

// The writers in save order: by their rows and their places in them; settings bound by key alone
// in the row that takes them, by page and by the order they were bound in; a write that no row
// names after the last row, in the same order.
std::vector<SaveWriter> ordered_save_writers(std::vector<SaveWriter> writers,
                                             const std::vector<SaveRow>& rows = save_rows());

} // namespace velqa
