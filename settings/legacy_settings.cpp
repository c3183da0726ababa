#include "settings/legacy_settings.h"

#include "core/environment.h"
#include "core/global_constants.h"
#include "platform/base/machine_store.h"
#include "settings/setting_keys.h"
#include "settings/startup_notices.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

namespace velqa {

namespace {

constexpr int kLockWaitMs = 10000;
const QString kMigratingSuffix = QStringLiteral(".migrating");
const QString kMarkerValue = QStringLiteral("settings_file");

bool is_registry_spec(const QString& spec)
{
    return spec.startsWith(QLatin1String("HKEY_"), Qt::CaseInsensitive);
}

bool is_hkcu_spec(const QString& spec)
{
    return spec.startsWith(HKCU_PREFIX, Qt::CaseInsensitive);
}

QString hkcu_key_path(const QString& spec)
{
    return spec.mid(HKCU_PREFIX.size());
}

bool marker_exists(const QString& spec)
{
    if (is_registry_spec(spec))
        return hkcu_key_exists(spec);
    return !spec.isEmpty() && QFileInfo(spec).isFile();
}

// Registry markers are created; a marker outside the registry is an INI file.
std::unique_ptr<QSettings> open_marker_for_write(const QString& spec)
{
    if (!is_registry_spec(spec))
        return std::make_unique<QSettings>(spec, QSettings::IniFormat);
    if (!is_hkcu_spec(spec))
        return nullptr;
    return platform::MachineStore().open_key(hkcu_key_path(spec));
}

bool holds_any_key(QSettings& store)
{
    return !store.allKeys().isEmpty();
}

void notify(MigrationStep step, const MigrationStepHook& after_step)
{
    if (after_step)
        after_step(step);
}

// Copies one source into ini. Returns true when the migration is over (copied or failed).
bool copy_source(const LegacySettingsSource& source, const QString& settings_file, QSettings& ini,
                 const MigrationStepHook& after_step)
{
    const QString native_source = QDir::toNativeSeparators(source.settings_spec);
    if (same_file_path(source.settings_spec, settings_file))
        return false;
    if (marker_exists(source.marker_spec)) {
        queue_startup_notice(20, {"旧设置已迁移过，不再复制: {source}", {{"source", native_source}}});
        return false;
    }
    const std::unique_ptr<QSettings> legacy = open_legacy_store(source.settings_spec);
    if (!legacy)
        return false;
    QStringList keys = legacy->allKeys();
    keys.removeIf([](const QString& key) { return machine_bound_paths().contains(key); });
    if (keys.isEmpty())
        return false;

    for (const QString& key : keys)
        ini.setValue(key, legacy->value(key));
    if (const std::unique_ptr<QSettings> clipboard_window = open_legacy_store(source.clipboard_window_spec)) {
        for (const QString& key : clipboard_window->allKeys())
            ini.setValue(CLIPBOARD_WINDOW_GROUP + QLatin1Char('/') + key, clipboard_window->value(key));
    }
    notify(MigrationStep::keys_written, after_step);

    ini.sync();
    const QString native_target = QDir::toNativeSeparators(settings_file);
    if (ini.status() != QSettings::NoError) {
        queue_startup_notice(30, {"无法写入设置文件: {path}", {{"path", native_target}}});
        return true;
    }
    notify(MigrationStep::settings_synced, after_step);

    if (!source.marker_spec.isEmpty()) {
        if (const std::unique_ptr<QSettings> marker = open_marker_for_write(source.marker_spec)) {
            marker->setValue(kMarkerValue, native_target);
            marker->sync();
        }
        notify(MigrationStep::marker_written, after_step);
    }
    queue_startup_notice(20,
                         {"已复制设置: {source} → {target}", {{"source", native_source}, {"target", native_target}}});
    return true;
}

} // namespace

bool hkcu_key_exists(const QString& spec)
{
    return is_hkcu_spec(spec) && platform::MachineStore().key_exists(hkcu_key_path(spec));
}

std::unique_ptr<QSettings> open_legacy_store(const QString& spec)
{
    if (spec.isEmpty())
        return nullptr;
    if (is_registry_spec(spec)) {
        if (!hkcu_key_exists(spec))
            return nullptr;
        return platform::MachineStore().open_key(hkcu_key_path(spec));
    }
    if (!QFileInfo(spec).isFile())
        return nullptr;
    return std::make_unique<QSettings>(spec, QSettings::IniFormat);
}

std::vector<LegacySettingsSource> owned_registry_keys(const DataLocation& location)
{
    if (location.in_program_folder)
        return {};
    return {{MACHINE_STORE_KEY, HKCU_PREFIX + QStringLiteral("Software\\Velqa\\ClipboardWindow"),
             HKCU_PREFIX + QStringLiteral("Software\\Velqa\\Migrated")}};
}

std::vector<LegacySettingsSource> legacy_settings_sources(const DataLocation& location)
{
    // The keys are read from the platform's machine store, the sandbox's under a test sandbox.
    return owned_registry_keys(location);
}

void migrate_legacy_settings(const DataLocation& location, const std::vector<LegacySettingsSource>& sources,
                             const MigrationStepHook& after_step)
{
    const QString settings_file = settings_file_path(location);
    QSettings ini(settings_file, QSettings::IniFormat);
    if (holds_any_key(ini))
        return;

    QDir().mkpath(location.dir);
    // A second process starting at the same moment waits here, then finds the file filled.
    QLockFile lock(settings_file + kMigratingSuffix);
    lock.tryLock(kLockWaitMs);
    notify(MigrationStep::lock_taken, after_step);
    ini.sync();
    if (holds_any_key(ini))
        return;

    for (const LegacySettingsSource& source : sources) {
        if (copy_source(source, settings_file, ini, after_step))
            return;
    }
}

} // namespace velqa
