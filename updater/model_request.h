#pragma once
// The model request file of "download-model": the staging name and the files to fetch, each with
// its size, digest, addresses and, for a file packed in an archive, the archive's own size and
// digest and the member to take out of it.

#include "updater/failure.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velqa::updater {

struct ModelArchive {
    std::int64_t size = 0;
    std::string sha256;
    std::string member;
};

struct ModelFileRecord {
    std::string name;
    std::int64_t size = 0; // -1 when the request holds no integer there
    std::string sha256;
    std::vector<std::string> urls;
    std::optional<ModelArchive> archive;

    // What the file adds to the job's progress: the archive's size for a packed file.
    std::uint64_t transfer_size() const { return static_cast<std::uint64_t>(archive ? archive->size : size); }
};

struct ModelRequest {
    std::string staging;
    std::vector<ModelFileRecord> files;
};

// A text that is not JSON of the request's shape fails with the JSON reader's text ("protocol").
Result<ModelRequest> parse_model_request(const std::string& text);
// The field rules, record by record, before anything is created: "arguments" for the request and
// its records, the address check's own failure ("source") once the rest of a record is right.
Status check_model_request(const ModelRequest& request);

} // namespace velqa::updater
