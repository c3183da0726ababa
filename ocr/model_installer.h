#pragma once
// Changes to a models folder: finishing downloads of models and of the runtime, importing a model
// from files the user picked, deleting a model, removing what interrupted installations left.
// Every new folder is built in a staging folder beside its final place and moved in by one
// rename. The folder's records (manifest, name rule, free names) and the load check come from the
// OCR engine library's flat calls. Runs on the caller's thread, takes no lock.

#include <QJsonObject>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace velqa::model_installer {

namespace fs = std::filesystem;

// A JSON text the OCR engine library returned, released with engine_string_free.
struct EngineTextFree {
    void operator()(char* text) const;
};
using EngineText = std::unique_ptr<char, EngineTextFree>;

// The SHA-256 of a file as 64 lower-case hex digits; none when it cannot be read.
std::optional<std::string> file_sha256(const fs::path& path);
// The catalogue runtime (an entry of "runtimes") of the architecture this build runs on.
std::optional<QJsonObject> runtime_for_this_machine(const QJsonObject& catalog);

// Each throws std::runtime_error with its fixed message; the models come back as the library's
// installed-model JSON text.
EngineText finish_model_download(const QJsonObject& catalog, const fs::path& models_dir, const std::string& id);
void finish_runtime_download(const QJsonObject& catalog, const fs::path& dir);
EngineText import_model(const fs::path& models_dir, const std::string& name, const fs::path& det, const fs::path& rec,
                        const std::optional<fs::path>& dict);
void delete_model(const fs::path& models_dir, const std::string& id);
// Removes the ".download-…" and ".import-…" folders; ignores every failure.
void clean_staging(const fs::path& models_dir);

} // namespace velqa::model_installer

// The installation calls of the OCR engine's flat interface, answered by this installer with the
// embedded catalogue. Strings are NUL-terminated UTF-8; a null or non-UTF-8 argument fails with
// "invalid argument" ("invalid dictionary path" for the dictionary). Failures go to the error
// buffer (err, err_len), cut on a whole UTF-8 character; JSON texts are freed with
// engine_string_free.
extern "C" {
void ppocr_clean_staging(const char* models_dir);
char* ppocr_finish_model_download(const char* models_dir, const char* model_id, char* err, size_t err_len);
bool ppocr_finish_runtime_download(const char* dir, char* err, size_t err_len);
char* ppocr_import_model(const char* models_dir, const char* name, const char* det_path, const char* rec_path,
                         const char* dict_path, char* err, size_t err_len);
bool ppocr_delete_model(const char* models_dir, const char* id, char* err, size_t err_len);
}
