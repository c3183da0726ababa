/*
 * Looks for an image on disk first and asks the database only when no file entry is found or its
 * status cannot be told. The two sources treat failure differently: a file that cannot be opened
 * throws, while a database error counts as no image.
 */
#include "image_lookup.h"

#include "image_files.h"
#include "item_store.h"
#include "store_error.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace velqa::clipboard_store {

namespace {

std::vector<std::uint8_t> read_whole_file(const std::filesystem::path& file)
{
    std::error_code ec;
    // On Linux a directory can be opened for reading and fails only at the first read, so it is
    // refused here with a clear reason.
    if (std::filesystem::is_directory(file, ec)) {
        throw StoreError(std::string("读取图片失败: ") + std::strerror(EISDIR));
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw StoreError(std::string("读取图片失败: ") + std::strerror(errno));
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        throw StoreError(std::string("读取图片失败: ") + std::strerror(errno));
    }
    return bytes;
}

std::optional<std::vector<std::uint8_t>> stored_png(SharedDatabase& database, std::string_view image_id)
{
    std::vector<RawFormat> formats;
    try {
        formats = read_with(database, [&](Connection& db) {
            // The EXISTS passes over items without stored formats: if items 9 and 7 share the
            // image id and only 7 has formats, 7 is picked. When the picked item holds no PNG,
            // older ones are not tried.
            Statement query =
                db.prepare("SELECT id FROM clipboard WHERE image_id = ?1 AND content_type = 'image'\n"
                           "             AND EXISTS (SELECT 1 FROM clipboard_formats WHERE event_id = clipboard.id)\n"
                           "             ORDER BY id DESC LIMIT 1",
                           "");
            query.bind(1, image_id);
            if (!query.step("")) {
                return std::vector<RawFormat>();
            }
            const std::int64_t id = query.integer(0, "");
            query.run("");
            return load_formats(db, id);
        });
    } catch (const StoreError&) {
        return std::nullopt; // a database failure here only means that no image is found
    }
    for (RawFormat& format : formats) {
        if (format.format_name == "PNG" && !format.data.empty()) {
            return std::move(format.data);
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<std::vector<std::uint8_t>> find_image_bytes(SharedDatabase& database, std::string_view image_id)
{
    if (const auto file = image_file(database.path, image_id)) {
        std::error_code ec;
        // symlink_status does not follow links, so a dangling link counts as present and ends in a
        // read error, not in the database lookup.
        if (std::filesystem::symlink_status(*file, ec).type() != std::filesystem::file_type::not_found && !ec) {
            return read_whole_file(*file);
        }
    }
    return stored_png(database, image_id);
}

} // namespace velqa::clipboard_store
