#pragma once
// Where PP-OCR models and the ONNX Runtime library live, and thin queries over the OCR engine
// library's model management (catalogue, installed and preferred models, import, deletion,
// staging clean-up). No state of their own; any thread.

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace velqa {

// The runtime file the set-up installs and the downloads place.
inline const QString ONNX_RUNTIME_FILE_NAME = QStringLiteral("libonnxruntime.so.1");
inline const QString RUNTIME_ARCHITECTURE = QStringLiteral("x64");

// "models" beside the executable; the per-user data folder's "velqa/models" when the program
// folder cannot hold it (as the set-up does). set_models_dir_override replaces both (tests,
// portable installs); an empty text removes the override.
QString models_dir();
void set_models_dir_override(const QString& folder);
QString user_runtime_path();
QString onnx_runtime_path();
// Loads the ONNX Runtime library at path unless one is loaded already; every caller goes through
// here, since the library's loading is not safe from two threads at once. Throws
// std::runtime_error with the library's message.
void load_onnx_runtime(const QString& path);

QJsonObject model_catalog();
std::optional<QJsonObject> find_catalog_model(const QString& id);
std::optional<QJsonObject> find_catalog_runtime();
QJsonArray installed_models(const QString& folder);
std::optional<QJsonObject> find_installed_model(const QString& id);
std::optional<QJsonObject> preferred_installed_model();
void clean_model_staging();
// The installed-model record the library reads from a model folder anywhere (its model.json and
// the files it names); none when the folder holds no readable model.
std::optional<QJsonObject> model_in_folder(const QString& folder);
// Both throw std::runtime_error with the library's message. The import loads the runtime first
// (onnx_runtime_path), since it runs the models once.
QJsonObject import_model(const QString& name, const QString& det, const QString& rec, const QString& dict);
void delete_model(const QString& id);

} // namespace velqa
