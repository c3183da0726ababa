// Model folders: the "model.json" manifest, the file-name rule, which subfolders count and in
// which order, free folder names, and the discovery of the installed models of a models folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velqa::ocr {

namespace fs = std::filesystem;

struct Manifest {
    std::string name;
    std::string det;
    std::string rec;
    std::optional<std::string> dict;
    std::optional<std::string> catalog_id;
};

struct InstalledModel {
    std::string id; // empty for the loose default model
    std::string name;
    fs::path det;
    fs::path rec;
    std::optional<fs::path> dict;
    std::optional<std::string> catalog_id;
};

inline constexpr std::string_view kManifestFile = "model.json";
inline constexpr std::string_view kLooseDet = "PP-OCRv6_det_small.onnx";
inline constexpr std::string_view kLooseRec = "PP-OCRv6_rec_small.onnx";
inline constexpr std::string_view kLooseFallbackName = "PP-OCRv6 small";

std::optional<Manifest> parse_manifest(std::string_view text);
std::string manifest_text(const Manifest& manifest);
// Throws OcrError "写入 {path} 失败: {error}".
void ppocr_write_manifest(const fs::path& folder, const Manifest& manifest);

bool ppocr_is_forbidden_name_char(char32_t c);
bool ppocr_is_valid_file_name(std::string_view name);

std::optional<InstalledModel> ppocr_read_model_folder(const fs::path& models_dir, const std::string& name);
// Names of the entries that count as model folders, in listing order.
std::vector<std::string> ppocr_model_folder_names(const fs::path& models_dir);
void ppocr_sort_folder_names(std::vector<std::string>& names);
std::pair<std::string, fs::path> ppocr_allocate_model_folder_name(const fs::path& models_dir,
                                                                  const std::string& requested);

std::vector<InstalledModel> ppocr_list_installed_models(const fs::path& models_dir);
std::optional<InstalledModel> ppocr_find_installed_model(const fs::path& models_dir, const std::string& id);

// The compact JSON object of an installed model. A path that is not valid Unicode cannot be
// written: OcrError "path contains invalid UTF-8 characters".
std::string installed_model_json(const InstalledModel& model);

// Entry kinds as lstat sees them (links are never followed).
bool is_plain_file(const fs::path& path);
bool is_plain_directory(const fs::path& path);
bool path_exists(const fs::path& path);

} // namespace velqa::ocr
