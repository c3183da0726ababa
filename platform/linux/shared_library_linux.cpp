#include "platform/shared_library.h"

#include <QFile>

#include <dlfcn.h>
#include <mutex>

namespace velqa::platform {

namespace {

class DlLibrary final : public SharedLibrary {
  public:
    explicit DlLibrary(void* handle) : handle_(handle) {}
    void* resolve(const char* name) const override { return name ? dlsym(handle_, name) : nullptr; }

  private:
    void* handle_; // never closed: see the header
};

class DlLoader final : public SharedLibraryLoader {
  public:
    std::shared_ptr<SharedLibrary> load(const QString& path, QString* error) override
    {
        const QByteArray native = QFile::encodeName(path);
        void* handle = dlopen(native.constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            if (error) {
                const char* text = dlerror();
                *error = text ? QString::fromLocal8Bit(text) : QStringLiteral("cannot load ") + path;
            }
            return nullptr;
        }
        return std::make_shared<DlLibrary>(handle);
    }

    void set_search_folder(const QString& folder) override
    {
        std::lock_guard lock(mutex_);
        folder_ = folder;
    }

    QString search_folder() const override
    {
        std::lock_guard lock(mutex_);
        return folder_;
    }

  private:
    mutable std::mutex mutex_;
    QString folder_;
};

} // namespace

std::unique_ptr<SharedLibraryLoader> make_shared_library_loader()
{
    return std::make_unique<DlLoader>();
}

} // namespace velqa::platform
