/*
 * Answers library loads from a table the test fills: a known path yields a library over its own
 * copy of the exports, an unknown one yields null and an error text.
 */
#include "platform/fake/fake_shared_library.h"

namespace velqa::platform {

namespace {

class FakeLibrary final : public SharedLibrary {
  public:
    explicit FakeLibrary(FakeSharedLibraryLoader::Exports exports) : exports_(std::move(exports)) {}
    void* resolve(const char* name) const override
    {
        const auto it = exports_.find(name ? name : "");
        return it == exports_.end() ? nullptr : it->second;
    }

  private:
    FakeSharedLibraryLoader::Exports exports_;
};

} // namespace

std::shared_ptr<SharedLibrary> FakeSharedLibraryLoader::load(const QString& path, QString* error)
{
    // Recorded before the lookup, so an attempt that fails is listed too.
    loaded.append(path);
    const auto it = libraries.find(path);
    if (it == libraries.end()) {
        // The caller may pass null when it does not want the text; on success error is left as it
        // was.
        if (error)
            *error = QStringLiteral("cannot open shared object file: ") + path;
        return nullptr;
    }
    return std::make_shared<FakeLibrary>(it->second);
}

void FakeSharedLibraryLoader::set_search_folder(const QString& folder)
{
    search_folders.append(folder);
}

} // namespace velqa::platform
