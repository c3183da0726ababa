#pragma once
// Loading a native library at run time and looking up its exported functions, for code without Qt
// (the OCR engine's ONNX Runtime) and for the platform's library loader (shared_library.h) above
// it: the one place that talks to the system loader.
//
// A library is never unloaded (its code may have started threads or registered handlers), so a
// handle stays usable until the process ends. Thread-safe.

#include <optional>
#include <string>

namespace velqa::platform::base {

class NativeLibrary {
  public:
    // The address of an exported symbol, or null when the library has none of that name.
    void* resolve(const char* name) const;
    // Sets slot, a function pointer typed by the library's own header, to the exported function
    // of that name; false, with slot null, when the library has none.
    template <class F> bool resolve_into(const char* name, F& slot) const
    {
        slot = reinterpret_cast<F>(resolve(name));
        return slot != nullptr;
    }
    // Drops the library's pages of its file's own read-only contents (code and constant data)
    // from the process's resident set. They stay in the system's file cache, so the next call
    // that runs them maps them again without reading the disk; pages the loader has written
    // (relocated data) are kept. For a library whose set-up runs far more of its code than its
    // later calls do. Any thread; nothing happens where the system cannot do it.
    void release_file_pages() const;

  private:
    friend std::optional<NativeLibrary> load_native_library(const std::string& path, std::string& error);
    explicit NativeLibrary(void* handle) : handle_(handle) {}
    void* handle_;
};

// Loads the library at an absolute path (bytes as the file system names it), or a system library
// by its file name alone; none on failure, with the system's message in error (empty when it
// gives none).
std::optional<NativeLibrary> load_native_library(const std::string& path, std::string& error);

} // namespace velqa::platform::base
