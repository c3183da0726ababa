// The picture of a merged paste whose items are all images: the images side by side or one
// below the other on a transparent canvas, offered as "PNG" and CF_DIBV5.
#pragma once

#include "clipboard_payload.h"
#include "item_store.h"
#include "store_handle.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velqa::clipboard_store {

inline constexpr std::uint64_t kMaxStitchedPixels = 60000000;

struct StitchResult {
    ClipboardPayload payload;
    std::vector<std::int64_t> ids; // the images drawn, in order
    std::optional<StoreError> error;
};

StitchResult stitch_images(SharedDatabase& database, const std::vector<ItemRecord>& items,
                           const std::filesystem::path& images, bool vertical);

// The first format of that exact name with data, or null.
const RawFormat* find_format(const std::vector<RawFormat>& formats, std::string_view name);
// The item's formats read under the store lock; none on failure.
std::vector<RawFormat> formats_of(SharedDatabase& database, std::int64_t id);
// The stored picture of an image id that has the id's form and names a regular file.
std::optional<std::filesystem::path> stored_image_file(const std::filesystem::path& images,
                                                       const std::optional<std::string>& image_id);

} // namespace velqa::clipboard_store
