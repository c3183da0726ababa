// Changes to a models folder: finishing downloads of models and of the runtime, importing a model
// from files the user picked, deleting a model. Every new folder is built in a staging folder
// beside its final place and moved in by one rename. Runs on the caller's thread, takes no lock.
#pragma once

#include "model_catalog.h"
#include "model_manifest.h"

#include <optional>
#include <string>

namespace velqa::ocr {

// Small steps (each throws OcrError with its fixed message).
std::string ppocr_source_file_name(const fs::path& path);
void ppocr_copy_model_file(const fs::path& folder, const std::string& name, const fs::path& source);
void ppocr_move_into_place(const fs::path& from, const fs::path& to);

// The SHA-256 of a file as 64 lower-case hex digits; none when it cannot be read.
std::optional<std::string> file_sha256(const fs::path& path);
// The catalogue runtime of the architecture this build runs on, or null.
const CatalogRuntime* runtime_for_this_machine(const ModelCatalog& catalog);

InstalledModel finish_model_download(const ModelCatalog& catalog, const fs::path& models_dir, const std::string& id);
void finish_runtime_download(const ModelCatalog& catalog, const fs::path& dir);
InstalledModel import_model(const fs::path& models_dir, const std::string& name, const fs::path& det,
                            const fs::path& rec, const std::optional<fs::path>& dict);
void delete_model(const fs::path& models_dir, const std::string& id);
// Removes the ".download-…" and ".import-…" folders; ignores every failure.
void clean_staging(const fs::path& models_dir);

} // namespace velqa::ocr
