#pragma once
// Scripted libraries: tests register a library's exports by file path and read back which paths
// were loaded and which search folders were set, in order.
#include "platform/shared_library.h"

#include <QStringList>

#include <map>
#include <string>

namespace velqa::platform {

class FakeSharedLibraryLoader final : public SharedLibraryLoader {
  public:
    using Exports = std::map<std::string, void*>;

    std::map<QString, Exports> libraries; // by absolute path
    QStringList loaded;
    QStringList search_folders; // every set_search_folder value, in order

    std::shared_ptr<SharedLibrary> load(const QString& path, QString* error) override;
    void set_search_folder(const QString& folder) override;
    QString search_folder() const override { return search_folders.isEmpty() ? QString() : search_folders.back(); }
};

} // namespace velqa::platform
