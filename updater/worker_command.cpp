// "worker": the copy of the updater that outlives the application. It proves the staged release
// and the application's processes, prepares the attempt in the journal, and once handed over
// waits for the application to end, replaces its executable and starts the new version.
// It reports through "result.json" only: its streams lead nowhere.
#include "platform/base/plain_files.h"
#include "updater/durable_copy.h"
#include "updater/handshake_files.h"
#include "updater/install_journal.h"
#include "updater/updater_job.h"
#include "updater/updater_paths.h"
#include "updater/worker_request.h"

#include <thread>

namespace velqa::updater {

namespace base = platform::base;

namespace {

constexpr std::size_t kMaxRequestBytes = 4 * 1048576;
constexpr auto kGoLimit = std::chrono::seconds(70);
constexpr auto kWorkerCommandPoll = std::chrono::milliseconds(25);

Failure cancelled()
{
    return {"cancelled", "更新已取消"};
}

Result<WorkerRequest> worker_command_read_request(const WorkerFolder& worker)
{
    std::string text;
    if (base::FileError error = base::read_small_file(worker.file("request.json"), kMaxRequestBytes, text))
        return file_failure(error);
    return parse_worker_request(text);
}

// The staged file must still be the signed executable of the transaction.
Result<std::string> signed_hash(const UpdaterJob& job, const WorkerRequest& request)
{
    Result<ReleaseManifest> manifest =
        transaction_manifest(request.transaction_folder, request.release, request.variant, job.config.public_key);
    if (!manifest.ok())
        return manifest.failure();
    if (manifest.value().executable.sha256 != request.staged_hash)
        return signature_failure();
    Result<std::string> staged = file_sha256(request.staged);
    if (!staged.ok() || staged.value() != request.staged_hash)
        return Failure{"conflict", "下载结果已改变"};
    return request.staged_hash;
}

// Until "go.json": a cancel, the launcher's end or the time limit roll the attempt back.
Status wait_for_go(const WorkerFolder& worker, const ProcessWatch& launcher)
{
    const auto deadline = std::chrono::steady_clock::now() + kGoLimit;
    for (;;) {
        if (worker.exists("cancel.json"))
            return cancelled();
        const ProcessWatch::State state = launcher.state();
        if (state == ProcessWatch::State::failed)
            return Failure{"process", "等待进程失败"};
        if (state == ProcessWatch::State::ended || std::chrono::steady_clock::now() > deadline)
            return cancelled();
        if (worker.exists("go.json"))
            return worker.write_flag("accepted.json", "accepted");
        std::this_thread::sleep_for(kWorkerCommandPoll);
    }
}

// Replaces the executable; when that fails the attempt is rolled back and, when nothing runs the
// installation any more, the program in place is started again.
Status install(const InstallJournal& journal, const WorkerRequest& request, const std::string& attempt,
               const std::vector<ProcessWatch>& application, const std::string& hash)
{
    Status failed = journal.replace_executable(attempt, application, hash);
    if (!failed)
        return std::nullopt;
    journal.recover(attempt);
    Result<std::vector<ProcessIdentity>> running = same_path_processes(request.executable);
    if (running.ok() && running.value().empty())
        journal.start_program();
    return failed;
}

Status work(UpdaterJob& job, const WorkerFolder& worker)
{
    Result<WorkerRequest> request = worker_command_read_request(worker);
    if (!request.ok())
        return request.failure();
    Result<std::string> install_exe = canonical_install_exe(request.value().executable);
    if (!install_exe.ok())
        return install_exe.failure();
    if (install_exe.value() != request.value().executable)
        return Failure{"path", "主程序路径无效"};
    Result<InstallJournal> journal = InstallJournal::open(job.config, install_exe.value());
    if (!journal.ok())
        return journal.failure();
    Result<base::FileLock> lock = journal.value().lock();
    if (!lock.ok())
        return lock.failure();
    Result<std::string> hash = signed_hash(job, request.value());
    if (!hash.ok())
        return hash.failure();
    Result<std::vector<ProcessWatch>> application = open_identities(request.value().processes);
    if (!application.ok())
        return application.failure();
    Result<std::vector<ProcessWatch>> launcher = open_identities({request.value().launcher});
    if (!launcher.ok())
        return launcher.failure();

    const std::string& attempt = worker.identifier();
    if (Status failed = journal.value().begin_attempt(attempt, request.value().staged, hash.value())) {
        journal.value().recover(attempt);
        return failed;
    }
    Status failed = worker.write_flag("ready.json", "ready");
    if (!failed)
        failed = wait_for_go(worker, launcher.value().front());
    if (!failed)
        failed = install(journal.value(), request.value(), attempt, application.value(), hash.value());
    if (failed) {
        journal.value().recover(attempt);
        return failed;
    }
    if (Status unfinished = journal.value().finish_attempt(attempt))
        return unfinished;
    // A transaction folder with anything but plain files in it is left for the cache collection.
    remove_plain_folder(request.value().transaction_folder);
    return std::nullopt;
}

} // namespace

Status run_worker(UpdaterJob& job)
{
    Result<std::string> folder = required_option(job.options, "--worker-dir");
    if (!folder.ok())
        return folder.failure();
    Result<WorkerFolder> worker = WorkerFolder::open(folder.value());
    if (!worker.ok())
        return worker.failure();
    const Status failed = work(job, worker.value());
    Json result;
    if (failed) {
        result["event"] = "error";
        result["code"] = failed->code;
        result["message"] = localized_message(failed->message, job.language);
    } else {
        result["event"] = "complete";
    }
    if (Status unwritten = write_json_file(worker.value().file("result.json"), result))
        return failed ? failed : unwritten;
    return failed;
}

} // namespace velqa::updater
