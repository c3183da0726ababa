#pragma once
// What the settings window's import of a settings file takes from the code that reads the file.

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <exception>
#include <functional>
#include <memory>
#include <string>

namespace velqa {

class ToolSettingsManager;

// The temporary store an import is loaded from; the manager goes before the file it reads.
struct ImportedStore {
    std::unique_ptr<QSettings> store;
    std::unique_ptr<ToolSettingsManager> manager;
    ImportedStore() = default;
    ImportedStore(const ImportedStore&) = delete;
    ImportedStore& operator=(const ImportedStore&) = delete;
    ~ImportedStore();
};

// What an import needs from the code that reads the file: the temporary store the imported values
// are loaded from, the error a failed step is reported as, what shows the copied upload targets,
// and the question whether to go on when settings the file does not hold would return to their
// defaults (given their titles; true goes on). Each may be left empty: no question goes on.
struct ImportSteps {
    std::function<void(ImportedStore& record, ToolSettingsManager* current, const QVariantMap& imported,
                       const QString& path)>
        build_store;
    std::function<std::exception_ptr(const std::string& what)> failure;
    std::function<void()> show_copied_targets;
    std::function<bool(const QStringList& returning_to_defaults)> confirm_defaults;
};

} // namespace velqa
