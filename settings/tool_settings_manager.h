#pragma once
// The one process-wide settings object. It keeps the main store ("settings.ini") and the store
// of the machine-bound keys, the default of every key of the key table, and one settings record
// per annotation tool built from the embedded defaults file.
//
// Threads: created and used on the GUI thread; QSettings access from any other thread is caught
// by a debug assertion. The key table lookups it forwards to are safe from any thread.

#include "settings/setting_accessors.h"
#include "settings/setting_keys.h"
#include "settings/tool_settings.h"
#include "settings/value_coercion.h"

#include <QMap>
#include <QObject>
#include <QPoint>
#include <QSettings>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velqa {

namespace platform {
class DataProtection;
}

// One parsed quick-capture gesture: sorted distinct modifiers, the dragging button, the action.
struct QuickCaptureBinding {
    QStringList modifiers;
    QString button;
    QString action;
    bool operator==(const QuickCaptureBinding&) const = default;
};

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
    // Writes both stores' changes to their files. False when a file could not be written (a
    // read-only folder, a full disk): logged and told once per file and cause
    // (settings_file_health.h); the changes stay in memory and go with the next sync that can
    // write.
    bool sync();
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

    // Generic access by key name and by storage path. Every read and write of a credential
    // path passes here (read_path / store_value), where it is unprotected or protected.
    QVariant value(const QString& key, QVariant default_value = {}) const;
    QVariant read_typed(const QString& path, const QVariant& default_value) const;
    void set_value(const QString& key, const QVariant& value);
    // Writes the value under the path in the store that owns it; a credential path is stored
    // protected, and not at all when it cannot be protected. False only for that refusal.
    bool store_value(const QString& path, const QVariant& value);
    // The value under the path (or the fallback), a credential in plain text.
    QVariant read_path(const QString& path, const QVariant& fallback) const;
    static bool is_protected_path(const QString& path);
    // Re-stores every credential still held in plain text in protected form and syncs.
    void protect_stored_credentials();
    // The key file that refused to protect a credential during this run (native separators);
    // empty while every credential could be protected. The refusal is logged once.
    const QString& unusable_key_file() const { return unusable_key_file_; }
    // The protection used for credentials (tests put a double in); default: the per-user one.
    void set_data_protection(std::shared_ptr<platform::DataProtection> protection);
    // The interface language code of the system ("zh", "zh_TW", "ja", "ko", "en"); it lives
    // with the interface-language code, which builds on this store, so it comes in as a function.
    void set_system_language_source(std::function<QString()> source) { system_language_ = std::move(source); }

    // Typed accessors: a getter per key, and the setters and readers its row names
    // (setting_keys.def, in the shapes of setting_accessors.h).
#define VELQA_KEY VELQA_DECLARE_ACCESSORS
#include "settings/setting_keys.def"

    // Reading and writing any key by its name (the settings pages that hold names as data).
    std::optional<QVariant> value_by_key(const QString& key) const;
    bool set_value_by_key(const QString& key, const QVariant& value);

    // Save folder and recognition window
    void write_screenshot_save_path(const QVariant& value);
    std::optional<QPoint> ocr_result_last_center() const;

    // Global hotkey functions: four binding slots each; throw std::invalid_argument.
    QStringList global_hotkeys(const QString& function) const;
    void set_global_hotkeys(const QString& function, const QStringList& bindings);
    void apply_win_v_slot_default(QStringList& bindings) const;

    // The interface language as stored at "app/language", straight from the store; the fallback
    // when nothing is stored (callers pass the running language, so an absent value is no change).
    QString stored_language(const QString& fallback) const;

    // In-app shortcuts by id ("inapp_pin"), stored at "inapp/" + id.
    QString inapp_shortcut(const QString& id) const;
    void set_inapp_shortcut(const QString& id, const QString& binding);

    // Mouse bindings with each window's own defaults; unknown ids throw std::out_of_range.
    static QString mouse_capture_binding(const ToolSettingsManager* settings, const QString& id);
    static QString mouse_clipboard_binding(const ToolSettingsManager* settings, const QString& id);
    static QString mouse_long_binding(const ToolSettingsManager* settings, const QString& id);
    static QString mouse_pin_binding(const ToolSettingsManager* settings, const QString& id);
    static QString quick_capture_binding(const ToolSettingsManager* settings, const QString& id);
    static std::vector<QuickCaptureBinding> quick_capture_bindings(const ToolSettingsManager* settings);

    // Translation providers, quotas, behaviour and monthly usage.
    QVariantMap translation_provider_fields(const QString& provider) const;
    QVariantMap translation_provider_config(const QString& provider) const;
    bool translation_quota_enabled(const QString& provider) const;
    qint64 translation_quota_limit(const QString& provider) const;
    QVariantMap translation_options() const;
    // The target "Auto (System)" stands for: the system language's, English where none fits.
    QString system_translation_target_lang() const;
    qint64 translation_usage(const QString& provider) const;
    void add_translation_usage(const QString& provider, qint64 amount);

    // Start-up decisions
    void upgrade_hotkey_defaults();
    void mark_has_run_before();
    bool should_open_settings_at_start() const;

    // Per-tool settings
    QVariant tool_value(const QString& tool, const QString& key, const QVariant& fallback = {}) const;
    ToolSettings* find_tool_settings(const QString& tool);
    void update_tool_settings(const QString& tool, const QVariantMap& values, bool save = true);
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
    // A typed accessor's key and path, resolved once over the key table.
    struct KeyRef {
        QString key;
        QString path;
        bool is_protected = false;
    };
    // The reference of a key, made for every row on the first call and kept for the process.
    static const KeyRef& key_ref(SettingKeyId id);
    // The reads and the write of the generated accessors, out of line so that each generated
    // accessor compiles to one call.
    QString text_at(SettingKeyId id) const;
    bool switch_at(SettingKeyId id) const;
    int integer_at(SettingKeyId id) const;
    double real_at(SettingKeyId id) const;
    QStringList text_list_at(SettingKeyId id) const;
    QVariant default_at(SettingKeyId id) const;
    void store_trimmed(SettingKeyId id, const QString& value);
    // What the generated getter of the key returns, as a value (the reading by name).
    QVariant generated_value(SettingKeyId id) const;
    QVariant raw(const KeyRef& ref) const;
    // A stored value of the key as its row reads it: for a ranged row (setting_keys.def) the
    // number (qint64 or double) by the row's range and rule, the fallback where the rule gives
    // the default, a replaced value logged once per stored value; for any other row the stored
    // value unchanged.
    QVariant checked_number(SettingKeyId id, const QVariant& stored, const QVariant& fallback) const;
    // Logs, once per stored value of the path, that the stored value was replaced by used and why
    // (outside the range, or no number); nothing for a value kept.
    void report_replaced(const QString& path, const QVariant& stored, const KeyRange& range,
                         RangedReading::Outcome outcome, const QVariant& used) const;
    void store(const KeyRef& ref, const QVariant& value);
    platform::DataProtection* protection() const;

    QSettings* store_ = nullptr;
    QSettings* machine_store_ = nullptr;
    std::unique_ptr<QSettings> owned_store_;
    QVariantMap defaults_;
    QVariantMap tool_defaults_;
    QStringList tool_order_;
    QMap<QString, ToolSettings> tool_settings_;
    QString save_path_override_;
    std::function<void(MoveStep)> move_step_hook_;
    mutable std::shared_ptr<platform::DataProtection> protection_;
    QString unusable_key_file_;
    // The stored text last reported out of range, by storage path, so that a getter read at
    // every paint logs a bad value once.
    mutable QHash<QString, QString> reported_out_of_range_;
    // The range of each number property of the tools (the defaults file's "tool_ranges"), by
    // storage path.
    QHash<QString, KeyRange> tool_ranges_;
    void report_unusable_key_file();
    bool sync_store(QSettings& holder);
    // The files whose last sync failed, and the failures told (file and cause), this run.
    QSet<QString> unsaved_files_;
    QSet<QString> told_unsaved_;
    std::function<QString()> system_language_;
};

// The machine store for reads before the manager exists (the caller owns it): the machine
// store's "ToolSettings" key, or "settings.ini" of the data location under the test sandbox.
std::unique_ptr<QSettings> open_machine_store();

} // namespace velqa
