// The embedded catalogue of downloadable models and runtime builds: parsed once, read-only after.
#pragma once

#include "strict_json.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velqa::ocr {

struct RemoteArchive {
    uint64_t size = 0;
    std::string sha256;
    std::string member;
};

struct RemoteFile {
    std::string name;
    uint64_t size = 0;
    std::string sha256;
    std::vector<std::string> urls;
    std::optional<RemoteArchive> archive;
};

struct CatalogModel {
    std::string id;
    std::string name;
    std::vector<std::string> languages;
    uint32_t priority = 0;
    bool is_default = false;
    std::string det;
    std::string rec;
    std::optional<std::string> dict;
    std::vector<RemoteFile> files;
};

struct CatalogRuntime {
    std::string arch;
    std::string version;
    RemoteFile file;
};

struct ModelCatalog {
    uint32_t schema = 0;
    std::vector<CatalogModel> models;
    std::vector<CatalogRuntime> runtimes;

    const CatalogModel* find_model(std::string_view id) const;
    const CatalogModel* default_model() const;
    uint32_t priority_of(const std::optional<std::string>& id) const;
    std::string to_json() const;
};

inline constexpr uint32_t kUnclaimedPriority = UINT32_MAX;

// None when the text is not a valid catalogue.
std::optional<ModelCatalog> parse_model_catalog(std::string_view text);
// The process-wide catalogue; the first call parses the embedded text.
const ModelCatalog& ppocr_model_catalog();
// The embedded text; download addresses start with their host's placeholder.
std::string embedded_catalog_text();

// The runtime library's file name in a models folder on this platform.
#ifdef _WIN32
inline constexpr std::string_view kRuntimeFileName = "onnxruntime.dll";
#else
inline constexpr std::string_view kRuntimeFileName = "libonnxruntime.so.1";
#endif

} // namespace velqa::ocr
