// The bytes of an image by image id: the PNG file in the images folder, else the stored "PNG"
// format of the newest image item with that id.
#pragma once

#include "store_handle.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace velqa::clipboard_store {

// None when there is no image; throws "读取图片失败: " when the file exists but cannot be read.
std::optional<std::vector<std::uint8_t>> find_image_bytes(SharedDatabase& database, std::string_view image_id);

} // namespace velqa::clipboard_store
