#pragma once
// The one-time copy of older stores into a new, empty "settings.ini" at start. A store name
// that begins "HKEY_" names a key of the machine store (platform/base/machine_store.h); any other
// store name is the path of an INI file. The older stores are only read, never changed.
//
// Threads: the GUI thread, in the start-up sequence before the settings manager exists.

#include "settings/data_location.h"

#include <QSettings>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace velqa {

struct LegacySettingsSource {
    QString settings_spec;         // the store of ordinary settings
    QString clipboard_window_spec; // the old store of the clipboard window
    QString marker_spec;           // written once the copy is done
};

// True when the store name begins "HKEY_CURRENT_USER\" (any case) and that key exists.
bool hkcu_key_exists(const QString& spec);
// The store a name stands for when it exists, else null (also for an empty name).
std::unique_ptr<QSettings> open_legacy_store(const QString& spec);
// The program's own older stores: none for a portable location, else the "ToolSettings" key.
std::vector<LegacySettingsSource> owned_registry_keys(const DataLocation& location);
// None under the test sandbox, else owned_registry_keys().
std::vector<LegacySettingsSource> legacy_settings_sources(const DataLocation& location);

// The points between the steps of a migration, for tests that stop one there.
enum class MigrationStep { lock_taken, keys_written, settings_synced, marker_written };
using MigrationStepHook = std::function<void(MigrationStep)>;

void migrate_legacy_settings(const DataLocation& location, const std::vector<LegacySettingsSource>& sources,
                             const MigrationStepHook& after_step = {});

} // namespace velqa
