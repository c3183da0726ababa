/*
 * Builds the state a recognition engine runs on: detection sessions, one recognition session and
 * the table that maps class numbers to text. ppocr_create_engine needs the runtime loaded, then
 * reads the dictionary, probes the recognition model for its class count and refuses a dictionary
 * that does not fit. It starts with a single detection session; add_detection_lanes loads more
 * once an image has enough tiles. detection_share fixes beforehand how processors are split
 * between those lanes. Failures in these steps are reported by exception.
 */
#include "engine_state.h"

#include "ocr_error.h"
#include "platform/base/cpu_count.h"
#include "utf8.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

namespace velqa::ocr {

namespace {

// Used when the model's declared input shape gives no fixed height.
constexpr uint32_t kDefaultRecHeight = 48;
constexpr int64_t kProbeWidth = 160;
// At least two tiles at a time (a 1080p screen is two tiles), one more lane for every further
// four processors, and never more than four: a run of this model gains little past four threads
// of its own, while every further lane holds one more run's buffers (over 100 MB for a 960 px
// tile). Four lanes read a 3840x2160 screen's fifteen tiles in four waves.
constexpr unsigned kMinDetectionLanes = 2;
constexpr unsigned kMaxDetectionLanes = 4;
constexpr unsigned kProcessorsPerLane = 4;

std::string read_dictionary(const std::string& path)
{
    std::error_code ec;
    // On Linux a directory can be opened like a file and fails only when read, so it is turned
    // away first.
    if (std::filesystem::is_directory(path, ec))
        throw OcrError("读取字典失败: " + std::string(std::strerror(EISDIR)));
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw OcrError("读取字典失败: " + std::string(std::strerror(errno)));
    std::ostringstream text;
    // An empty file sets the fail bit on text, not on in, so it passes as an empty string and
    // ppocr_create_engine refuses it.
    text << in.rdbuf();
    if (in.bad())
        throw OcrError("读取字典失败: " + std::string(std::strerror(errno)));
    std::string s = text.str();
    if (!is_valid_utf8(s))
        throw OcrError("读取字典失败: 文件不是有效的 UTF-8 文本");
    return s;
}

} // namespace

// Line order decides class numbers, so blank lines are kept as entries. "a\r\nb\n" gives a and b:
// the final LF opens no further line. A last line without LF is taken as it stands.
std::vector<std::string> split_dictionary(std::string_view text)
{
    static constexpr std::string_view kBom = "\xEF\xBB\xBF";
    while (text.substr(0, kBom.size()) == kBom)
        text.remove_prefix(kBom.size());
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t lf = text.find('\n');
        if (lf == std::string_view::npos) {
            lines.emplace_back(text);
            break;
        }
        std::string_view line = text.substr(0, lf);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.emplace_back(line);
        text.remove_prefix(lf + 1);
    }
    return lines;
}

// Entry 0 is an empty string, so dictionary line i (from 0) is class i + 1. With 100 lines, a
// model of 101 classes fits as is, and one of 102 gets a space as its last class. Another count
// would shift or miss characters, so it throws.
std::vector<std::string> build_class_table(std::vector<std::string> lines, uint64_t class_count)
{
    const uint64_t n = lines.size();
    std::vector<std::string> table;
    table.reserve(lines.size() + 2);
    table.emplace_back();
    for (auto& line : lines)
        table.push_back(std::move(line));
    if (class_count == n + 2)
        table.emplace_back(" ");
    else if (class_count != n + 1)
        throw OcrError("字典有 " + std::to_string(n) + " 个字符，识别模型输出 " + std::to_string(class_count) +
                       " 类，二者对不上");
    return table;
}

// Reads dimension 2 of a batch, channels, height, width shape. A dynamic dimension is not positive
// and so falls back to the default.
uint32_t rec_input_height(const std::optional<std::vector<int64_t>>& shape)
{
    if (shape && shape->size() >= 3 && (*shape)[2] > 0 && (*shape)[2] <= UINT32_MAX)
        return static_cast<uint32_t>((*shape)[2]);
    return kDefaultRecHeight;
}

// Runs the model once on an all-zero image, because the declared output shape may be absent or
// leave the class count open. At height 48 the input holds 3 × 48 × 160 = 23040 floats. A declared
// positive count has to agree with the real one.
uint32_t ppocr_rec_class_count(OrtSession& rec, uint32_t height)
{
    int64_t declared = 0;
    if (auto shape = rec.output_shape(); shape && !shape->empty())
        declared = shape->back();
    std::vector<int64_t> dims{1, 3, height, kProbeWidth};
    std::vector<float> zeros(static_cast<std::size_t>(3) * height * kProbeWidth, 0.0f);
    OrtTensor out = rec.run(dims, zeros.data(), zeros.size(), "rec 推理失败: ");
    if (out.shape.empty())
        throw OcrError("rec 输出形状无效");
    const int64_t classes = out.shape.back();
    if (out.shape.size() != 3 || classes <= 0 || classes > UINT32_MAX || (declared > 0 && declared != classes))
        throw OcrError("rec 输出形状无效: " + format_shape(out.shape));
    return static_cast<uint32_t>(classes);
}

// 16 processors give 4 lanes of 4 threads, 4 give 2 lanes of 2, and 32 give 4 lanes of 8. A single
// processor gets one lane despite the minimum of two, and 0 is treated as 1.
DetectionShare detection_share(unsigned usable_cpus)
{
    const unsigned cpus = std::max(usable_cpus, 1u);
    const unsigned wanted = std::clamp(cpus / kProcessorsPerLane, kMinDetectionLanes, kMaxDetectionLanes);
    const unsigned lanes = std::min(wanted, cpus);
    return {lanes, std::max(cpus / lanes, 1u)};
}

// Lanes only grow, up to the smaller of the share and the tile count: with 4 lanes allowed, 2
// tiles load one session beside the first. engine.det must already hold that first session, whose
// runtime the new ones share.
void add_detection_lanes(EngineState& engine, std::size_t tiles)
{
    const std::size_t wanted = std::min<std::size_t>(engine.det_share.lanes, tiles);
    if (engine.det.size() >= wanted)
        return;
    OrtSession& first = *engine.det.front();
    // One thread each: a session's load is mostly one thread's work, so the lanes take about as
    // long together as one of them.
    std::vector<std::future<std::unique_ptr<OrtSession>>> loads;
    for (std::size_t i = engine.det.size(); i < wanted; ++i)
        loads.push_back(std::async(std::launch::async, [&] {
            return OrtSession::load(first.runtime(), engine.det_path, "det", engine.det_share.threads_each);
        }));
    // Every load is waited for before a failure is passed on: none may outlive the engine.
    std::vector<std::unique_ptr<OrtSession>> made;
    std::exception_ptr failure;
    for (auto& load : loads) {
        try {
            made.push_back(load.get());
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // Thrown before engine.det is touched: after a failure the engine keeps the lanes it had, and
    // sessions that did load are dropped.
    if (failure)
        std::rethrow_exception(failure);
    for (auto& lane : made)
        engine.det.push_back(std::move(lane));
}

EngineState ppocr_create_engine(const std::string& det_path, const std::string& rec_path,
                                const std::optional<std::string>& dict_path)
{
    OrtRuntime* rt = OrtRuntime::loaded();
    if (!rt)
        throw OcrError("ONNX Runtime 尚未加载");
    EngineState state;
    state.det_path = det_path;
    // Settled before the first load, as a session's thread count is given when it is loaded.
    state.det_share = detection_share(platform::base::usable_cpu_count());
    state.det.push_back(OrtSession::load(*rt, det_path, "det", state.det_share.threads_each));
    // Lines are short runs: side by side on the engine pool, each on its own thread.
    state.rec = OrtSession::load(*rt, rec_path, "rec", 1);
    // A given dictionary file takes precedence over the one in the model's metadata.
    const std::string text = dict_path ? read_dictionary(*dict_path) : state.rec->metadata("character").value_or("");
    std::vector<std::string> lines = split_dictionary(text);
    if (lines.empty())
        throw OcrError(dict_path ? "字典文件是空的"
                                 : "识别模型没有字典：模型元数据里没有 character，也没有提供字典文件");
    state.rec_height = rec_input_height(state.rec->input_shape());
    // The probe needs the height from the line above, and its count decides whether the table gets
    // the extra space.
    const uint32_t classes = ppocr_rec_class_count(*state.rec, state.rec_height);
    state.classes = build_class_table(std::move(lines), classes);
    return state;
}

// Throws if the files cannot serve as an engine. Loading alone does not show that a model runs, so
// each one is also run on a blank input; the engine is dropped on return.
void ppocr_check_model_loads(const std::filesystem::path& det, const std::filesystem::path& rec,
                             const std::optional<std::filesystem::path>& dict)
{
    // Checked before loading, dictionary first if there is one, so that a bad path is reported as
    // such and not as a failed load.
    for (const std::filesystem::path* p : {dict ? &*dict : nullptr, &det, &rec})
        if (p && !is_valid_utf8(p->string()))
            throw OcrError("路径无效: " + p->string());
    EngineState engine = ppocr_create_engine(det.string(), rec.string(),
                                             dict ? std::optional<std::string>(dict->string()) : std::nullopt);
    std::vector<float> zeros(3 * 64 * 64, 0.0f);
    engine.det.front()->run({1, 3, 64, 64}, zeros.data(), zeros.size(), "det 推理失败: ");
    ppocr_rec_class_count(*engine.rec, engine.rec_height);
}

} // namespace velqa::ocr
