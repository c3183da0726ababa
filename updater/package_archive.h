#pragma once
// Takes the new executable out of a release package (a ZIP archive read through libarchive).

#include "updater/failure.h"
#include "updater/signature.h"

#include <cstdint>
#include <string>

namespace velqa::updater {

struct ExtractedFile {
    std::uint64_t size = 0;
    std::string sha256;
};

// The archive's root must hold exactly one entry named member, a regular file of 1 byte to
// 2 GiB; it is written to target (a new file), which is deleted again on any failure. Encrypted
// entries and archive damage fail with code "archive" and the reader's text.
Result<ExtractedFile> extract_root_member(const std::string& package, const std::string& member,
                                          const std::string& target);

} // namespace velqa::updater
