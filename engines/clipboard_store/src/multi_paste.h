// Several history items back onto the clipboard as one payload: their texts joined, with one
// merged HTML and RTF document and one file list, or, when all are images, one stitched picture.
#pragma once

#include "clipboard_payload.h"
#include "store_handle.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velqa::clipboard_store {

struct MergedPasteOptions {
    std::string separator = "\n";
    // What ends the lines the merge puts between texts and file paths: CR LF, the Windows
    // clipboard's, unless the system clipboard reads another.
    std::string line_end = "\r\n";
    bool rich = false;
    bool move_to_top = false;
    bool plain_text = false;
    bool vertical = true;
    bool keep_merged = false;
};

struct MergeOutcome {
    std::vector<std::int64_t> ids; // the items that went into the payload, in their order
    std::optional<StoreError> error;
};

// The payload and the items that make it, without writing anything.
struct MergedPayload {
    ClipboardPayload payload;
    std::vector<std::int64_t> ids;
    std::optional<StoreError> error;
};
MergedPayload build_merged_payload(SharedDatabase& database, const std::vector<std::int64_t>& ids,
                                   const MergedPasteOptions& options);

MergeOutcome multi_paste_merge(SharedDatabase& database, const std::vector<std::int64_t>& ids,
                               const MergedPasteOptions& options, const PayloadWriter& write);

// The address of an image item for an img element: its stored file, else its picture inline.
std::optional<std::string> picture_address(SharedDatabase& database, const std::int64_t id,
                                           const std::optional<std::string>& image_id,
                                           const std::filesystem::path& images);
// A file path as a file URL ("%" and "#" escaped, a share path given its host).
std::string file_url(const std::string& path);

} // namespace velqa::clipboard_store
