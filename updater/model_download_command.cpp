// "download-model": fetches the files of an OCR model or of the inference runtime into a fresh
// staging folder inside the models folder and checks every file's size and digest; the
// application moves them into place.
#include "platform/base/plain_files.h"
#include "platform/base/process_environment.h"
#include "updater/control_channel.h"
#include "updater/fetch_file.h"
#include "updater/model_archive.h"
#include "updater/model_request.h"
#include "updater/updater_job.h"
#include "updater/updater_paths.h"

#include <memory>

namespace velqa::updater {

namespace base = platform::base;

namespace {

// Caps the request file given with "--model-file", not the models themselves: 1048576 bytes is 1
// MiB of JSON. Each model's own size is limited by the field rules of the request.
constexpr std::size_t kMaxModelFileBytes = 1048576;

// Reads, parses and checks in that order, and the first step that fails decides the failure. A
// request returned from here has passed every field rule, so the functions below use its names and
// sizes without testing them again.
Result<ModelRequest> read_model_request(const UpdaterJob& job)
{
    Result<std::string> file = required_option(job.options, "--model-file");
    if (!file.ok())
        return file.failure();
    std::string text;
    if (base::FileError error = base::read_small_file(file.value(), kMaxModelFileBytes, text))
        return file_failure(error);
    Result<ModelRequest> request = parse_model_request(text);
    if (!request.ok())
        return request;
    if (Status failed = check_model_request(request.value()))
        return *failed;
    return request;
}

// "--models-dir" when the application keeps its models elsewhere, else "models" beside the
// executable.
Result<std::string> models_folder(const UpdaterJob& job, const std::string& install_exe)
{
    // An option that is given must be an absolute path, so the result does not depend on the
    // working directory. Without the option, "/opt/app/velqa" gives "/opt/app/models".
    if (const std::string* given = optional_option(job.options, "--models-dir")) {
        if (!base::is_absolute_path(*given))
            return Failure{"arguments", "模型目录必须是绝对路径"};
        return *given;
    }
    return install_exe.substr(0, install_exe.find_last_of('/')) + "/models";
}

Failure file_hash_failure(const ModelFileRecord& record)
{
    return {"hash", "下载的文件校验失败: " + record.name};
}

// The record's file, fetched (and for a packed file taken out of its archive) into target.
Status fetch_record(UpdaterJob& job, const ModelFileRecord& record, const std::string& target, FetchProgress& progress,
                    const std::atomic<bool>& cancel)
{
    // A packed file is first stored beside its target: "det.onnx" arrives as "det.onnx.zip" and is
    // unpacked into "det.onnx". An unpacked file is fetched straight into target.
    const std::string fetched = record.archive ? target + ".zip" : target;
    Sha256 digest;
    const FetchTarget into{fetched, record.transfer_size(), true, &digest};
    if (Status failed = fetch_file(job.config, record.urls, into, progress, cancel))
        return failed;
    // The extraction below is not given the cancel flag, so this is the last look at it before a
    // possibly long unpacking.
    if (cancel.load())
        return cancelled_failure();
    std::string sha256 = digest.finish_hex();
    if (record.archive) {
        // The digest taken during the download is that of the archive here, so it is compared with
        // the archive's value before anything is taken out of it.
        if (sha256 != record.archive->sha256)
            return Failure{"hash", "下载的压缩包校验失败: " + record.name};
        Result<ExtractedMember> member =
            extract_model_member(fetched, record.archive->member, static_cast<std::uint64_t>(record.size), target);
        if (!member.ok())
            return member.failure();
        // The archive has served its purpose once its member is out. Removing it leaves only the
        // requested file under the name the record gives.
        if (base::FileError error = base::remove_file(fetched))
            return file_failure(error);
        // From here sha256 describes the file in target in both cases, so the one comparison below
        // covers packed and unpacked records.
        sha256 = member.value().sha256;
    }
    if (sha256 != record.sha256)
        return file_hash_failure(record);
    return std::nullopt;
}

Status fill_staging(UpdaterJob& job, const ModelRequest& request, const std::string& staging,
                    const std::atomic<bool>& cancel)
{
    FetchProgress progress;
    // The total is summed before the first fetch. The cast in transfer_size() relies on the
    // checked request: an invalid size of -1 would turn into a huge number here.
    for (const ModelFileRecord& record : request.files)
        progress.job_total += record.transfer_size();
    // The callback holds job by reference and lives in progress, which ends with this function, so
    // it cannot outlast the job.
    progress.report = [&job](std::uint64_t received, std::uint64_t total, const std::string& source) {
        Json data;
        data["received"] = received;
        data["total"] = total;
        data["source"] = source;
        job.emit("progress", data);
    };
    for (const ModelFileRecord& record : request.files) {
        Result<std::string> target = child_path(staging, record.name);
        if (!target.ok())
            return target.failure();
        if (Status failed = fetch_record(job, record, target.value(), progress, cancel))
            return failed;
        // Moves the base forward only after a record is complete. With transfers of 300 and 700
        // bytes, job_total is 1000 and done_before is 0 during the first and 300 during the
        // second.
        progress.done_before += record.transfer_size();
    }
    return std::nullopt;
}

// A staging folder left by an earlier run goes before a new one is made.
Status fresh_folder(const std::string& folder)
{
    base::FileStatus status;
    if (base::FileError error = base::file_status(folder, status))
        return file_failure(error);
    // A path that does not exist is reported as a kind, not as an error, so a first run skips the
    // removal. Only the folder of this staging name is cleared; those of other names stay.
    if (status.kind != base::FileKind::missing)
        if (Status failed = remove_plain_folder(folder))
            return failed;
    if (base::FileError error = base::make_folder(folder, 0700))
        return file_failure(error);
    return std::nullopt;
}

} // namespace

Status run_download_model(UpdaterJob& job, const std::string& install_exe)
{
    if (Status failed = job.emit("started"))
        return failed;
    // One flag is shared by the control channel, which receives the pointer, and the fetch loop,
    // which reads it by reference. This function's own share keeps it alive until the return.
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    ControlChannel channel(job.transaction, base::read_standard_input, cancel);

    Result<ModelRequest> request = read_model_request(job);
    if (!request.ok())
        return request.failure();
    Result<std::string> models = models_folder(job, install_exe);
    if (!models.ok())
        return models.failure();
    // Comes after the request and the folder option have been accepted, so a refused command
    // creates no folder.
    if (base::FileError error = base::make_folders(models.value(), 0755))
        return file_failure(error);
    // A staging name "a1" becomes ".download-a1" in the models folder.
    Result<std::string> staging = child_path(models.value(), ".download-" + request.value().staging);
    if (!staging.ok())
        return staging.failure();
    if (Status failed = fresh_folder(staging.value()))
        return failed;
    // Any failed or cancelled fetch takes the whole staging folder with it, including files
    // already verified. The caller receives the fetch's failure, not the outcome of the removal.
    if (Status failed = fill_staging(job, request.value(), staging.value(), *cancel)) {
        remove_plain_folder(staging.value());
        return failed;
    }
    Json data;
    data["staging"] = staging.value();
    return job.emit("downloaded", data);
}

} // namespace velqa::updater
