#pragma once
// The temporary store of an import: an INI file holding this computer's machine-bound settings
// and credentials the file does not carry, then every imported value, with a settings manager
// over it alone. The settings window reloads its controls from that manager, so settings the file
// does not name show their defaults while folders, start-up choices and secrets stay this
// computer's. GUI thread, like the managers it reads.

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

namespace velqa {
class ToolSettingsManager;
}

namespace velqa::settings_transfer {

struct ImportedStore {
    std::unique_ptr<QSettings> store;
    std::unique_ptr<ToolSettingsManager> manager;

    ImportedStore();
    ImportedStore(const ImportedStore&) = delete;
    ImportedStore& operator=(const ImportedStore&) = delete;
    // The manager goes before the store it reads.
    ~ImportedStore();
};

// Fills record with a store on path (cleared first) and a manager over it; a previous store and
// manager of the record are deleted.
void build_import_store(ImportedStore& record, const ToolSettingsManager* current, const QVariantMap& imported,
                        const QString& path);

// Takes out of imported every credential sealed where this computer cannot open it (another
// computer's or another user's key): loaded, it would read as empty and the save would write that
// over this computer's secret. Returns the paths taken out. Plain credentials stay.
QStringList drop_unsealable_credentials(QVariantMap& imported);

} // namespace velqa::settings_transfer
