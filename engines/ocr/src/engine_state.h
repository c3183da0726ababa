// What a loaded engine holds: the detection sessions, the recognition session, the class table and
// the recognition input height. Created by ppocr_create_engine; used only under the engine lock.
#pragma once

#include "ort_runtime.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velqa::ocr {

// How the detection sessions share the processors the process may use.
struct DetectionShare {
    unsigned lanes = 1;
    unsigned threads_each = 1;
};

struct EngineState {
    // Detection lanes: sessions of one model that read tiles side by side, one tile each, so that
    // the cores are shared out between whole runs (a run of this model gains little from more
    // threads of its own). The first one also serves single runs such as load checks. Only it is
    // made with the engine: each further lane holds the model once more, so an engine loaded
    // ahead of its first use holds one, and the first detection with tiles for more adds them.
    std::vector<std::unique_ptr<OrtSession>> det;
    std::string det_path;
    DetectionShare det_share;
    std::unique_ptr<OrtSession> rec;
    std::vector<std::string> classes; // 0 is the CTC blank
    uint32_t rec_height = 48;
};
// One lane per four usable processors, at least two and at most four, one lane below two
// processors; the processors are shared out evenly between the lanes. A lane never gets 0
// threads, which ONNX Runtime would read as "every core of the machine".
DetectionShare detection_share(unsigned usable_cpus);

// Makes the lanes of engine's share that a detection of tiles tiles can use and the engine does
// not hold yet, side by side. Throws OcrError "加载 det 模型失败: …" when one does not load.
void add_detection_lanes(EngineState& engine, std::size_t tiles);

// Throws OcrError with the set-up messages; the engine holds one detection lane.
EngineState ppocr_create_engine(const std::string& det_path, const std::string& rec_path,
                                const std::optional<std::string>& dict_path);
// Makes an engine of these files and runs each model once; throws OcrError when they do not load
// ("路径无效: …" for a path that is not UTF-8).
void ppocr_check_model_loads(const std::filesystem::path& det, const std::filesystem::path& rec,
                             const std::optional<std::filesystem::path>& dict);
// Runs the recognition model once on zeros and checks its output shape; returns the class count.
uint32_t ppocr_rec_class_count(OrtSession& rec, uint32_t height);

// Dictionary text → lines: leading byte-order marks dropped, "\n" or "\r\n" ends a line, a last
// line without line feed counts only when not empty.
std::vector<std::string> split_dictionary(std::string_view text);
// The class table for n lines and a model of class_count classes; throws the mismatch message.
std::vector<std::string> build_class_table(std::vector<std::string> lines, uint64_t class_count);
// H from the declared input shape: dimension 2 when positive, else 48.
uint32_t rec_input_height(const std::optional<std::vector<int64_t>>& shape);

} // namespace velqa::ocr
