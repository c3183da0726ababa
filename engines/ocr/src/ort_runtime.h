// ONNX Runtime reached at run time: the library is loaded through platform/base/shared_library.h
// from the path the OCR service gives, and every call goes through the API table that
// OrtGetApiBase hands out. Only the entries this engine calls are declared, by their place in the
// table.
// The runtime is process-wide: loaded once, never unloaded; one environment under std::call_once.
// Every call into it goes through a RuntimeCall, so that the exit can close it (RuntimeGate).
#pragma once

#include "platform/base/shared_library.h"
#include "runtime_gate.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace velqa::ocr {

namespace ort {
struct Status;
struct Env;
struct Session;
struct SessionOptions;
struct Value;
struct RunOptions;
struct TypeInfo;
struct TensorInfo;
struct MemoryInfo;
struct ArenaCfg;
struct ModelMetadata;
struct Allocator;

// The table entries this engine uses, typed.
struct Api {
    const char* (*GetErrorMessage)(const Status*);
    Status* (*CreateEnv)(int level, const char* log_id, Env** out);
    Status* (*CreateSession)(const Env*, const char* path, const SessionOptions*, Session** out);
    Status* (*Run)(Session*, const RunOptions*, const char* const* input_names, const Value* const* inputs,
                   size_t input_count, const char* const* output_names, size_t output_count, Value** outputs);
    Status* (*CreateSessionOptions)(SessionOptions** out);
    Status* (*DisableMemPattern)(SessionOptions*);
    Status* (*SetSessionGraphOptimizationLevel)(SessionOptions*, int level);
    Status* (*SetIntraOpNumThreads)(SessionOptions*, int threads);
    Status* (*SetInterOpNumThreads)(SessionOptions*, int threads);
    Status* (*SessionGetInputCount)(const Session*, size_t* out);
    Status* (*SessionGetOutputCount)(const Session*, size_t* out);
    Status* (*SessionGetInputTypeInfo)(const Session*, size_t index, TypeInfo** out);
    Status* (*SessionGetOutputTypeInfo)(const Session*, size_t index, TypeInfo** out);
    Status* (*SessionGetInputName)(const Session*, size_t index, Allocator*, char** out);
    Status* (*SessionGetOutputName)(const Session*, size_t index, Allocator*, char** out);
    Status* (*CreateRunOptions)(RunOptions** out);
    Status* (*CreateTensorWithDataAsOrtValue)(const MemoryInfo*, void* data, size_t data_len, const int64_t* shape,
                                              size_t shape_len, int element_type, Value** out);
    Status* (*GetTensorMutableData)(Value*, void** out);
    Status* (*CastTypeInfoToTensorInfo)(const TypeInfo*, const TensorInfo** out);
    Status* (*GetTensorElementType)(const TensorInfo*, int* out);
    Status* (*GetDimensionsCount)(const TensorInfo*, size_t* out);
    Status* (*GetDimensions)(const TensorInfo*, int64_t* out, size_t count);
    Status* (*GetTensorShapeElementCount)(const TensorInfo*, size_t* out);
    Status* (*GetTensorTypeAndShape)(const Value*, TensorInfo** out);
    Status* (*CreateCpuMemoryInfo)(int allocator_type, int mem_type, MemoryInfo** out);
    Status* (*AllocatorFree)(Allocator*, void* p);
    Status* (*GetAllocatorWithDefaultOptions)(Allocator** out);
    void (*ReleaseStatus)(Status*);
    void (*ReleaseMemoryInfo)(MemoryInfo*);
    void (*ReleaseSession)(Session*);
    void (*ReleaseValue)(Value*);
    void (*ReleaseRunOptions)(RunOptions*);
    void (*ReleaseTypeInfo)(TypeInfo*);
    void (*ReleaseTensorTypeAndShapeInfo)(TensorInfo*);
    void (*ReleaseSessionOptions)(SessionOptions*);
    Status* (*SessionGetModelMetadata)(const Session*, ModelMetadata** out);
    Status* (*ModelMetadataLookupCustomMetadataMap)(const ModelMetadata*, Allocator*, const char* key, char** out);
    void (*ReleaseModelMetadata)(ModelMetadata*);
    Status* (*AddSessionConfigEntry)(SessionOptions*, const char* key, const char* value);
    Status* (*CreateAndRegisterAllocator)(Env*, const MemoryInfo*, const ArenaCfg*);
    void (*ReleaseArenaCfg)(ArenaCfg*);
    Status* (*CreateArenaCfgV2)(const char* const* keys, const size_t* values, size_t count, ArenaCfg** out);
    Status* (*AddRunConfigEntry)(RunOptions*, const char* key, const char* value);
    Status* (*RunOptionsSetTerminate)(RunOptions*);
};
} // namespace ort

// The loaded runtime. Owned by the process; any thread may use it once loaded.

class OrtRuntime {
  public:
    // The runtime when ppocr_init_runtime has succeeded, else null.
    static OrtRuntime* loaded();
    // Loads the library once per process; throws OcrError with the set-up's messages.
    static void load(const std::string& path);

    const ort::Api& api() const { return api_; }
    // The one environment, created on first use. Throws OcrError with the runtime's message.
    ort::Env* env();
    // Registers the shared CPU arena once; false when that failed (sessions then keep their own).
    bool shared_arena();
    // Wall time during which at least one session of the process was inside a run: runs that
    // overlap on several threads count once (the inference share of a recognition's latency).
    std::chrono::nanoseconds inference_wall_time();
    // Drops the runtime's code and constant data from the resident set. Loading a model runs far
    // more of the library (model parsing, graph rewriting, kernel set-up) than a run does, and a
    // loaded, idle engine needs none of it; a later run maps back from the file cache the pages
    // it uses, without reading the disk.
    void release_code_pages() const { library_.release_file_pages(); }

    // Throws OcrError(prefix + the runtime's message) and releases status when it is not null.
    // Called inside a RuntimeCall.
    void check(ort::Status* status, const std::string& prefix = {}) const;

    // For the process's exit: no later call goes into the runtime, and the calls under way get up
    // to wait to return. True when none was left inside it.
    bool close_for_exit(std::chrono::milliseconds wait) { return gate_.close(wait); }

    OrtRuntime(const OrtRuntime&) = delete;
    OrtRuntime& operator=(const OrtRuntime&) = delete;

  private:
    // Its library is never unloaded.
    OrtRuntime(const ort::Api& api, platform::base::NativeLibrary library) : api_(api), library_(library) {}
    friend class OrtSession;
    friend class OrtTensor;
    friend class RuntimeCall;
    void run_started();
    void run_ended();

    ort::Api api_;
    platform::base::NativeLibrary library_;
    mutable RuntimeGate gate_;
    std::mutex clock_lock_;
    int active_runs_ = 0;                              // under clock_lock_
    std::chrono::steady_clock::time_point busy_since_; // under clock_lock_
    std::chrono::nanoseconds busy_{0};                 // under clock_lock_
};

// One call into the runtime, held while the call's objects are in use. The first form throws
// OcrError when the runtime has been closed for the exit; the quiet one, for releases, is false
// then, and the object is let go unreleased: the process is ending.
class RuntimeCall {
  public:
    explicit RuntimeCall(const OrtRuntime& rt);
    RuntimeCall(const OrtRuntime& rt, std::nothrow_t) noexcept : gate_(rt.gate_), entered_(gate_.enter()) {}
    ~RuntimeCall();
    RuntimeCall(const RuntimeCall&) = delete;
    RuntimeCall& operator=(const RuntimeCall&) = delete;
    explicit operator bool() const { return entered_; }

  private:
    RuntimeGate& gate_;
    bool entered_;
};

// A float tensor returned by a run: its shape and data, valid while the object lives. Its data is
// the runtime's memory, so a live tensor counts as a call under way: the exit's close waits for it.
class OrtTensor {
  public:
    // held() is false when the runtime was closed first; the value is then never released.
    OrtTensor(const OrtRuntime& rt, ort::Value* value) : rt_(&rt), value_(value), held_(rt.gate_.enter()) {}
    OrtTensor(OrtTensor&& other) noexcept
        : rt_(other.rt_), value_(other.value_), held_(other.held_), shape(std::move(other.shape)), data(other.data),
          count(other.count)
    {
        other.value_ = nullptr;
        other.held_ = false;
    }
    OrtTensor(const OrtTensor&) = delete;
    OrtTensor& operator=(const OrtTensor&) = delete;
    ~OrtTensor();
    bool held() const { return held_; }

  private:
    const OrtRuntime* rt_;
    ort::Value* value_;
    bool held_;

  public:
    std::vector<int64_t> shape;
    const float* data = nullptr;
    size_t count = 0;
};

// One model session with its first input and first output. Used under the engine lock; runs may
// be made from several threads at once.
class StoppableRuns;

class OrtSession {
  public:
    // threads: how many threads one run is spread over, the calling thread included; 0 leaves it
    // to the runtime (one per physical core). Sessions whose runs go side by side on the engine
    // pool take fewer each. Throws OcrError "加载 {label} 模型失败: {message}".
    static std::unique_ptr<OrtSession> load(OrtRuntime& rt, const std::string& path, const std::string& label,
                                            unsigned threads = 0);
    ~OrtSession();
    OrtSession(const OrtSession&) = delete;
    OrtSession& operator=(const OrtSession&) = delete;

    // The declared shape of the first input or output; none when it is not a tensor.
    std::optional<std::vector<int64_t>> input_shape() const;
    std::optional<std::vector<int64_t>> output_shape() const;

    // Runs the session on one float tensor. A failed tensor creation or output read throws the
    // runtime's message; a failed run throws run_failure + the runtime's message.
    OrtTensor run(const std::vector<int64_t>& shape, float* data, size_t count, const std::string& run_failure,
                  const ort::RunOptions* options = nullptr);
    // The same under runs' options: once runs has been stopped, a run that fails, or one begun
    // after, throws RunsStopped instead.
    OrtTensor run(const std::vector<int64_t>& shape, float* data, size_t count, const std::string& run_failure,
                  const StoppableRuns& runs);

    // The custom metadata value of key; none when the key is missing. Throws the runtime's message,
    // or "模型元数据不是有效的 UTF-8" for a value that is not UTF-8.
    std::optional<std::string> metadata(const std::string& key) const;

    OrtRuntime& runtime() const { return *rt_; }

  private:
    OrtSession(OrtRuntime& rt, ort::Session* session) : rt_(&rt), session_(session) {}
    std::optional<std::vector<int64_t>> declared_shape(bool input) const;
    OrtTensor run_with(const std::vector<int64_t>& shape, float* data, size_t count, const std::string& run_failure,
                       const ort::RunOptions* options, const StoppableRuns* runs);
    OrtRuntime* rt_;
    ort::Session* session_;
    std::string input_name_;
    std::string output_name_;
};

// Run options that ask the arena to give its memory back after the run; null when they cannot be made.
struct RunOptionsDeleter {
    const OrtRuntime* rt;
    void operator()(ort::RunOptions* options) const;
};
using ShrinkRunOptions = std::unique_ptr<ort::RunOptions, RunOptionsDeleter>;
ShrinkRunOptions make_shrink_run_options(const OrtRuntime& rt);

// Thrown by a run that ended because its StoppableRuns was stopped: a cancel, not a failure.
struct RunsStopped {};

// Run options shared by the runs of one piece of work, so that another thread can end the runs
// under way inside the runtime: the runtime then leaves them between two steps of their graphs,
// instead of each running to its end. Without options (they could not be made) a stop only keeps
// later runs from starting.
class StoppableRuns {
  public:
    explicit StoppableRuns(const OrtRuntime& rt);
    StoppableRuns(const StoppableRuns&) = delete;
    StoppableRuns& operator=(const StoppableRuns&) = delete;
    // From any thread; the runs under way and any later one end with RunsStopped.
    void stop();
    bool stopped() const { return stopped_.load(); }
    const ort::RunOptions* options() const { return options_.get(); }

  private:
    const OrtRuntime* rt_;
    ShrinkRunOptions options_;
    std::atomic<bool> stopped_{false};
};

// "[1, 3, 48, 160]"
std::string format_shape(const std::vector<int64_t>& shape);

} // namespace velqa::ocr
