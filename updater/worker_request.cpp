/*
 * Turns a worker request into JSON and back, and checks the manifest kept in a transaction folder.
 * worker_request_json writes the keys that parse_worker_request reads, so a key renamed in one
 * must be renamed in the other. Parsing stops at the first fault and returns its Failure, so the
 * caller gets no half-filled request. transaction_manifest stands apart from both: it reads two
 * files and has verified_manifest judge them.
 */
#include "updater/worker_request.h"

#include "platform/base/plain_files.h"
#include "updater/signature.h"
#include "updater/updater_paths.h"

namespace velqa::updater {

namespace base = platform::base;

namespace {

Failure invalid_request()
{
    return {"protocol", "更新请求无效"};
}

// Leaves into untouched when it returns false. An empty string counts as present.
bool worker_request_take_string(const Json& json, const char* key, std::string& into)
{
    const auto found = json.find(key);
    if (found == json.end() || !found->is_string())
        return false;
    into = found->get<std::string>();
    return true;
}

// An empty array is accepted, a missing one is not. Entries read before a bad one stay in into, so
// the caller must drop the vector on failure.
Status take_identities(const Json& json, std::vector<ProcessIdentity>& into)
{
    const auto found = json.find("processes");
    if (found == json.end() || !found->is_array())
        return invalid_request();
    for (const Json& entry : *found) {
        Result<ProcessIdentity> identity = parse_identity(entry);
        if (!identity.ok())
            return identity.failure();
        into.push_back(identity.value());
    }
    return std::nullopt;
}

} // namespace

Json worker_request_json(const WorkerRequest& request)
{
    Json json;
    json["executable"] = request.executable;
    json["transaction_folder"] = request.transaction_folder;
    json["staged"] = request.staged;
    json["staged_hash"] = request.staged_hash;
    json["variant"] = variant_name(request.variant);
    json["release"] = release_json(request.release);
    // Set before the loop so that a request without processes carries an empty array;
    // take_identities refuses a missing member.
    json["processes"] = Json::array();
    for (const ProcessIdentity& identity : request.processes)
        json["processes"].push_back(identity_json(identity));
    json["launcher"] = identity_json(request.launcher);
    if (request.failure_message)
        json["failure_message"] = *request.failure_message;
    return json;
}

Result<WorkerRequest> parse_worker_request(std::string_view text)
{
    // The last argument turns exceptions off: malformed text gives a discarded value, which is not
    // an object and fails the next check.
    const Json json = Json::parse(text.begin(), text.end(), nullptr, false);
    if (!json.is_object())
        return invalid_request();
    WorkerRequest request;
    std::string variant;
    // The contains checks must come before json["release"] and json["launcher"] below, because
    // operator[] on a const Json requires the key to exist.
    if (!worker_request_take_string(json, "executable", request.executable) ||
        !worker_request_take_string(json, "transaction_folder", request.transaction_folder) ||
        !worker_request_take_string(json, "staged", request.staged) ||
        !worker_request_take_string(json, "staged_hash", request.staged_hash) ||
        !worker_request_take_string(json, "variant", variant) || !json.contains("release") ||
        !json.contains("launcher"))
        return invalid_request();
    Result<Variant> parsed_variant = parse_variant(variant);
    if (!parsed_variant.ok())
        return parsed_variant.failure();
    request.variant = parsed_variant.value();
    // parse_release takes text, so the member is serialized again.
    Result<ReleaseRecord> release = parse_release(json["release"].dump());
    if (!release.ok())
        return release.failure();
    request.release = release.value();
    if (Status failed = take_identities(json, request.processes))
        return *failed;
    Result<ProcessIdentity> launcher = parse_identity(json["launcher"]);
    if (!launcher.ok())
        return launcher.failure();
    request.launcher = launcher.value();
    // Absent leaves the optional empty; present but not a string, null included, refuses the whole
    // request.
    if (json.contains("failure_message")) {
        std::string message;
        if (!worker_request_take_string(json, "failure_message", message))
            return invalid_request();
        request.failure_message = message;
    }
    return request;
}

Result<ReleaseManifest> transaction_manifest(const std::string& transaction_folder, const ReleaseRecord& release,
                                             Variant variant, const std::vector<unsigned char>& public_key)
{
    Result<std::string> manifest_path = child_path(transaction_folder, "manifest.json");
    Result<std::string> signature_path = child_path(transaction_folder, "manifest.json.sig");
    if (!manifest_path.ok() || !signature_path.ok())
        return signature_failure();
    std::string manifest;
    std::string signature;
    if (base::read_small_file(manifest_path.value(), kMaxManifestBytes, manifest) ||
        base::read_small_file(signature_path.value(), 1024, signature))
        return signature_failure();
    // The folder's two files replace the manifest and signature that release carried, so the check
    // covers what lies on disk. They are encoded because the record holds both as base64.
    ReleaseRecord kept = release;
    kept.artifact.manifest = base64_encode(manifest);
    kept.artifact.signature = base64_encode(signature);
    return verified_manifest(kept, variant, public_key);
}

} // namespace velqa::updater
