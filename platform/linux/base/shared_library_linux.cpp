#include "platform/base/shared_library.h"

#include <dlfcn.h>

namespace velqa::platform::base {

void* NativeLibrary::resolve(const char* name) const
{
    return name != nullptr ? dlsym(handle_, name) : nullptr;
}

std::optional<NativeLibrary> load_native_library(const std::string& path, std::string& error)
{
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        error = why != nullptr ? why : "";
        return std::nullopt;
    }
    return NativeLibrary(handle);
}

} // namespace velqa::platform::base
