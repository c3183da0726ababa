/*
 * Wraps one dlopen handle; the caller owns the object open() returns, and pointers from symbol()
 * must not outlive it.
 */
#include "shared_library.h"

#include <dlfcn.h>

namespace velqa::ocr {

SharedLibrary* SharedLibrary::open(const std::string& path, std::string& error)
{
    // RTLD_NOW makes an unresolved function fail here, not at its first call.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        error = why ? why : path;
        return nullptr;
    }
    return new SharedLibrary(handle);
}

SharedLibrary::~SharedLibrary()
{
    dlclose(handle_);
}

void* SharedLibrary::symbol(const char* name) const
{
    return dlsym(handle_, name);
}

} // namespace velqa::ocr
