// The images folder beside the database: one PNG per image id, named by the id and ".png".
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velqa::clipboard_store {

// "images" in the folder of the database file ("." when the path has none), created with its
// missing parents (owner-only) each time it is resolved; a failure to create it is ignored.
std::filesystem::path images_folder(const std::string& database_path);

// True for a plain file-name stem: not empty, not "." or "..", no slash, backslash or colon.
bool names_image_file(std::string_view image_id);

// The file of an image id, or none when the id names no file.
std::optional<std::filesystem::path> image_file(const std::string& database_path, std::string_view image_id);

// Deletes the file of each id; ids that name no file and failures are skipped.
void remove_image_files(const std::string& database_path, const std::vector<std::string>& image_ids);

// Creates path and every missing parent with mode 0700; throws std::filesystem_error's text.
void create_private_folders(const std::filesystem::path& folder);

} // namespace velqa::clipboard_store
