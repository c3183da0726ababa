#pragma once
// The processes of an installation: which ones run its executable, their identities as the
// worker request carries them, and waiting for exactly those to end.

#include "platform/base/process_table.h"
#include "updater/event_writer.h"
#include "updater/failure.h"

#include <chrono>
#include <string>
#include <vector>

namespace velqa::updater {

using platform::base::ProcessIdentity;
using platform::base::ProcessWatch;

Json identity_json(const ProcessIdentity& identity);
// Code "protocol" when a member is missing or of another type.
Result<ProcessIdentity> parse_identity(const Json& json);

// Every running process whose image is exactly executable (a process still running an image
// that was replaced since counts). Processes whose image cannot be read, those of other users,
// are passed over: they cannot be this user's installation.
Result<std::vector<ProcessIdentity>> same_path_processes(const std::string& executable);

// This process's identity ("无法确认交接进程身份" when it cannot be read).
Result<ProcessIdentity> own_identity();

// One watch per identity, each proved to be that very process after it was opened.
Result<std::vector<ProcessWatch>> open_identities(const std::vector<ProcessIdentity>& identities);

// Checks every watch without waiting, every 50 ms, until all have ended or limit has passed
// ("原程序尚未退出，取消升级", code "exit_timeout").
Status wait_until_ended(const std::vector<ProcessWatch>& watches, std::chrono::milliseconds limit);

} // namespace velqa::updater
