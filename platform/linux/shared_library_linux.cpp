/*
 * Opens native libraries through the base loader and wraps each handle in a shared object that
 * looks up symbols by name, while the loader also keeps a search folder that threads may set and
 * read.
 */
#include "platform/shared_library.h"

#include "platform/base/shared_library.h"

#include <QFile>

#include <mutex>

namespace velqa::platform {

namespace {

class DlLibrary final : public SharedLibrary {
  public:
    explicit DlLibrary(base::NativeLibrary library) : library_(library) {}
    void* resolve(const char* name) const override { return library_.resolve(name); }

  private:
    base::NativeLibrary library_; // never closed: see the header
};

class DlLoader final : public SharedLibraryLoader {
  public:
    std::shared_ptr<SharedLibrary> load(const QString& path, QString* error) override
    {
        std::string why;
        const std::optional<base::NativeLibrary> library =
            base::load_native_library(QFile::encodeName(path).toStdString(), why);
        if (!library) {
            // A caller may pass no error pointer and gets just the null result; when the base
            // loader gives no reason, the text falls back to the path, as in "cannot load
            // /opt/a.so".
            if (error) {
                *error = !why.empty() ? QString::fromLocal8Bit(why) : QStringLiteral("cannot load ") + path;
            }
            return nullptr;
        }
        return std::make_shared<DlLibrary>(*library);
    }

    void set_search_folder(const QString& folder) override
    {
        std::lock_guard lock(mutex_);
        folder_ = folder;
    }

    QString search_folder() const override
    {
        std::lock_guard lock(mutex_);
        // The returned copy is made before the lock is released.
        return folder_;
    }

  private:
    // Guards folder_ alone, mutable so the const getter can lock it; load() touches no member and
    // takes no lock.
    mutable std::mutex mutex_;
    QString folder_;
};

} // namespace

std::unique_ptr<SharedLibraryLoader> make_shared_library_loader()
{
    return std::make_unique<DlLoader>();
}

} // namespace velqa::platform
