/*
 * Loads the ONNX Runtime library while the program runs, turns its C function table into typed
 * pointers and runs models through them. OrtRuntime::load must succeed before loaded returns a
 * runtime; OrtSession::load then builds sessions on one shared environment and, where it can be
 * registered, one shared memory arena. Work on environment, sessions and tensors happens inside a
 * gate entry, held by a RuntimeCall or by a result tensor. Once the gate refuses entry because the
 * program is exiting, calls throw or report nothing, and handles are left unreleased. Runtime
 * errors become OcrError, except in optional steps, which fall back instead.
 */
#include "ort_runtime.h"

#include "ocr_error.h"
#include "platform/base/plain_files.h"
#include "platform/base/shared_library.h"
#include "utf8.h"

#include <cstdio>
#include <mutex>

namespace velqa::ocr {

namespace {

// The runtime release whose interface this engine is written against.
constexpr unsigned kMinimumMinorVersion = 24;
// GetApi returns null for an interface version the library does not support, and load then fails.
constexpr uint32_t kApiVersion = 24;

// These constants carry the enum values of the runtime's C interface and cross it as plain
// integers, so the compiler cannot notice a wrong one.
constexpr int kElementFloat = 1;
constexpr int kDeviceAllocator = 0;
constexpr int kArenaAllocator = 1;
constexpr int kMemTypeDefault = 0;
constexpr int kLoggingWarning = 2;
constexpr int kOptimiseAll = 99;

constexpr const char* kClosedForExit = "ONNX Runtime 已关闭: 程序正在退出";

// Must match the layout of the struct that OrtGetApiBase returns, so the order of the two pointers
// is fixed.
struct ApiBase {
    const void* (*GetApi)(uint32_t version);
    const char* (*GetVersionString)();
};

// The table is read as an array of plain pointers, and the field's own type supplies the
// signature. A wrong index therefore still compiles, and the call then reaches a different
// function with the wrong arguments.
template <class F> void bind(F& field, const void* const* table, size_t index)
{
    field = reinterpret_cast<F>(const_cast<void*>(table[index]));
}

// Places of the used entries in the runtime's API table, which only ever grows at its end.
ort::Api bind_table(const void* const* t)
{
    ort::Api a{};
    bind(a.GetErrorMessage, t, 2);
    bind(a.CreateEnv, t, 3);
    bind(a.CreateSession, t, 7);
    bind(a.Run, t, 9);
    bind(a.CreateSessionOptions, t, 10);
    bind(a.DisableMemPattern, t, 17);
    bind(a.SetSessionGraphOptimizationLevel, t, 23);
    bind(a.SetIntraOpNumThreads, t, 24);
    bind(a.SessionGetInputCount, t, 30);
    bind(a.SessionGetOutputCount, t, 31);
    bind(a.SessionGetInputTypeInfo, t, 33);
    bind(a.SessionGetOutputTypeInfo, t, 34);
    bind(a.SessionGetInputName, t, 36);
    bind(a.SessionGetOutputName, t, 37);
    bind(a.CreateRunOptions, t, 39);
    bind(a.RunOptionsSetTerminate, t, 46);
    bind(a.CreateTensorWithDataAsOrtValue, t, 49);
    bind(a.GetTensorMutableData, t, 51);
    bind(a.CastTypeInfoToTensorInfo, t, 55);
    bind(a.GetTensorElementType, t, 60);
    bind(a.GetDimensionsCount, t, 61);
    bind(a.GetDimensions, t, 62);
    bind(a.GetTensorShapeElementCount, t, 64);
    bind(a.GetTensorTypeAndShape, t, 65);
    bind(a.CreateCpuMemoryInfo, t, 69);
    bind(a.AllocatorFree, t, 76);
    bind(a.GetAllocatorWithDefaultOptions, t, 78);
    bind(a.ReleaseStatus, t, 93);
    bind(a.ReleaseMemoryInfo, t, 94);
    bind(a.ReleaseSession, t, 95);
    bind(a.ReleaseValue, t, 96);
    bind(a.ReleaseRunOptions, t, 97);
    bind(a.ReleaseTypeInfo, t, 98);
    bind(a.ReleaseTensorTypeAndShapeInfo, t, 99);
    bind(a.ReleaseSessionOptions, t, 100);
    bind(a.SessionGetModelMetadata, t, 111);
    bind(a.ModelMetadataLookupCustomMetadataMap, t, 116);
    bind(a.ReleaseModelMetadata, t, 118);
    bind(a.AddSessionConfigEntry, t, 130);
    bind(a.CreateAndRegisterAllocator, t, 144);
    bind(a.ReleaseArenaCfg, t, 157);
    bind(a.CreateArenaCfgV2, t, 164);
    bind(a.AddRunConfigEntry, t, 165);
    return a;
}

// "1.24.3" → minor 24 when the text is 1.x.y.
std::optional<unsigned> minor_version(const std::string& version)
{
    unsigned major = 0, minor = 0, patch = 0;
    char tail = 0;
    // Fewer than three numbers gives none, as does a major version other than 1: "1.24" converts
    // only two fields and "2.0.0" has the wrong major.
    if (std::sscanf(version.c_str(), "%u.%u.%u%c", &major, &minor, &patch, &tail) < 3 || major != 1)
        return std::nullopt;
    return minor;
}

OrtRuntime* g_runtime = nullptr; // set once by the first successful load, never cleared

// Releases a runtime handle at the end of its scope. The create calls fill ptr through its
// address; if one fails and leaves it null, nothing is released. Copying an Owned would release
// the handle twice. Declare it after the RuntimeCall of the same scope: locals are destroyed in
// reverse order, so the release still happens inside the gate.
template <class T, class Release> struct Owned {
    T* ptr = nullptr;
    Release release;
    ~Owned()
    {
        if (ptr)
            release(ptr);
    }
};

} // namespace

OrtRuntime* OrtRuntime::loaded()
{
    return g_runtime;
}

void OrtRuntime::load(const std::string& path)
{
    // The first successful load wins; a later call returns without looking at its path, even if it
    // names another library.
    if (g_runtime)
        return;
    // The empty test comes first because front() needs at least one character.
    if (path.empty() || path.front() != '/')
        throw OcrError("ONNX Runtime 路径不是绝对路径: " + path);
    platform::base::FileStatus st;
    if (platform::base::file_status(path, st) || st.kind != platform::base::FileKind::file)
        throw OcrError("找不到 ONNX Runtime: " + path);

    const auto fail = [](const std::string& why) { return OcrError("加载 ONNX Runtime 失败: " + why); };
    std::string why;
    const std::optional<platform::base::NativeLibrary> lib = platform::base::load_native_library(path, why);
    if (!lib)
        throw fail(why.empty() ? path : why);
    using GetApiBase = const ApiBase* (*)();
    auto get_base = reinterpret_cast<GetApiBase>(lib->resolve("OrtGetApiBase"));
    if (!get_base)
        throw fail(path + ": 没有导出 OrtGetApiBase");
    const ApiBase* base = get_base();
    // A missing base or version function gives an empty version, which fails the next test, so
    // base is not null where GetApi is called below.
    const std::string version = base && base->GetVersionString ? base->GetVersionString() : "";
    const auto minor = minor_version(version);
    if (!minor || *minor < kMinimumMinorVersion)
        throw fail(path + ": 需要 ONNX Runtime 1." + std::to_string(kMinimumMinorVersion) + " 或更高版本，找到的是 " +
                   (version.empty() ? "未知版本" : version));
    const auto* table = static_cast<const void* const*>(base->GetApi(kApiVersion));
    if (!table)
        throw fail(path + ": 不支持接口版本 " + std::to_string(kApiVersion));
    // Reached only after every test has passed, so a failed load leaves g_runtime null and a later
    // call can try again. The library handle goes into the runtime, whose table points into that
    // library.
    g_runtime = new OrtRuntime(bind_table(table), *lib);
}

// Enters the gate or throws. When this constructor throws, the destructor does not run, so a
// refused entry is not left. Entries nest on one thread: OrtSession::load holds one while env and
// shared_arena take their own.
RuntimeCall::RuntimeCall(const OrtRuntime& rt) : gate_(rt.gate_), entered_(gate_.enter())
{
    if (!entered_)
        throw OcrError(kClosedForExit);
}

RuntimeCall::~RuntimeCall()
{
    if (entered_)
        gate_.leave();
}

// Turns a failed status into an OcrError and takes ownership of it; null means success.
void OrtRuntime::check(ort::Status* status, const std::string& prefix) const
{
    if (!status)
        return;
    // The text belongs to the status, so it is copied into message before the status is released.
    std::string message = prefix + api_.GetErrorMessage(status);
    api_.ReleaseStatus(status);
    throw OcrError(message);
}

// Creates the environment on the first call and returns the same one afterwards. A failure is kept
// as well: creation is not tried again, and each later call throws the same text.
ort::Env* OrtRuntime::env()
{
    const RuntimeCall call(*this);
    static std::once_flag once;
    static ort::Env* env = nullptr;
    static std::string failure;
    std::call_once(once, [this] {
        ort::Status* status = api_.CreateEnv(kLoggingWarning, "default", &env);
        if (status) {
            failure = api_.GetErrorMessage(status);
            api_.ReleaseStatus(status);
            env = nullptr;
        }
    });
    if (!env)
        throw OcrError(failure);
    return env;
}

// Registers one CPU arena on the environment, once. False is not an error: OrtSession::load then
// leaves out the setting that makes a session use the environment's allocators.
bool OrtRuntime::shared_arena()
{
    const RuntimeCall call(*this, std::nothrow);
    if (!call)
        return false;
    static std::once_flag once;
    static bool registered = false;
    std::call_once(once, [this] {
        ort::Env* environment = env();
        Owned<ort::MemoryInfo, void (*)(ort::MemoryInfo*)> info{nullptr, api_.ReleaseMemoryInfo};
        if (api_.CreateCpuMemoryInfo(kArenaAllocator, kMemTypeDefault, &info.ptr) != nullptr)
            return;
        const char* keys[] = {"arena_extend_strategy"};
        // Strategy 1 extends the arena by the size requested, where 0 would grow it in powers of
        // two.
        const size_t values[] = {1};
        Owned<ort::ArenaCfg, void (*)(ort::ArenaCfg*)> cfg{nullptr, api_.ReleaseArenaCfg};
        if (ort::Status* s = api_.CreateArenaCfgV2(keys, values, 1, &cfg.ptr)) {
            api_.ReleaseStatus(s);
            return;
        }
        if (ort::Status* s = api_.CreateAndRegisterAllocator(environment, info.ptr, cfg.ptr)) {
            api_.ReleaseStatus(s);
            return;
        }
        registered = true;
    });
    return registered;
}

// Time during which at least one run was active, not the sum of all runs. With one run from 0 to
// 10 ms and another from 4 to 14 ms, the count goes 1, 2, 1, 0 and 14 ms are added at the end, not
// 20. A stretch still under way is counted up to now.
std::chrono::nanoseconds OrtRuntime::inference_wall_time()
{
    std::lock_guard hold(clock_lock_);
    auto busy = busy_;
    if (active_runs_ > 0)
        busy += std::chrono::steady_clock::now() - busy_since_;
    return busy;
}

void OrtRuntime::run_started()
{
    std::lock_guard hold(clock_lock_);
    // Only the step from 0 to 1 starts the clock; a run that joins others must not move
    // busy_since_, or the time before it would be lost.
    if (active_runs_++ == 0)
        busy_since_ = std::chrono::steady_clock::now();
}

void OrtRuntime::run_ended()
{
    std::lock_guard hold(clock_lock_);
    if (--active_runs_ == 0)
        busy_ += std::chrono::steady_clock::now() - busy_since_;
}

// The value is released before the gate is left, so the gate stays entered during the release. A
// tensor that holds no entry makes no runtime call here.
OrtTensor::~OrtTensor()
{
    if (!held_)
        return;
    if (value_)
        rt_->api().ReleaseValue(value_);
    rt_->gate_.leave();
}

// Builds a session for the model file and reads the names of its first input and first output, the
// only ones run_with uses. Each failure carries the model's label in its text.
std::unique_ptr<OrtSession> OrtSession::load(OrtRuntime& rt, const std::string& path, const std::string& label,
                                             unsigned threads)
{
    const std::string prefix = "加载 " + label + " 模型失败: ";
    const ort::Api& api = rt.api();
    // The form that does not throw is used so that the message can be given the prefix.
    const RuntimeCall call(rt, std::nothrow);
    if (!call)
        throw OcrError(prefix + kClosedForExit);
    ort::Env* env = nullptr;
    try {
        env = rt.env();
    } catch (const OcrError& e) {
        throw OcrError(prefix + e.what());
    }
    const bool shared = rt.shared_arena();
    Owned<ort::SessionOptions, void (*)(ort::SessionOptions*)> options{nullptr, api.ReleaseSessionOptions};
    rt.check(api.CreateSessionOptions(&options.ptr), prefix);
    rt.check(api.DisableMemPattern(options.ptr), prefix);
    rt.check(api.SetSessionGraphOptimizationLevel(options.ptr, kOptimiseAll), prefix);
    rt.check(api.SetIntraOpNumThreads(options.ptr, static_cast<int>(threads)), prefix);
    if (shared)
        rt.check(api.AddSessionConfigEntry(options.ptr, "session.use_env_allocators", "1"), prefix);
    // The detection lanes run side by side with the engine pool: threads of one session that spin
    // while they wait take the processors the other lanes' threads need, and on a busy desktop
    // a parallel step then waits for its slowest, descheduled thread. Waiting threads sleep.
    rt.check(api.AddSessionConfigEntry(options.ptr, "session.intra_op.allow_spinning", "0"), prefix);
    ort::Session* raw = nullptr;
    rt.check(api.CreateSession(env, path.c_str(), options.ptr, &raw), prefix);
    // From here the session owns raw, so a check that throws below releases it through the
    // destructor.
    std::unique_ptr<OrtSession> session(new OrtSession(rt, raw));

    size_t inputs = 0, outputs = 0;
    rt.check(api.SessionGetInputCount(raw, &inputs), prefix);
    rt.check(api.SessionGetOutputCount(raw, &outputs), prefix);
    if (inputs == 0 || outputs == 0)
        throw OcrError(prefix + "模型没有输入或输出");
    ort::Allocator* allocator = nullptr;
    rt.check(api.GetAllocatorWithDefaultOptions(&allocator), prefix);
    for (bool input : {true, false}) {
        char* name = nullptr;
        rt.check(input ? api.SessionGetInputName(raw, 0, allocator, &name)
                       : api.SessionGetOutputName(raw, 0, allocator, &name),
                 prefix);
        (input ? session->input_name_ : session->output_name_) = name;
        // The runtime allocated the name, so it goes back to the same allocator once the session
        // has its copy. A failure to free it does not fail the load.
        if (ort::Status* s = api.AllocatorFree(allocator, name))
            api.ReleaseStatus(s);
    }
    return session;
}

OrtSession::~OrtSession()
{
    if (const RuntimeCall call(*rt_, std::nothrow); call)
        rt_->api().ReleaseSession(session_);
}

// The shape the model file declares, not that of a particular run; a dimension the model leaves
// open is reported as -1. Any failure, a value that is not a tensor, or a closed gate gives none
// instead of an exception.
std::optional<std::vector<int64_t>> OrtSession::declared_shape(bool input) const
{
    const RuntimeCall call(*rt_, std::nothrow);
    if (!call)
        return std::nullopt;
    const ort::Api& api = rt_->api();
    Owned<ort::TypeInfo, void (*)(ort::TypeInfo*)> info{nullptr, api.ReleaseTypeInfo};
    ort::Status* s = input ? api.SessionGetInputTypeInfo(session_, 0, &info.ptr)
                           : api.SessionGetOutputTypeInfo(session_, 0, &info.ptr);
    if (s) {
        api.ReleaseStatus(s);
        return std::nullopt;
    }
    // Points into info and is not released separately; it is valid only while info lives.
    const ort::TensorInfo* tensor = nullptr;
    if ((s = api.CastTypeInfoToTensorInfo(info.ptr, &tensor)) || !tensor) {
        if (s)
            api.ReleaseStatus(s);
        return std::nullopt;
    }
    size_t count = 0;
    if ((s = api.GetDimensionsCount(tensor, &count))) {
        api.ReleaseStatus(s);
        return std::nullopt;
    }
    std::vector<int64_t> dims(count);
    if (count > 0 && (s = api.GetDimensions(tensor, dims.data(), count))) {
        api.ReleaseStatus(s);
        return std::nullopt;
    }
    return dims;
}

std::optional<std::vector<int64_t>> OrtSession::input_shape() const
{
    return declared_shape(true);
}

std::optional<std::vector<int64_t>> OrtSession::output_shape() const
{
    return declared_shape(false);
}

OrtTensor OrtSession::run(const std::vector<int64_t>& shape, float* data, size_t count, const std::string& run_failure,
                          const ort::RunOptions* options)
{
    return run_with(shape, data, count, run_failure, options, nullptr);
}

OrtTensor OrtSession::run(const std::vector<int64_t>& shape, float* data, size_t count, const std::string& run_failure,
                          const StoppableRuns& runs)
{
    return run_with(shape, data, count, run_failure, runs.options(), &runs);
}

// Runs the model on one float tensor. With runs given, a stop made before the start ends the call
// without entering the runtime.
OrtTensor OrtSession::run_with(const std::vector<int64_t>& shape, float* data, size_t count,
                               const std::string& run_failure, const ort::RunOptions* options,
                               const StoppableRuns* runs)
{
    if (runs && runs->stopped())
        throw RunsStopped{};
    const RuntimeCall call(*rt_);
    const ort::Api& api = rt_->api();
    Owned<ort::MemoryInfo, void (*)(ort::MemoryInfo*)> info{nullptr, api.ReleaseMemoryInfo};
    rt_->check(api.CreateCpuMemoryInfo(kDeviceAllocator, kMemTypeDefault, &info.ptr));
    Owned<ort::Value, void (*)(ort::Value*)> input{nullptr, api.ReleaseValue};
    // The tensor wraps the caller's buffer without copying it, so data must stay valid until Run
    // returns. The length is in bytes: shape 1×3×640×640 has 1228800 floats, which is 4915200
    // bytes.
    rt_->check(api.CreateTensorWithDataAsOrtValue(info.ptr, data, count * sizeof(float), shape.data(), shape.size(),
                                                  kElementFloat, &input.ptr));
    const char* in_names[] = {input_name_.c_str()};
    const char* out_names[] = {output_name_.c_str()};
    const ort::Value* inputs[] = {input.ptr};
    // Left null so that the runtime allocates the output itself, in the shape the run produces.
    ort::Value* output = nullptr;
    rt_->run_started();
    ort::Status* status = api.Run(session_, options, in_names, inputs, 1, out_names, 1, &output);
    // Comes before anything that can throw; otherwise a failed run would leave active_runs_ above
    // zero and the clock running.
    rt_->run_ended();
    // The stop is marked before the runtime is told, so a run it ended finds it marked here.
    if (status && runs && runs->stopped()) {
        // Any failure after a stop counts as the stop, whatever its status says. A run that
        // finished in spite of the stop has a null status and still returns its result.
        api.ReleaseStatus(status);
        throw RunsStopped{};
    }
    rt_->check(status, run_failure);
    // Takes the output over at once, so the checks below can throw without losing it. Its gate
    // entry outlasts the one of this call and ends with the tensor.
    OrtTensor result(*rt_, output);
    if (!result.held())
        throw OcrError(kClosedForExit);

    Owned<ort::TensorInfo, void (*)(ort::TensorInfo*)> shape_info{nullptr, api.ReleaseTensorTypeAndShapeInfo};
    rt_->check(api.GetTensorTypeAndShape(output, &shape_info.ptr));
    int type = 0;
    rt_->check(api.GetTensorElementType(shape_info.ptr, &type));
    if (type != kElementFloat)
        throw OcrError("输出张量不是 float 类型");
    size_t dims = 0;
    rt_->check(api.GetDimensionsCount(shape_info.ptr, &dims));
    result.shape.resize(dims);
    if (dims > 0)
        rt_->check(api.GetDimensions(shape_info.ptr, result.shape.data(), dims));
    rt_->check(api.GetTensorShapeElementCount(shape_info.ptr, &result.count));
    void* raw = nullptr;
    rt_->check(api.GetTensorMutableData(output, &raw));
    // Points into the runtime's value and is readable only as long as the tensor lives.
    result.data = static_cast<const float*>(raw);
    return result;
}

std::optional<std::string> OrtSession::metadata(const std::string& key) const
{
    const RuntimeCall call(*rt_);
    const ort::Api& api = rt_->api();
    Owned<ort::ModelMetadata, void (*)(ort::ModelMetadata*)> meta{nullptr, api.ReleaseModelMetadata};
    rt_->check(api.SessionGetModelMetadata(session_, &meta.ptr));
    ort::Allocator* allocator = nullptr;
    rt_->check(api.GetAllocatorWithDefaultOptions(&allocator));
    char* value = nullptr;
    rt_->check(api.ModelMetadataLookupCustomMetadataMap(meta.ptr, allocator, key.c_str(), &value));
    // A null value without an error means that the model has no such key.
    if (!value)
        return std::nullopt;
    std::string text(value);
    if (ort::Status* s = api.AllocatorFree(allocator, value))
        api.ReleaseStatus(s);
    if (!is_valid_utf8(text))
        throw OcrError("模型元数据不是有效的 UTF-8");
    return text;
}

// With the gate closed the options are left unreleased, since the runtime must not be called any
// more.
void RunOptionsDeleter::operator()(ort::RunOptions* options) const
{
    if (const RuntimeCall call(*rt, std::nothrow); call)
        rt->api().ReleaseRunOptions(options);
}

// Options for a run that gives the CPU arena's unused memory back when it ends. The result is null
// if any step fails.
ShrinkRunOptions make_shrink_run_options(const OrtRuntime& rt)
{
    const RuntimeCall call(rt, std::nothrow);
    if (!call)
        return ShrinkRunOptions(nullptr, RunOptionsDeleter{&rt});
    const ort::Api& api = rt.api();
    ort::RunOptions* raw = nullptr;
    if (ort::Status* s = api.CreateRunOptions(&raw)) {
        api.ReleaseStatus(s);
        return ShrinkRunOptions(nullptr, RunOptionsDeleter{&rt});
    }
    ShrinkRunOptions options(raw, RunOptionsDeleter{&rt});
    if (ort::Status* s = api.AddRunConfigEntry(raw, "memory.enable_memory_arena_shrinkage", "cpu:0")) {
        api.ReleaseStatus(s);
        // Options without the shrink entry would run without shrinking, so they are dropped and
        // the caller gets null.
        options.reset();
    }
    return options;
}

// Without options, because the gate is closed or creation failed, the object still works: stop
// then only sets the flag, which run_with reads before it starts a run.
StoppableRuns::StoppableRuns(const OrtRuntime& rt) : rt_(&rt), options_(nullptr, RunOptionsDeleter{&rt})
{
    const RuntimeCall call(rt, std::nothrow);
    if (!call)
        return;
    ort::RunOptions* raw = nullptr;
    if (ort::Status* s = rt.api().CreateRunOptions(&raw))
        rt.api().ReleaseStatus(s);
    else
        options_.reset(raw);
}

// Ends the run under way and keeps later ones from starting. The exchange lets only the first call
// through to the runtime. Without options a run under way goes on to its end, and the next one
// throws RunsStopped.
void StoppableRuns::stop()
{
    if (stopped_.exchange(true) || !options_)
        return;
    if (const RuntimeCall call(*rt_, std::nothrow); call)
        if (ort::Status* s = rt_->api().RunOptionsSetTerminate(options_.get()))
            rt_->api().ReleaseStatus(s);
}

// The dimensions 1, 3, 48 and 320 give "[1, 3, 48, 320]"; an empty shape gives "[]".
std::string format_shape(const std::vector<int64_t>& shape)
{
    std::string out = "[";
    for (size_t i = 0; i < shape.size(); ++i) {
        if (i)
            out += ", ";
        out += std::to_string(shape[i]);
    }
    return out + "]";
}

} // namespace velqa::ocr
