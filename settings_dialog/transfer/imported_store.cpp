#include "settings_dialog/transfer/imported_store.h"

#include "settings/tool_settings_manager.h"

#include <QTemporaryDir>

namespace velqa::settings_transfer {

namespace {

// The paths whose value an import takes from this computer when the file does not give one.
QStringList kept_paths(const QVariantMap& imported)
{
    QStringList paths(ToolSettingsManager::machine_store_path_set().begin(),
                      ToolSettingsManager::machine_store_path_set().end());
    for (const SettingsKeyInfo& row : ToolSettingsManager::key_table()) {
        if (ToolSettingsManager::is_protected_path(row.storage_path) && !imported.contains(row.storage_path))
            paths << row.storage_path;
    }
    return paths;
}

} // namespace

ImportedStore::ImportedStore() = default;

ImportedStore::~ImportedStore()
{
    manager.reset();
    store.reset();
}

void build_import_store(ImportedStore& record, const ToolSettingsManager* current, const QVariantMap& imported,
                        const QString& path)
{
    record.manager.reset();
    record.store = std::make_unique<QSettings>(path, QSettings::IniFormat);
    record.store->clear();
    // Copied as stored: a credential stays sealed and the new manager opens it like the old one.
    for (const QString& kept : kept_paths(imported)) {
        const QSettings* holder = current ? current->store_for_path(kept) : nullptr;
        if (holder && holder->contains(kept))
            record.store->setValue(kept, holder->value(kept));
    }
    for (auto it = imported.begin(); it != imported.end(); ++it)
        record.store->setValue(it.key(), it.value());
    record.manager = std::make_unique<ToolSettingsManager>(record.store.get(), nullptr);
}

QStringList drop_unsealable_credentials(QVariantMap& imported)
{
    QStringList candidates;
    for (auto it = imported.cbegin(); it != imported.cend(); ++it) {
        if (ToolSettingsManager::is_protected_path(it.key()) && !it.value().toString().isEmpty())
            candidates << it.key();
    }
    if (candidates.isEmpty())
        return {};
    // The manager's own reading decides, so the sealed form is known in one place only.
    QTemporaryDir folder;
    QSettings probe_store(folder.filePath(QStringLiteral("probe.ini")), QSettings::IniFormat);
    for (const QString& path : candidates)
        probe_store.setValue(path, imported.value(path));
    const ToolSettingsManager probe(&probe_store, nullptr);
    QStringList dropped;
    for (const QString& path : candidates) {
        if (probe.read_path(path, {}).toString().isEmpty()) {
            imported.remove(path);
            dropped << path;
        }
    }
    return dropped;
}

} // namespace velqa::settings_transfer
