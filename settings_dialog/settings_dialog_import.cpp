// Applying an imported settings file: its values are shown in the controls through a temporary
// store and then saved like an edit by hand, so every conversion and side effect of the save
// applies. The temporary file holds the imported values, credentials among them: it is removed
// on every way out.
#include "settings_dialog/settings_dialog.h"

#include "core/logger.h"
#include "settings/tool_settings_manager.h"

#include <QSettings>
#include <QTemporaryDir>

namespace velqa {

namespace {

const char* const kCopiedUploadKeys[] = {"upload_targets", "upload_default_target"};
const char* const kCopiedToolbarKeys[] = {"screenshot_toolbar_layout", "pin_toolbar_layout",
                                          "annotation_toolbar_layout"};

} // namespace

ImportedStore::~ImportedStore()
{
    manager.reset();
    store.reset();
}

void SettingsDialog::apply_imported_settings(const std::shared_ptr<const QVariantMap>& imported_map,
                                             const ImportSteps& steps)
{
    const QVariantMap imported = imported_map ? *imported_map : QVariantMap();
    ToolSettingsManager* own = settings;
    const int depth = loading_depth;
    try {
        build_all_pages();
        {
            // Destroyed, with its folder, before anything below can fail.
            QTemporaryDir folder;
            ImportedStore temporary;
            const QString path = folder.filePath(QStringLiteral("import.ini"));
            if (steps.build_store)
                steps.build_store(temporary, own, imported, path);
            if (!temporary.manager)
                throw std::runtime_error("no temporary store");
            settings = temporary.manager.get();
            ++loading_depth;
            struct Restore {
                SettingsDialog* dialog;
                ToolSettingsManager* own;
                int depth;
                ~Restore()
                {
                    dialog->settings = own;
                    dialog->loading_depth = depth;
                }
            } restore{this, own, depth};
            load_settings();
            load_imported_bindings(*temporary.manager);
        }
        const auto copy_strings = [this, &imported](const auto& keys) {
            for (const char* key : keys) {
                const QVariant value = imported.value(settings->storage_path(QString::fromLatin1(key)));
                if (value.typeId() == QMetaType::QString)
                    settings->set_value(QString::fromLatin1(key), value);
            }
        };
        copy_strings(kCopiedUploadKeys);
        if (steps.show_copied_targets)
            steps.show_copied_targets();
        copy_strings(kCopiedToolbarKeys);
        flush_pending_save();
    } catch (const std::exception& error) {
        settings = own;
        loading_depth = depth;
        log_error({"导入设置失败: {error}", {{"error", QString::fromUtf8(error.what())}}}, QStringLiteral("Settings"));
        // The import action reports only the reader's error; any other would end the program.
        if (steps.failure)
            std::rethrow_exception(steps.failure(error.what()));
        throw;
    }
}

} // namespace velqa
