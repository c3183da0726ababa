#pragma once
// Loading a native library at run time and looking up its exported functions: the system OCR
// component, the version check of the ONNX Runtime library and the HTTP client's libcurl go
// through it.
//
// Here: dlopen(RTLD_NOW | RTLD_LOCAL) and dlsym through platform/base/shared_library.h, which
// code without Qt (the OCR engine) uses directly. A library is never unloaded (its code may have
// started threads or registered handlers), so a handle stays usable until the process ends.
// Thread-safe; the process-wide search folder is the caller's to serialise.

#include <QString>

#include <memory>

namespace velqa::platform {

class SharedLibrary {
  public:
    virtual ~SharedLibrary() = default;
    // The address of an exported symbol, or null when the library has none of that name.
    virtual void* resolve(const char* name) const = 0;
};

class SharedLibraryLoader {
  public:
    virtual ~SharedLibraryLoader() = default;
    // Loads the library at an absolute path, or a system library by its file name alone (found
    // where the system keeps its libraries); null with error set when it cannot be loaded.
    virtual std::shared_ptr<SharedLibrary> load(const QString& path, QString* error) = 0;
    // The folder searched first for the libraries the loaded one depends on (empty: none).
    // Windows keeps one such folder per process; here a library finds its neighbours through
    // its own run path, so the folder is only remembered.
    virtual void set_search_folder(const QString& folder) = 0;
    virtual QString search_folder() const = 0;
};

std::unique_ptr<SharedLibraryLoader> make_shared_library_loader();

} // namespace velqa::platform
