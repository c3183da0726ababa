// "check": the feed's latest signed release for this variant and architecture, and whether it is
// newer than the running version.
#include "updater/exe_architecture.h"
#include "updater/release_feed.h"
#include "updater/updater_job.h"
#include "updater/version.h"

namespace velqa::updater {

Status run_check(UpdaterJob& job, const std::string& install_exe)
{
    if (Status failed = job.emit("started"))
        return failed;
    Result<std::string> arch = exe_architecture(install_exe);
    if (!arch.ok())
        return arch.failure();
    Result<Variant> variant = variant_option(job);
    if (!variant.ok())
        return variant.failure();
    Result<std::string> current_text = required_option(job.options, "--current-version");
    if (!current_text.ok())
        return current_text.failure();

    Result<ReleaseRecord> release = fetch_release(job.config, variant.value(), arch.value());
    if (!release.ok())
        return release.failure();
    // The current version is parsed only after the fetch, so a malformed one is reported after the
    // feed has answered, and after a malformed tag.
    Result<Version> offered = parse_version(release.value().tag_name);
    if (!offered.ok())
        return offered.failure();
    Result<Version> current = parse_version(current_text.value());
    if (!current.ok())
        return current.failure();
    // Strictly newer: 1.4.0 offered to 1.4.0 compares as 0 and gives "up_to_date", and so does an
    // older release. Both events carry the release record, so the application can show it either
    // way.
    const bool newer = compare_versions(offered.value(), current.value()) > 0;
    return job.emit(newer ? "available" : "up_to_date", release_json(release.value()));
}

} // namespace velqa::updater
