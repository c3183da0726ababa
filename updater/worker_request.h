#pragma once
// What "apply" hands to its worker in "request.json", and the signed digest both of them take
// from the transaction's own manifest rather than from anything the cache says of itself.

#include "updater/event_writer.h"
#include "updater/failure.h"
#include "updater/installed_processes.h"
#include "updater/release_manifest.h"
#include "updater/release_record.h"

#include <optional>
#include <string>
#include <vector>

namespace velqa::updater {

struct WorkerRequest {
    std::string executable;
    std::string transaction_folder;
    std::string staged;
    std::string staged_hash;
    Variant variant = Variant::lite;
    ReleaseRecord release;
    std::vector<ProcessIdentity> processes;
    ProcessIdentity launcher;
    std::optional<std::string> failure_message;
};

Json worker_request_json(const WorkerRequest& request);
// Code "protocol" when a member is missing or of another type.
Result<WorkerRequest> parse_worker_request(std::string_view text);

// The manifest kept in the transaction folder ("manifest.json" and "manifest.json.sig"), when
// its signature verifies and it names exactly release and variant; "signature" otherwise.
Result<ReleaseManifest> transaction_manifest(const std::string& transaction_folder, const ReleaseRecord& release,
                                             Variant variant, const std::vector<unsigned char>& public_key);

} // namespace velqa::updater
