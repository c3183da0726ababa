// Applying an imported settings file: its values are shown in the controls through a temporary
// store and then saved like an edit by hand, so every conversion and side effect of the save
// applies. Settings the file does not hold return to their defaults; where that changes what a
// control shows, the user is asked first and may keep everything as it is. The temporary files
// hold the imported values, credentials among them: they are removed on every way out.
#include "settings_dialog/settings_dialog.h"

#include "core/logger.h"
#include "settings/tool_settings_manager.h"
#include "settings_dialog/search/search_index.h"

#include <QSettings>
#include <QTemporaryDir>

#include <map>
#include <optional>

namespace velqa {

namespace import_apply {

const char* const kCopiedUploadKeys[] = {"upload_targets", "upload_default_target"};
const char* const kCopiedToolbarKeys[] = {"screenshot_toolbar_layout", "pin_toolbar_layout",
                                          "annotation_toolbar_layout"};

// The imported values with what the store holds for every path the file does not name: what the
// controls would show if nothing went back to its default. Machine-bound paths come from this
// computer either way.
QVariantMap with_stored_values(const QVariantMap& imported, const ToolSettingsManager& own)
{
    QVariantMap kept = imported;
    const QSet<QString>& machine = ToolSettingsManager::machine_store_path_set();
    for (const QString& path : own.store()->allKeys()) {
        if (!kept.contains(path) && !machine.contains(path))
            kept.insert(path, own.store()->value(path));
    }
    return kept;
}

// The widget that shows a name of the save cycle: its bound control, its named control or the
// anchor of the page part that reports it.
const QWidget* control_of(const PageContext& context, const QString& name)
{
    for (const SettingBinding& binding : context.bindings()) {
        if (binding.name == name && binding.control)
            return binding.control.data();
    }
    if (const QWidget* bound = context.bound_widget(name))
        return bound;
    if (const auto* named = qobject_cast<const QWidget*>(context.named_control(name)))
        return named;
    for (const PageContext::AdoptedPart& adopted : context.parts()) {
        const SettingsPage* part = adopted.part.get();
        if (const QWidget* own = part->control_of_name(name))
            return own;
        QVariantMap reported;
        if (part->anchor()) {
            part->snapshot(reported);
            if (reported.contains(name))
                return part->anchor();
        }
    }
    return nullptr;
}

QString entry_text(const SettingsSearchEntry& entry)
{
    return entry.path.isEmpty() ? entry.title : entry.title + QStringLiteral(" (") + entry.path + QLatin1Char(')');
}

// The names whose control the import changes only because the file does not hold their
// settings: they would show otherwise had the stored values stayed.
QSet<QString> returning_to_defaults(const QVariantMap& before, const QVariantMap& kept, const QVariantMap& shown)
{
    QSet<QString> returning;
    for (auto it = shown.cbegin(); it != shown.cend(); ++it) {
        if (kept.value(it.key()) != it.value() && before.value(it.key()) != it.value())
            returning.insert(it.key());
    }
    return returning;
}

} // namespace import_apply

QStringList SettingsDialog::setting_titles(const QSet<QString>& names)
{
    const std::vector<SettingsSearchEntry> entries = search_entries();
    // Ordered by the row's place in the index, so the list follows the pages.
    std::map<std::size_t, QString> rows;
    QStringList unplaced;
    for (const QString& name : names) {
        std::optional<std::size_t> found;
        for (const QWidget* widget = import_apply::control_of(*context_, name); widget && !found;
             widget = widget->parentWidget()) {
            for (std::size_t i = 0; i < entries.size(); ++i) {
                if (entries[i].kind != SettingsSearchEntry::page && entries[i].target == widget) {
                    found = i;
                    break;
                }
            }
        }
        if (found)
            rows.emplace(*found, import_apply::entry_text(entries[*found]));
        else
            unplaced << name;
    }
    QStringList titles;
    for (const auto& [row, text] : rows)
        titles << text;
    unplaced.sort();
    return titles + unplaced;
}

QVariantMap SettingsDialog::show_temporary_store(const ImportSteps& steps, const QVariantMap& values,
                                                 QVariantMap* opened)
{
    ToolSettingsManager* own = settings;
    QTemporaryDir folder;
    ImportedStore temporary;
    if (steps.build_store)
        steps.build_store(temporary, own, values, folder.filePath(QStringLiteral("import.ini")));
    if (!temporary.manager)
        throw std::runtime_error("no temporary store");
    // The dialog reads its own store again on every way out, before the temporary one goes.
    struct Restore {
        SettingsDialog* dialog;
        ToolSettingsManager* own;
        ~Restore() { dialog->settings = own; }
    } restore{this, own};
    settings = temporary.manager.get();
    if (opened) {
        for (auto it = opened->begin(); it != opened->end(); ++it)
            *it = temporary.manager->value(it.key());
    }
    const PageContext::Loading loading(*context_);
    load_settings();
    load_imported_bindings(*temporary.manager);
    return collect_values();
}

ImportedStore::~ImportedStore()
{
    manager.reset();
    store.reset();
}

bool SettingsDialog::apply_imported_settings(const std::shared_ptr<const QVariantMap>& imported_map,
                                             const ImportSteps& steps)
{
    const QVariantMap imported = imported_map ? *imported_map : QVariantMap();
    ToolSettingsManager* own = settings;
    try {
        build_all_pages();
        // Edits still waiting are saved first: the controls then show the store, and declining
        // the import shows it again without losing anything.
        flush_pending_save();
        const QVariantMap before = collect_values();
        const QVariantMap kept_values = import_apply::with_stored_values(imported, *own);
        if (kept_values != imported && steps.confirm_defaults) {
            const QVariantMap kept = show_temporary_store(steps, kept_values);
            const QSet<QString> returning =
                import_apply::returning_to_defaults(before, kept, show_temporary_store(steps, imported));
            if (!returning.isEmpty()) {
                // The question waits in an event loop: the controls show the store meanwhile, so
                // no save can take the file's values before the answer.
                load_settings();
                if (save_timer)
                    save_timer->stop();
                if (!steps.confirm_defaults(setting_titles(returning)))
                    return false;
            }
        }
        // The copied keys as the file's own store reads them: upload targets are stored sealed,
        // and the sealed text written as a value would be sealed once more and read as nothing.
        QVariantMap opened;
        const auto ask_for = [this, &imported, &opened](const auto& keys) {
            for (const char* key : keys) {
                const QString name = QString::fromLatin1(key);
                if (imported.value(settings->storage_path(name)).typeId() == QMetaType::QString)
                    opened.insert(name, QVariant());
            }
        };
        ask_for(import_apply::kCopiedUploadKeys);
        ask_for(import_apply::kCopiedToolbarKeys);
        show_temporary_store(steps, imported, &opened);
        const auto copy_strings = [this, &opened](const auto& keys) {
            for (const char* key : keys) {
                const QString name = QString::fromLatin1(key);
                if (opened.contains(name))
                    settings->set_value(name, opened.value(name).toString());
            }
        };
        copy_strings(import_apply::kCopiedUploadKeys);
        if (steps.show_copied_targets)
            steps.show_copied_targets();
        copy_strings(import_apply::kCopiedToolbarKeys);
        flush_pending_save();
        return true;
    } catch (const std::exception& error) {
        settings = own;
        log_error({"导入设置失败: {error}", {{"error", QString::fromUtf8(error.what())}}}, QStringLiteral("Settings"));
        // The import action reports only the reader's error; any other would end the program.
        if (steps.failure)
            std::rethrow_exception(steps.failure(error.what()));
        throw;
    }
}

} // namespace velqa
