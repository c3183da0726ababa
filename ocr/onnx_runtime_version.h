#pragma once
// Which ONNX Runtime builds the OCR engine may load: 1.24 or a later 1.x.
//
// A shared object carries no version resource; its exported symbols are versioned with the
// release ("VERS_1.24.3"), so the version is read from the file's ELF version definitions
// without running any of its code. A file without them is asked for its version string through
// OrtGetApiBase, which loads it.

#include <QString>

#include <optional>

namespace velqa {

struct RuntimeVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;
};

// The release named by the file's version definitions; absent when it has none.
std::optional<RuntimeVersion> read_runtime_version_definition(const QString& path);
// The version string of a loaded runtime ("1.24.3"); absent when it cannot be loaded.
std::optional<RuntimeVersion> loaded_runtime_version(const QString& path);
std::optional<RuntimeVersion> parse_runtime_version(const QString& text);
bool is_supported_runtime_version(const RuntimeVersion& version);
bool is_supported_onnx_runtime(const QString& path);

} // namespace velqa
