#pragma once
// Takes one file of a model download out of its archive (ZIP or gzip tar, told apart by content
// through libarchive).

#include "updater/failure.h"

#include <cstdint>
#include <string>

namespace velqa::updater {

struct ExtractedMember {
    std::uint64_t size = 0;
    std::string sha256;
};

// The entry named exactly member, a regular file of exactly size bytes, into target (a new
// file, flushed to disk). At most size + 1 bytes are copied, so a lying header cannot fill the
// disk. Code "archive" for every refusal; the reader's own text for a damaged archive.
Result<ExtractedMember> extract_model_member(const std::string& archive_path, const std::string& member,
                                             std::uint64_t size, const std::string& target);

} // namespace velqa::updater
