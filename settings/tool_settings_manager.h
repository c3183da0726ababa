#pragma once
// The one process-wide settings object. It keeps the main store ("settings.ini") and the store
// of the machine-bound keys, the default of every key of the key table, and one settings record
// per annotation tool built from the embedded defaults file.
//
// Threads: created and used on the GUI thread; QSettings access from any other thread is caught
// by a debug assertion. The key table lookups it forwards to are safe from any thread.

#include "settings/setting_keys.h"
#include "settings/tool_settings.h"

#include <QMap>
#include <QObject>
#include <QSettings>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velqa {

// What the system holds for start-up at sign-in.
struct AutostartState {
    std::optional<QString> startup_entry_program; // present when the start-up entry exists
    std::optional<QString> elevated_task;         // present when the elevated logon task exists
};

// What the system holds for start-up: the start-up entry (read_startup_entry) and, only when
// check_task is true, the elevated logon task that query_elevated_task reports
// (its command; absent when there is none). The task query lives with the elevation code, which
// builds on the settings store, so it comes in as a function.
AutostartState probe_autostart_state(bool check_task,
                                     const std::function<std::optional<QString>()>& query_elevated_task);

// The points between the steps of a settings-file move, for tests that stop one there.
enum class MoveStep { synced, copied, replaced, old_removed };

class ToolSettingsManager : public QObject {
    Q_OBJECT

  public:
    // store must not be null; a null machine_store makes store hold the machine-bound keys too.
    // Throws std::runtime_error when the embedded defaults file is missing. defaults_file: another
    // defaults file in place of the embedded one (tests).
    ToolSettingsManager(QSettings* store, QSettings* machine_store, QObject* parent = nullptr,
                        const QString& defaults_file = {});
    ~ToolSettingsManager() override;

    // The process-wide manager, created on the first call: with store, over that store alone;
    // without, over "settings.ini" of the data location and (outside the test sandbox) the
    // machine store. Later calls ignore the argument.
    static ToolSettingsManager* instance(QSettings* store = nullptr);

    // Key table
    static const std::vector<SettingsKeyInfo>& key_table();
    static const QHash<QString, QString>& key_path_table();
    static const QSet<QString>& machine_store_path_set();
    static QString storage_path(const QString& key);

    // Stores
    QSettings* store() const { return store_; }
    QSettings* machine_store() const { return machine_store_; }
    QSettings* store_for_path(const QString& path) const;
    void sync();
    void switch_store_file(const QString& path);

    // Defaults and reads
    const QVariantMap& defaults() const { return defaults_; }
    // The key's default (invalid for a key without one).
    QVariant key_default(const QString& key) const;
    // The key's stored value converted to the kind of its default, or the default.
    QVariant read_key(const QString& key) const;

    // Tool settings
    const QStringList& tool_order() const { return tool_order_; }
    const QVariantMap& tool_defaults() const { return tool_defaults_; }
    const QMap<QString, ToolSettings>& tool_settings() const { return tool_settings_; }
    void load_tool_settings(ToolSettings& record) const;
    void save_tool_settings(const ToolSettings& record) const;

    QString save_path_override() const { return save_path_override_; }
    void set_save_path_override(const QString& path) { save_path_override_ = path; }

    // Settings location: empty on success, else the failing path with native separators.
    QString move_settings_location(bool to_program_folder);
    QString relocate_settings_file(bool to_program_folder, const QString& program_dir, const QString& roaming_base);
    void set_move_step_hook(std::function<void(MoveStep)> hook) { move_step_hook_ = std::move(hook); }

    // Start-up entry and administrator start, as stored in the machine store.
    bool autostart_enabled() const;
    bool run_as_admin() const;
    // Brings "autostart_enabled" and "run_as_admin" in line with what the system holds.
    void reconcile_autostart(const QString& application_file_path,
                             const std::function<AutostartState(bool check_task)>& probe,
                             const std::function<void(bool enable)>& set_autostart);

  signals:
    void settings_changed(const QString& tool, const QVariantMap& settings);

  private:
    void assert_owner_thread() const;
    void build_key_defaults();
    void build_tools(const QString& defaults_file);
    bool read_bool(const QString& key) const;

    QSettings* store_ = nullptr;
    QSettings* machine_store_ = nullptr;
    std::unique_ptr<QSettings> owned_store_;
    QVariantMap defaults_;
    QVariantMap tool_defaults_;
    QStringList tool_order_;
    QMap<QString, ToolSettings> tool_settings_;
    QString save_path_override_;
    std::function<void(MoveStep)> move_step_hook_;
};

// The machine store for reads before the manager exists (the caller owns it): the machine
// store's "ToolSettings" key, or "settings.ini" of the data location under the test sandbox.
std::unique_ptr<QSettings> open_machine_store();

} // namespace velqa
