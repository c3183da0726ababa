#pragma once
// One run of the updater: its configuration, event writer, transaction and options, and the
// commands it dispatches to.

#include "updater/command_line.h"
#include "updater/event_writer.h"
#include "updater/failure.h"
#include "updater/message_language.h"
#include "updater/release_record.h"
#include "updater/updater_config.h"

#include <string>

namespace velqa::updater {

inline constexpr const char* kUpdaterVersion = "0.3.0";

struct UpdaterJob {
    const UpdaterConfig& config;
    EventWriter& events;
    std::string transaction;
    OptionMap options;
    // The language of the messages the job hands on: its "error" event's, the worker's result.
    MessageLanguage language = MessageLanguage::chinese;

    Status emit(std::string_view event, const Json& data = Json::object())
    {
        return events.write(event, transaction, data);
    }
};

Status run_command(const std::string& command, UpdaterJob& job);
// "--variant", required, "full" or "lite".
Result<Variant> variant_option(const UpdaterJob& job);
Status run_check(UpdaterJob& job, const std::string& install_exe);
Status run_download(UpdaterJob& job, const std::string& install_exe);
Status run_apply(UpdaterJob& job, const std::string& install_exe);
Status run_recover(UpdaterJob& job, const std::string& install_exe);
// Reports through the worker folder's "result.json", not through events.
Status run_worker(UpdaterJob& job);
Status run_download_model(UpdaterJob& job, const std::string& install_exe);

} // namespace velqa::updater
