// The flat interface: argument checks, the engine lock with its broken mark, and the records that
// cross the boundary. Every body is one guarded call; expected failures are OcrError messages.
#include "ppocr.h"

#include "engine_frame.hpp"
#include "engine_state.h"
#include "idle_trim.h"
#include "model_catalog.h"
#include "model_manifest.h"
#include "ocr_error.h"
#include "ocr_pipeline.h"
#include "ort_runtime.h"
#include "utf8.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

using velqa::engine::guarded;
using velqa::engine::write_error;
using namespace velqa::ocr;

// One lock and the state it guards. The broken mark is set when a fault escapes while the lock is
// held; the engine then refuses recognition and release for good.
struct PpocrEngine {
    std::mutex lock;
    bool broken = false;
    std::optional<EngineState> state;
    std::unique_ptr<IdleTrim> trim; // last: its thread ends before the rest goes
};

namespace {

std::optional<std::string> utf8_argument(const char* text)
{
    if (!text || !is_valid_utf8(text))
        return std::nullopt;
    return std::string(text);
}

// Runs work inside the frame; an OcrError becomes the message in the error buffer.
template <class Result, class Work>
Result with_errors(Result failure, char* err, size_t err_len, Work&& work,
                   const velqa::engine::SourcePlace where = velqa::engine::SourcePlace::current())
{
    return guarded(
        failure, err, err_len,
        [&]() -> Result {
            try {
                return work();
            } catch (const OcrError& e) {
                write_error(err, err_len, e.what());
                return failure;
            }
        },
        where);
}

std::string require(const char* text, const char* message = "invalid argument")
{
    auto value = utf8_argument(text);
    if (!value)
        throw OcrError(message);
    return *value;
}

std::optional<std::string> optional_dict(const char* dict_path)
{
    if (!dict_path)
        return std::nullopt;
    return require(dict_path, "invalid dictionary path");
}

// The JSON text of an installed model; null, as every call without an error buffer answers a
// failure, when it cannot be written.
char* model_json(const std::optional<InstalledModel>& model)
{
    if (!model)
        return nullptr;
    try {
        return velqa::engine::to_c_string(installed_model_json(*model));
    } catch (const OcrError&) {
        return nullptr;
    }
}

// A text result of two text arguments, null for a bad argument; work(first, second) gives it.
template <class Work>
char* text_of_two(const char* first, const char* second, Work&& work,
                  const velqa::engine::SourcePlace where = velqa::engine::SourcePlace::current())
{
    return guarded<char*>(
        nullptr,
        [&]() -> char* {
            auto a = utf8_argument(first);
            auto b = utf8_argument(second);
            if (!a || !b)
                return nullptr;
            return work(*a, *b);
        },
        where);
}

template <class T> T* allocate_array(size_t count)
{
    T* p = static_cast<T*>(std::calloc(count, sizeof(T)));
    if (!p)
        throw std::bad_alloc();
    return p;
}

// How long an engine stays unused before its arena memory goes back: long enough for the next
// recognition of a burst (a capture read, then its pin) to find the buffers still there.
constexpr std::chrono::seconds kIdleTrimDelay{3};

// What an idle engine gives back: the arena's run buffers, and the runtime's code that loading
// and running the models paged in.
void release_idle_memory(EngineState& state)
{
    release_arena_memory(state);
    if (const OrtRuntime* rt = OrtRuntime::loaded())
        rt->release_code_pages();
}

// Runs on the engine's trimming thread; a fault breaks the engine as it would a recognition.
void trim_when_idle(PpocrEngine& engine)
{
    std::lock_guard hold(engine.lock);
    if (engine.broken || !engine.state)
        return;
    try {
        release_idle_memory(*engine.state);
    } catch (...) {
        engine.broken = true;
    }
}

VqOcrLine* convert_lines(const std::vector<RecognizedLine>& lines)
{
    VqOcrLine* out = allocate_array<VqOcrLine>(lines.size());
    size_t done = 0;
    try {
        for (; done < lines.size(); ++done) {
            const RecognizedLine& line = lines[done];
            VqOcrLine& o = out[done];
            for (size_t k = 0; k < 4; ++k) {
                o.points[2 * k] = line.box[k].x;
                o.points[2 * k + 1] = line.box[k].y;
            }
            const bool has_nul = line.text.find('\0') != std::string::npos;
            o.text = velqa::engine::to_c_string(line.text);
            o.score = line.score;
            o.vertical = line.vertical ? 1 : 0;
            if (!has_nul && !line.chars.empty()) {
                o.chars = allocate_array<VqOcrCharPos>(line.chars.size());
                for (size_t c = 0; c < line.chars.size(); ++c)
                    o.chars[c] = {line.chars[c].start, line.chars[c].centre, line.chars[c].end};
                o.char_count = line.chars.size();
            }
        }
    } catch (...) {
        ppocr_lines_free(out, done + 1);
        throw;
    }
    return out;
}

} // namespace

extern "C" {

bool ppocr_init_runtime(const char* runtime_path, char* err, size_t err_len)
{
    return with_errors(false, err, err_len, [&] {
        const std::string path = require(runtime_path, "invalid runtime path");
        OrtRuntime::load(path);
        return true;
    });
}

bool ppocr_close_runtime(uint32_t wait_ms)
{
    OrtRuntime* rt = OrtRuntime::loaded();
    return !rt || rt->close_for_exit(std::chrono::milliseconds(wait_ms));
}

PpocrEngine* ppocr_engine_new(const char* det_model_path, const char* rec_model_path, const char* dict_path, char* err,
                              size_t err_len)
{
    return with_errors<PpocrEngine*>(nullptr, err, err_len, [&] {
        const std::string det = require(det_model_path, "invalid model path");
        const std::string rec = require(rec_model_path, "invalid model path");
        const auto dict = optional_dict(dict_path);
        auto engine = std::make_unique<PpocrEngine>();
        engine->state = ppocr_create_engine(det, rec, dict);
        // The load's own model runs leave their buffers in the arena, which a first recognition
        // outgrows anyway, and the load's code is not run again: an engine loaded ahead of its
        // first use holds only the models.
        release_idle_memory(*engine->state);
        PpocrEngine* raw = engine.get();
        engine->trim = std::make_unique<IdleTrim>(kIdleTrimDelay, [raw] { trim_when_idle(*raw); });
        return engine.release();
    });
}

bool ppocr_engine_recognize(PpocrEngine* engine, const uint8_t* rgb, size_t byte_len, size_t width, size_t height,
                            size_t stride, PpocrCancelFn cancel, void* cancel_ctx, VqOcrLine** out_lines,
                            size_t* out_count, char* err, size_t err_len)
{
    return ppocr_engine_recognize_with_progress(engine, rgb, byte_len, width, height, stride, cancel, cancel_ctx,
                                                nullptr, nullptr, out_lines, out_count, err, err_len);
}

bool ppocr_engine_recognize_with_progress(PpocrEngine* engine, const uint8_t* rgb, size_t byte_len, size_t width,
                                          size_t height, size_t stride, PpocrCancelFn cancel, void* cancel_ctx,
                                          PpocrProgressFn progress, void* progress_ctx, VqOcrLine** out_lines,
                                          size_t* out_count, char* err, size_t err_len)
{
    return with_errors(false, err, err_len, [&] {
        if (!engine || !rgb || !out_lines || !out_count)
            throw OcrError("invalid argument");
        std::optional<std::vector<RecognizedLine>> lines;
        std::optional<std::string> failure;
        {
            std::lock_guard hold(engine->lock);
            if (engine->broken)
                throw OcrError("poisoned lock: another task failed inside");
            if (!engine->state)
                throw OcrError("引擎已关闭");
            CancelCheck check;
            if (cancel)
                check = [&] { return cancel(cancel_ctx) != 0; };
            ProgressReport report;
            if (progress)
                report = [&](Stage stage, std::size_t done, std::size_t total) {
                    progress(progress_ctx, stage == Stage::detection ? PPOCR_STAGE_DETECTION : PPOCR_STAGE_RECOGNITION,
                             done, total);
                };
            try {
                lines = ppocr_detect_and_recognize(*engine->state, rgb, byte_len, width, height, stride, check, report);
            } catch (const OcrError& e) {
                failure = e.what();
            } catch (...) {
                engine->broken = true;
                throw;
            }
            engine->trim->used();
        }
        if (failure)
            throw OcrError(*failure);
        if (!lines || lines->empty()) {
            *out_lines = nullptr;
            *out_count = 0;
            return true;
        }
        *out_lines = convert_lines(*lines);
        *out_count = lines->size();
        return true;
    });
}

void ppocr_lines_free(VqOcrLine* lines, size_t count)
{
    if (!lines || count == 0)
        return;
    for (size_t i = 0; i < count; ++i) {
        engine_string_free(lines[i].text);
        if (lines[i].chars && lines[i].char_count)
            std::free(lines[i].chars);
    }
    std::free(lines);
}

void ppocr_engine_release(PpocrEngine* engine)
{
    guarded(0, [&] {
        if (!engine)
            return 0;
        std::lock_guard hold(engine->lock);
        if (!engine->broken)
            engine->state.reset();
        return 0;
    });
}

void ppocr_engine_free(PpocrEngine* engine)
{
    guarded(0, [&] {
        delete engine;
        return 0;
    });
}

char* ppocr_catalog_json(void)
{
    return guarded<char*>(nullptr, [] { return velqa::engine::to_c_string(ppocr_model_catalog().to_json()); });
}

char* ppocr_list_models(const char* models_dir)
{
    return guarded<char*>(nullptr, [&]() -> char* {
        auto dir = utf8_argument(models_dir);
        if (!dir)
            return nullptr;
        std::string json = "[";
        for (const InstalledModel& m : ppocr_list_installed_models(*dir)) {
            if (json.size() > 1)
                json += ',';
            try {
                json += installed_model_json(m);
            } catch (const OcrError&) {
                return nullptr;
            }
        }
        return velqa::engine::to_c_string(json + "]");
    });
}

char* ppocr_preferred_model(const char* models_dir)
{
    return guarded<char*>(nullptr, [&]() -> char* {
        auto dir = utf8_argument(models_dir);
        if (!dir)
            return nullptr;
        const auto models = ppocr_list_installed_models(*dir);
        const ModelCatalog& catalog = ppocr_model_catalog();
        const InstalledModel* best = nullptr;
        uint32_t best_priority = 0;
        for (const auto& m : models) {
            const uint32_t p = catalog.priority_of(m.catalog_id);
            if (!best || p < best_priority)
                best = &m, best_priority = p;
        }
        return best ? model_json(*best) : nullptr;
    });
}

char* ppocr_installed_model(const char* models_dir, const char* id)
{
    return text_of_two(models_dir, id, [](const std::string& dir, const std::string& key) {
        return model_json(ppocr_find_installed_model(dir, key));
    });
}

bool ppocr_file_name_allowed(const char* name)
{
    return guarded(false, [&] {
        auto text = utf8_argument(name);
        return text && ppocr_is_valid_file_name(*text);
    });
}

char* ppocr_model_in_folder(const char* models_dir, const char* folder)
{
    return text_of_two(models_dir, folder, [](const std::string& dir, const std::string& name) {
        return model_json(ppocr_read_model_folder(dir, name));
    });
}

char* ppocr_allocate_model_folder(const char* models_dir, const char* requested)
{
    return text_of_two(models_dir, requested, [](const std::string& dir, const std::string& name) {
        return velqa::engine::to_c_string(ppocr_allocate_model_folder_name(dir, name).first);
    });
}

bool ppocr_write_model_manifest(const char* folder, const char* name, const char* det, const char* rec,
                                const char* dict, const char* catalog_id, char* err, size_t err_len)
{
    return with_errors(false, err, err_len, [&] {
        const std::string where = require(folder);
        Manifest manifest{require(name), require(det), require(rec), std::nullopt, std::nullopt};
        if (dict)
            manifest.dict = require(dict);
        if (catalog_id)
            manifest.catalog_id = require(catalog_id);
        ppocr_write_manifest(where, manifest);
        return true;
    });
}

bool ppocr_check_model_files(const char* det_path, const char* rec_path, const char* dict_path, char* err,
                             size_t err_len)
{
    return with_errors(false, err, err_len, [&] {
        // The texts are checked as paths by the load check, with its own message.
        const auto path = [](const char* text) {
            if (!text)
                throw OcrError("invalid argument");
            return fs::path(text);
        };
        const fs::path det = path(det_path), rec = path(rec_path);
        ppocr_check_model_loads(det, rec, dict_path ? std::optional<fs::path>(path(dict_path)) : std::nullopt);
        return true;
    });
}

} // extern "C"
