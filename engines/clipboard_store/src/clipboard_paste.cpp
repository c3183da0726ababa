/*
 * Turns a history item into a clipboard payload and hands it to the caller's writer. item_payload
 * replays the formats stored with the item and builds a payload from the item's content when none
 * are stored; paste_item and paste_as_file write the result and then update the paste count. The
 * database lock is taken for short reads and updates and is not held while the writer runs.
 * Failures of the count update are swallowed, because by then the clipboard already holds the
 * item.
 */
#include "clipboard_paste.h"

#include "cf_html.h"
#include "clipboard_formats.h"
#include "clipboard_image.h"
#include "image_files.h"
#include "item_store.h"
#include "paste_updates.h"
#include "stitched_image.h"
#include "store_error.h"
#include "text_kind.h"

#include <fstream>
#include <iterator>

namespace velqa::clipboard_store {
namespace {

bool keeps_without_html(std::string_view name)
{
    return name == "CF_UNICODETEXT" || name == "CF_LOCALE" || name == "CF_TEXT";
}

// Keeps the stored order, which is the order the formats are offered in. CF_DIB is dropped when
// CF_DIBV5 is stored too, and a text item pasted without HTML keeps just the three plain text
// formats. The result can be empty even though formats were stored.
ClipboardPayload replayed(const ItemRecord& item, const std::vector<RawFormat>& formats, bool with_html)
{
    const bool has_v5 = find_format(formats, "CF_DIBV5") != nullptr;
    ClipboardPayload payload;
    for (const RawFormat& format : formats) {
        if (format.data.empty() || (format.format_id == kCfDib && has_v5)) {
            continue;
        }
        if (!with_html && item.content_type == "text" && !keeps_without_html(format.format_name)) {
            continue;
        }
        // A registered id lasts only as long as the session that handed it out.
        const std::uint32_t id =
            format.format_id >= kFirstRegisteredFormat ? register_format(format.format_name) : format.format_id;
        // A format whose name got no id is left out, and the others are still offered.
        if (id == 0) {
            continue;
        }
        payload.push_back({id, format.data});
    }
    return payload;
}

ClipboardPayload built(const ItemRecord& item, const std::filesystem::path& images, bool with_html)
{
    ClipboardPayload payload;
    if (item.content_type == "text") {
        payload.push_back({kCfUnicodeText, unicode_text_bytes(item.content)});
        if (with_html && item.html_content && !item.html_content->empty()) {
            payload.push_back({register_format(kHtmlFormat), build_cf_html(*item.html_content)});
        }
    } else if (item.content_type == "image") {
        const auto file = stored_image_file(images, item.image_id);
        if (!file) {
            return payload;
        }
        std::ifstream in(*file, std::ios::binary);
        std::vector<std::uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that could not be opened has failbit set without eofbit, so it ends here with an
        // empty payload, which paste_item reports as not pasted.
        if (!in.good() && !in.eof()) {
            return payload;
        }
        const auto image = decode_clipboard_image(ByteView(png.data(), png.size()), std::nullopt, std::nullopt);
        if (!image) {
            throw StoreError("解析图片失败: unsupported or corrupt image");
        }
        // The move comes after the decoding, which reads the same bytes through a view.
        payload.push_back({register_format(kPngFormat), std::move(png)});
        payload.push_back({kCfDibV5, build_dibv5(*image)});
    } else if (item.content_type == "file") {
        const std::vector<std::string> paths = file_list_paths(item.content);
        if (!paths.empty()) {
            payload.push_back({kCfHdrop, build_hdrop(paths)});
        }
    }
    return payload;
}

std::optional<ItemRecord> read_item(SharedDatabase& database, std::int64_t id)
{
    std::lock_guard lock(database.lock);
    return load_item(*database.connection, id);
}

} // namespace

std::optional<ClipboardPayload> item_payload(SharedDatabase& database, std::int64_t id, bool with_html)
{
    const auto item = read_item(database, id);
    if (!item) {
        return std::nullopt;
    }
    const std::vector<RawFormat> formats = formats_of(database, id);
    if (!formats.empty()) {
        return replayed(*item, formats, with_html);
    }
    std::filesystem::path images;
    {
        std::lock_guard lock(database.lock);
        images = images_folder(database.path);
    }
    return built(*item, images, with_html);
}

bool paste_item(SharedDatabase& database, std::int64_t id, bool with_html, bool move_to_top, const PayloadWriter& write)
{
    const auto payload = item_payload(database, id, with_html);
    // The writer runs without the database lock, so a slow clipboard does not hold up other users
    // of the connection. The true marks an own write.
    if (!payload || payload->empty() || !write(*payload, true)) {
        return false;
    }
    std::lock_guard lock(database.lock);
    try {
        increment_paste_count(*database.connection, id);
        if (move_to_top) {
            move_item_to_top(*database.connection, id);
        }
    } catch (const std::exception&) {
    }
    return true;
}

bool paste_as_file(SharedDatabase& database, std::int64_t id, const PayloadWriter& write)
{
    const auto item = read_item(database, id);
    if (!item || item->content_type != "text" || item->sub_kind != "path") {
        return false;
    }
    std::vector<std::string> paths;
    for (std::string& path : parse_path_list(item->content)) {
        std::error_code error;
        (void)std::filesystem::status(path, error);
        if (!error) {
            paths.push_back(std::move(path));
        }
    }
    if (paths.empty() || !write({{kCfHdrop, build_hdrop(paths)}}, true)) {
        return false;
    }
    std::lock_guard lock(database.lock);
    try {
        increment_paste_count(*database.connection, id);
    } catch (const std::exception&) {
    }
    return true;
}

void set_clipboard_text(std::string_view text, bool recorded, const PayloadWriter& write)
{
    // The flag is inverted: a text to be recorded is written as not own, so the listener picks it
    // up like another program's copy.
    if (!write({{kCfUnicodeText, unicode_text_bytes(text)}}, !recorded)) {
        throw StoreError("设置剪贴板失败: 剪贴板被占用或写入被拒绝");
    }
}

std::vector<std::string> parse_path_list(std::string_view text)
{
    std::vector<std::string> paths;
    const std::string_view trimmed = trim_white_space(text);
    if (trimmed.size() > 4096 || !is_path_list(trimmed)) {
        return paths;
    }
    std::size_t start = 0;
    // The bound includes the size so that the last line is read too. For "a\nb" (size 3) the lines
    // start at 0 and 2; the second finds no newline, ends at 3 and sets start to 4, which ends the
    // loop.
    while (start <= trimmed.size()) {
        std::size_t end = trimmed.find('\n', start);
        if (end == std::string_view::npos) {
            end = trimmed.size();
        }
        std::string_view line = trimmed.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        line = trim_white_space(line);
        if (line.empty()) {
            continue;
        }
        if (line.front() == '"') {
            if (line.size() < 2 || line.back() != '"') {
                continue;
            }
            line = line.substr(1, line.size() - 2);
        }
        paths.emplace_back(line);
    }
    return paths;
}

} // namespace velqa::clipboard_store
