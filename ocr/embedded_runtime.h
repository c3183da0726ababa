#pragma once
// The ONNX Runtime library the program carries with it, and its placement where the OCR service
// looks for a runtime. Here the carried library is the runtime file the set-up installed beside
// the sources' third-party packages (VELQA_BUNDLED_ONNX_RUNTIME at build time, or the variable of
// that name at run time); it is mapped only while it is being placed.

#include <QString>

#include <cstddef>

namespace velqa {

enum PlaceRuntimeResult : int { RUNTIME_NOTHING_TO_DO = 0, RUNTIME_PLACED = 1, RUNTIME_PLACE_FAILED = 2 };

// The carried runtime's size in bytes; 0 when the program carries none. Thread-safe.
std::size_t embedded_onnx_runtime_size();
// Writes the carried runtime into the models folder, else the per-user runtime folder, each
// through a save file whose result is checked by size and digest; see PlaceRuntimeResult.
int place_embedded_onnx_runtime(QString* placed_path, QString* error);
// The same with the bytes given (tests, and the placement above).
int place_onnx_runtime_bytes(const QByteArray& bytes, const QString& models_copy, const QString& user_copy,
                             QString* placed_path, QString* error);

} // namespace velqa
