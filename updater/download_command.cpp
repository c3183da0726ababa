// "download": fetches the package of a signed release, proves it against the manifest, takes the
// new executable out of it and records the result in the transaction folder.
#include "platform/base/plain_files.h"
#include "platform/base/process_environment.h"
#include "updater/control_channel.h"
#include "updater/exe_architecture.h"
#include "updater/fetch_file.h"
#include "updater/package_archive.h"
#include "updater/release_manifest.h"
#include "updater/updater_job.h"
#include "updater/updater_paths.h"
#include "updater/version.h"

#include <memory>

namespace velqa::updater {

namespace base = platform::base;

namespace {

constexpr std::size_t kMaxReleaseFileBytes = 4 * 1048576;

// Gathered in two steps: read_request fills the fields from the options and the release file, and
// run_download adds the manifest once it is verified. stage and keep_record need that manifest;
// check_fit runs before it exists.
struct DownloadRequest {
    std::string install_exe;
    std::string arch;
    Variant variant = Variant::lite;
    ReleaseRecord release;
    ReleaseManifest manifest;
    std::string current_version;
};

// The architecture comes from the installed executable itself rather than from an option. Versions
// are kept as text here and parsed in check_fit.
Result<DownloadRequest> read_request(UpdaterJob& job, const std::string& install_exe)
{
    DownloadRequest request;
    request.install_exe = install_exe;
    Result<std::string> arch = exe_architecture(install_exe);
    if (!arch.ok())
        return arch.failure();
    request.arch = arch.value();
    Result<Variant> variant = variant_option(job);
    if (!variant.ok())
        return variant.failure();
    request.variant = variant.value();
    Result<std::string> release_file = required_option(job.options, "--release-file");
    if (!release_file.ok())
        return release_file.failure();
    std::string text;
    // The file is read whole, so it is limited to 4194304 bytes.
    if (base::FileError error = base::read_small_file(release_file.value(), kMaxReleaseFileBytes, text))
        return file_failure(error);
    Result<ReleaseRecord> release = parse_release(text);
    if (!release.ok())
        return release.failure();
    request.release = release.value();
    Result<std::string> current = required_option(job.options, "--current-version");
    if (!current.ok())
        return current.failure();
    request.current_version = current.value();
    return request;
}

Status check_fit(const DownloadRequest& request)
{
    const Failure mismatch{"version", "下载版本或架构不匹配"};
    Result<Version> offered = parse_version(request.release.tag_name);
    Result<Version> current = parse_version(request.current_version);
    // A malformed current version keeps its own failure, while a malformed release tag counts as a
    // mismatch below.
    if (!current.ok())
        return current.failure();
    // An installed 2.1.0 accepts 2.2.0 but neither 2.1.0 nor 2.0.9. The asset name is rebuilt from
    // variant, tag and architecture, so a release that states the right architecture but names
    // another package is refused as well.
    if (!offered.ok() || request.release.arch != request.arch ||
        request.release.asset_name != package_name(request.variant, request.release.tag_name, request.arch) ||
        compare_versions(offered.value(), current.value()) <= 0)
        return mismatch;
    return std::nullopt;
}

// The package into package.zip, then the executable into app.exe, each proved by the manifest.
Status stage(UpdaterJob& job, const DownloadRequest& request, const std::string& folder,
             const std::atomic<bool>& cancel)
{
    Result<std::string> package = child_path(folder, "package.zip");
    Result<std::string> staged = child_path(folder, "app.exe");
    if (!package.ok())
        return package.failure();
    if (!staged.ok())
        return staged.failure();

    Sha256 digest;
    // The digest is handed to the fetch and finished after it, so the package need not be read a
    // second time to be hashed. The manifest's package size goes along as well.
    const FetchTarget target{package.value(), request.manifest.package.size, true, &digest};
    FetchProgress progress;
    progress.report = [&job](std::uint64_t received, std::uint64_t total, const std::string& source) {
        Json data;
        data["received"] = received;
        data["total"] = total;
        data["source"] = source;
        job.emit("progress", data);
    };
    if (Status failed = fetch_file(job.config, request.release.artifact.urls, target, progress, cancel))
        return failed;
    // A cancel may arrive after the last byte, when the fetch no longer looks at the flag.
    if (cancel.load())
        return cancelled_failure();
    // Compared before the archive is opened, so extraction works only on a package whose hash the
    // manifest gives.
    if (digest.finish_hex() != request.manifest.package.sha256)
        return signature_failure();

    const std::string member(variant_prefix(request.variant));
    // The executable has its own size and hash in the manifest, so the extracted file is checked
    // again below, together with its architecture.
    Result<ExtractedFile> extracted = extract_root_member(package.value(), member, staged.value());
    if (!extracted.ok())
        return extracted.failure();
    Result<std::string> arch = exe_architecture(staged.value());
    Status refused;
    if (!arch.ok())
        refused = arch.failure();
    else if (arch.value() != request.arch)
        refused = Failure{"architecture", "新版 EXE 架构与已安装应用不匹配"};
    else if (extracted.value().size != request.manifest.executable.size ||
             extracted.value().sha256 != request.manifest.executable.sha256)
        refused = signature_failure();
    // A refused app.exe is deleted here, and run_download then removes the rest of the folder.
    if (refused) {
        base::remove_file(staged.value());
        return refused;
    }
    // From here on app.exe is what counts; applying the update does not use the package.
    if (base::FileError error = base::remove_file(package.value()))
        return file_failure(error);
    return std::nullopt;
}

// prepared.json goes last because staged_release starts from it: a folder where an earlier write
// failed has no record and cannot be applied.
Status keep_record(const DownloadRequest& request, const std::string& folder)
{
    Result<std::string> manifest = child_path(folder, "manifest.json");
    Result<std::string> signature = child_path(folder, "manifest.json.sig");
    Result<std::string> prepared = child_path(folder, "prepared.json");
    for (const auto* path : {&manifest, &signature, &prepared}) {
        if (!path->ok())
            return path->failure();
    }
    // Written as the decoded bytes, not as JSON built anew, since a signature holds only for the
    // exact bytes it was made over.
    if (Status failed = write_file_atomically(manifest.value(), base64_decode(request.release.artifact.manifest)))
        return failed;
    if (Status failed = write_file_atomically(signature.value(), base64_decode(request.release.artifact.signature)))
        return failed;
    // The executable path and version are what staged_release later compares with its own job,
    // which ties the download to this installation.
    Json record;
    record["executable"] = request.install_exe;
    record["current_version"] = request.current_version;
    record["release"] = release_json(request.release);
    record["staged_hash"] = request.manifest.executable.sha256;
    return write_json_file(prepared.value(), record);
}

} // namespace

Status run_download(UpdaterJob& job, const std::string& install_exe)
{
    if (Status failed = job.emit("started"))
        return failed;
    // Shared ownership, because the channel's reading thread may outlive this function and still
    // raise the flag.
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    // Kept for its flag alone; receive is not called here. Any first outcome raises it, so a
    // "cancel", a refused line and the application closing its end all stop the download.
    ControlChannel channel(job.transaction, base::read_standard_input, cancel);

    Result<DownloadRequest> request = read_request(job, install_exe);
    if (!request.ok())
        return request.failure();
    // The cheap comparisons come first, then the manifest's proof, and only then are folders
    // created and the package fetched.
    if (Status failed = check_fit(request.value()))
        return failed;
    Result<ReleaseManifest> manifest =
        verified_manifest(request.value().release, request.value().variant, job.config.public_key);
    if (!manifest.ok())
        return manifest.failure();
    request.value().manifest = manifest.value();

    Result<std::string> root = cache_root(job.options);
    if (!root.ok())
        return root.failure();
    if (base::FileError error = base::make_folders(root.value(), 0700))
        return file_failure(error);
    Result<std::string> folder = transaction_folder(root.value(), job.transaction);
    if (!folder.ok())
        return folder.failure();
    // Made only after the checks, so a failure before this point leaves no transaction folder to
    // remove.
    if (base::FileError error = base::make_folder(folder.value(), 0700))
        return file_failure(error);

    Status failed = stage(job, request.value(), folder.value(), *cancel);
    if (!failed)
        failed = keep_record(request.value(), folder.value());
    // Covers a cancel as well as a failure: the whole transaction folder goes, with any partial
    // package, and the caller still gets the first failure.
    if (failed) {
        remove_plain_folder(folder.value());
        return failed;
    }
    return job.emit("downloaded");
}

} // namespace velqa::updater
