// A shared library loaded at run time from an absolute path (the ONNX Runtime library). The one
// place of the engine that talks to the system loader; another platform replaces its source.
#pragma once

#include <string>

namespace velqa::ocr {

class SharedLibrary {
  public:
    // Loads the library; on failure returns null and the loader's message in error.
    static SharedLibrary* open(const std::string& path, std::string& error);
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    void* symbol(const char* name) const;

  private:
    explicit SharedLibrary(void* handle) : handle_(handle) {}
    void* handle_;
};

} // namespace velqa::ocr
