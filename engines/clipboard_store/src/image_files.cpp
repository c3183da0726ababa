/*
 * Maps image ids to files in a folder that is made on demand. Every path comes from image_file,
 * which checks the id before anything touches the disk and then resolves the folder, so even a
 * lookup or a removal may create it. A failure to create it shows only later, when the file turns
 * out to be absent.
 */
#include "image_files.h"

#include "platform/base/plain_files.h"

#include <cerrno>
#include <system_error>

namespace velqa::clipboard_store {

namespace fs = std::filesystem;

void create_private_folders(const fs::path& folder)
{
    if (folder.empty()) {
        return;
    }
    std::error_code ec;
    if (fs::is_directory(folder, ec)) {
        return;
    }
    const fs::path parent = folder.parent_path();
    // The root is its own parent and a relative path ends in an empty one; either stops the
    // recursion.
    if (!parent.empty() && parent != folder) {
        create_private_folders(parent);
    }
    // EEXIST is tolerated because another process may make the folder after the check above; the
    // check below still rejects a plain file of that name.
    if (const auto error = velqa::platform::base::make_folder(folder.string(), 0700); error && error.number != EEXIST) {
        throw std::system_error(error.number, std::generic_category());
    }
    if (!fs::is_directory(folder, ec)) {
        throw std::system_error(std::make_error_code(std::errc::not_a_directory));
    }
}

fs::path images_folder(const std::string& database_path)
{
    fs::path parent = fs::path(database_path).parent_path();
    if (parent.empty()) {
        parent = ".";
    }
    fs::path folder = parent / "images";
    try {
        create_private_folders(folder);
    } catch (const std::exception&) {
        // The callers treat a missing folder like a missing file.
    }
    return folder;
}

bool names_image_file(std::string_view image_id)
{
    // A NUL would end the path early in a system call, so the id would name a different file.
    return !image_id.empty() && image_id != "." && image_id != ".." &&
           image_id.find_first_of("/\\:") == std::string_view::npos && image_id.find('\0') == std::string_view::npos;
}

std::optional<fs::path> image_file(const std::string& database_path, std::string_view image_id)
{
    if (!names_image_file(image_id)) {
        return std::nullopt;
    }
    return images_folder(database_path) / (std::string(image_id) + ".png");
}

void remove_image_files(const std::string& database_path, const std::vector<std::string>& image_ids)
{
    for (const std::string& id : image_ids) {
        if (const auto file = image_file(database_path, id)) {
            std::error_code ec;
            fs::remove(*file, ec);
        }
    }
}

} // namespace velqa::clipboard_store
