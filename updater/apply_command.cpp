// "apply": the launcher. Proves that the staged release belongs to this installation, starts a
// worker copy of the updater that will outlive the application, and hands the installation to
// it once the application says "go".
#include "platform/base/detached_start.h"
#include "platform/base/plain_files.h"
#include "platform/base/process_environment.h"
#include "platform/base/process_table.h"
#include "updater/control_channel.h"
#include "updater/durable_copy.h"
#include "updater/exe_architecture.h"
#include "updater/handshake_files.h"
#include "updater/updater_job.h"
#include "updater/updater_paths.h"
#include "updater/version.h"
#include "updater/worker_request.h"

#include <charconv>
#include <memory>
#include <string>
#include <vector>

namespace velqa::updater {

namespace base = platform::base;

namespace {

// 4194304 bytes. The record is read whole into memory, so its size is bounded first.
constexpr std::size_t kMaxPreparedBytes = 4 * 1048576;
// The waits of hand_over in the order they run: for the worker to be ready, for the application's
// command, for the worker to accept. Together they allow up to 100 seconds.
constexpr auto kReadyLimit = std::chrono::seconds(30);
constexpr auto kControlLimit = std::chrono::seconds(60);
constexpr auto kAcceptLimit = std::chrono::seconds(10);

Failure not_this_installation()
{
    return {"version", "下载结果不属于当前安装或版本"};
}

// Takes the whole text as a decimal number or refuses it: from_chars stops at the first character
// it cannot use, so "412x" fails the end check, and 4294967296 fails as out of range. A missing
// option and an empty one give the same failure. The number is only a claim until take_processes
// finds it in its list.
Result<std::uint32_t> parent_pid(const UpdaterJob& job)
{
    const Failure invalid{"arguments", "进程号无效"};
    const std::string* text = optional_option(job.options, "--parent-pid");
    if (text == nullptr || text->empty())
        return invalid;
    std::uint32_t pid = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), pid);
    if (error != std::errc() || end != text->data() + text->size())
        return invalid;
    return pid;
}

// The prepared download, proved by its signed manifest to be the release for this installation,
// variant and version; the request of the worker without its processes.
Result<WorkerRequest> staged_release(UpdaterJob& job, const std::string& install_exe, const std::string& folder)
{
    Result<std::string> current = required_option(job.options, "--current-version");
    if (!current.ok())
        return current.failure();
    Result<Variant> variant = variant_option(job);
    if (!variant.ok())
        return variant.failure();
    Result<std::string> prepared_path = child_path(folder, "prepared.json");
    Result<std::string> staged = child_path(folder, "app.exe");
    if (!prepared_path.ok())
        return prepared_path.failure();
    if (!staged.ok())
        return staged.failure();
    std::string text;
    if (base::FileError error = base::read_small_file(prepared_path.value(), kMaxPreparedBytes, text))
        return file_failure(error);
    const Json prepared = Json::parse(text, nullptr, false);
    // Parsing without exceptions turns broken JSON into a discarded value, which is not an object.
    // The record must also name this executable and this running version: a download prepared
    // under 1.2.0 is refused once the application runs 1.2.1.
    if (!prepared.is_object() || !prepared.contains("release") || prepared.value("executable", "") != install_exe ||
        prepared.value("current_version", "") != current.value())
        return not_this_installation();
    // Dumped back to text so that the nested release passes through the same parser as the release
    // file of a download.
    Result<ReleaseRecord> release = parse_release(prepared["release"].dump());
    if (!release.ok())
        return release.failure();
    Result<ReleaseManifest> manifest =
        transaction_manifest(folder, release.value(), variant.value(), job.config.public_key);
    if (!manifest.ok())
        return manifest.failure();
    // The expected package name is rebuilt from the installed executable's architecture, so a
    // release for another architecture or variant fails here. The offered version must be strictly
    // greater: 1.3.0 over 1.3.0 compares as 0 and is refused, as is an older one.
    Result<std::string> arch = exe_architecture(install_exe);
    Result<Version> offered = parse_version(manifest.value().tag_name);
    Result<Version> installed = parse_version(current.value());
    if (!arch.ok() || !offered.ok() || !installed.ok() ||
        manifest.value().asset_name != package_name(variant.value(), manifest.value().tag_name, arch.value()) ||
        compare_versions(offered.value(), installed.value()) <= 0)
        return not_this_installation();
    WorkerRequest request;
    request.executable = install_exe;
    request.transaction_folder = folder;
    request.staged = staged.value();
    // Taken from the manifest, not from the "staged_hash" that prepared.json also holds.
    request.staged_hash = manifest.value().executable.sha256;
    request.variant = variant.value();
    request.release = release.value();
    if (const std::string* message = optional_option(job.options, "--failure-message"))
        request.failure_message = *message;
    return request;
}

// The running application that asked, among the processes of the installation.
Status take_processes(const UpdaterJob& job, WorkerRequest& request)
{
    Result<std::uint32_t> parent = parent_pid(job);
    if (!parent.ok())
        return parent.failure();
    Result<std::vector<ProcessIdentity>> processes = same_path_processes(request.executable);
    if (!processes.ok())
        return processes.failure();
    // With parent 4120 and processes 4120 and 4188 the request is accepted and records both, not
    // just the one that asked. With 4188 alone it is refused.
    bool asked = false;
    for (const ProcessIdentity& identity : processes.value())
        asked = asked || identity.pid == parent.value();
    if (!asked)
        return Failure{"process", "调用进程不属于当前主程序"};
    request.processes = processes.value();
    // start_worker copies the program from this identity's image path, so this has to be filled
    // before it runs.
    Result<ProcessIdentity> launcher = own_identity();
    if (!launcher.ok())
        return launcher.failure();
    request.launcher = launcher.value();
    return std::nullopt;
}

// The request is on disk before the worker starts, because the command line gives the worker
// little more than its folder. The program runs from a copy in that folder, and the returned watch
// lets run_apply cancel the worker later.
Result<ProcessWatch> start_worker(const UpdaterJob& job, const WorkerFolder& worker, const WorkerRequest& request)
{
    if (Status failed = write_json_file(worker.file("request.json"), worker_request_json(request)))
        return *failed;
    const std::string program = worker.file("velqa_updater");
    base::FileStatus like;
    if (base::FileError error = base::file_status(request.launcher.image, like))
        return file_failure(error);
    // The copy takes its owner from the launcher's image but not its mode: the owner alone may
    // read, write and execute it.
    like.mode = 0700;
    if (Status failed = copy_durably(job.config, request.launcher.image, program, like))
        return *failed;
    std::vector<std::string> arguments{"worker", "--worker-dir", worker.path()};
    // The worker's result speaks the language the application asked for.
    if (const std::string* language = optional_option(job.options, "--language"))
        arguments.insert(arguments.end(), {"--language", *language});
    std::uint32_t pid = 0;
    if (base::FileError error = base::start_detached(program, arguments, "", pid))
        return Failure{"worker", "无法启动更新 worker: " + error.text};
    base::FileError error;
    ProcessWatch watch = ProcessWatch::open(pid, error);
    if (error)
        return Failure{"process", "等待进程失败"};
    return watch;
}

// Each step waits for the one before: the worker is ready, the application hears "ready", the
// application answers, go.json releases the worker, accepted.json confirms it. Any failure ends
// the sequence, and run_apply decides from accepted.json whether the worker must still be stopped.
Status hand_over(UpdaterJob& job, ControlChannel& channel, const WorkerFolder& worker)
{
    if (Status failed = worker.wait_for_ready(kReadyLimit))
        return failed;
    Json ready;
    ready["worker"] = worker.identifier();
    if (Status failed = job.emit("ready", ready))
        return failed;
    // Nothing means that 60 seconds passed in silence. A failure inside the result is a refused
    // line or the end of input, so an application that closes its end before answering does not
    // count as "go".
    std::optional<Result<ControlCommand>> command = channel.receive(kControlLimit);
    if (!command)
        return Failure{"cancelled", "交接已取消或超时"};
    if (!command->ok())
        return command->failure();
    if (command->value() == ControlCommand::cancel)
        return Failure{"cancelled", "更新已取消"};
    if (Status failed = worker.write_flag("go.json", "go"))
        return failed;
    if (!worker.wait_for("accepted.json", kAcceptLimit))
        return Failure{"timeout", "更新交接超时"};
    Json handed;
    handed["worker"] = worker.identifier();
    handed["result"] = worker.file("result.json");
    return job.emit("handed_off", handed);
}

} // namespace

Status run_apply(UpdaterJob& job, const std::string& install_exe)
{
    // Opened before the checks, so a command or a closed input that comes while they run is queued
    // and found by the later receive.
    ControlChannel channel(job.transaction, base::read_standard_input);
    Result<std::string> transaction = required_option(job.options, "--transaction");
    if (!transaction.ok())
        return transaction.failure();
    Result<std::string> root = cache_root(job.options);
    if (!root.ok())
        return root.failure();
    Result<std::string> folder = transaction_folder(root.value(), transaction.value());
    if (!folder.ok())
        return folder.failure();
    Result<WorkerRequest> request = staged_release(job, install_exe, folder.value());
    if (!request.ok())
        return request.failure();
    Result<WorkerFolder> worker = WorkerFolder::create(root.value());
    if (!worker.ok())
        return worker.failure();
    // No worker has been started yet, so removing its folder is all the cleaning up that a failure
    // needs.
    Status failed = take_processes(job, request.value());
    if (failed) {
        remove_plain_folder(worker.value().path());
        return failed;
    }
    Result<ProcessWatch> started = start_worker(job, worker.value(), request.value());
    if (!started.ok())
        return started.failure();
    failed = hand_over(job, channel, worker.value());
    // Once accepted.json exists the installation is the worker's. A failure after that, such as
    // "handed_off" not being written, is still returned but must not cancel a worker that may
    // already be replacing files.
    if (failed && !worker.value().exists("accepted.json"))
        worker.value().cancel(started.value());
    return failed;
}

} // namespace velqa::updater
