// The dispatch of a command word to its command, after the checks every command shares.
#include "updater/updater_job.h"
#include "updater/updater_paths.h"

namespace velqa::updater {

// A returned Status that holds a failure means the command failed; an empty one means success.
Status run_command(const std::string& command, UpdaterJob& job)
{
    // Answered before any option is required, and with an empty transaction, as the version
    // belongs to no installation.
    if (command == "--version") {
        Json data;
        data["version"] = kUpdaterVersion;
        data["test_build"] = job.config.test_build;
        return job.events.write("version", "", data);
    }
    // The worker takes its executable path from its request file, so it branches off before
    // "--install-exe" is demanded.
    if (command == "worker")
        return run_worker(job);
    // Tested ahead of the options, so a mistyped command is reported as unknown and not as lacking
    // "--install-exe".
    if (command != "check" && command != "download" && command != "apply" && command != "recover" &&
        command != "download-model")
        return Failure{"arguments", "未知命令"};
    Result<std::string> given = required_option(job.options, "--install-exe");
    if (!given.ok())
        return given.failure();
    Result<std::string> install_exe = canonical_install_exe(given.value());
    if (!install_exe.ok())
        return install_exe.failure();
    if (command == "check")
        return run_check(job, install_exe.value());
    if (command == "apply")
        return run_apply(job, install_exe.value());
    if (command == "recover")
        return run_recover(job, install_exe.value());
    if (command == "download-model")
        return run_download_model(job, install_exe.value());
    // Only "download" is left: a word added to the list above without its own branch would end up
    // here.
    return run_download(job, install_exe.value());
}

Result<Variant> variant_option(const UpdaterJob& job)
{
    Result<std::string> text = required_option(job.options, "--variant");
    if (!text.ok())
        return text.failure();
    return parse_variant(text.value());
}

} // namespace velqa::updater
