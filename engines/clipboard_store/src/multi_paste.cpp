#include "multi_paste.h"

#include "case_fold.h"
#include "cf_html.h"
#include "clipboard_formats.h"
#include "clipboard_image.h"
#include "image_files.h"
#include "item_store.h"
#include "merged_html.h"
#include "merged_rtf.h"
#include "paste_updates.h"
#include "stitched_image.h"
#include "text_kind.h"

#include <algorithm>
#include <unordered_set>

namespace velqa::clipboard_store {
namespace {

struct MergeSource {
    std::string text;
    std::optional<HtmlFragmentParts> html;
    std::optional<std::string> rtf;
};

struct Collected {
    std::vector<MergeSource> sources;
    std::vector<std::pair<std::size_t, HtmlFragmentParts>> pictures;
    std::vector<std::vector<std::string>> file_lists;
    std::vector<std::int64_t> ids;
};

std::vector<ItemRecord> read_items(SharedDatabase& database, const std::vector<std::int64_t>& ids,
                                   std::filesystem::path& images)
{
    std::vector<ItemRecord> items;
    std::lock_guard lock(database.lock);
    for (const std::int64_t id : ids) {
        try {
            if (auto item = load_item(*database.connection, id)) {
                items.push_back(std::move(*item));
            }
        } catch (const std::exception&) {
        }
    }
    images = images_folder(database.path);
    return items;
}

std::string text_of(const ItemRecord& item, const std::vector<RawFormat>& formats)
{
    if (const RawFormat* unicode = find_format(formats, "CF_UNICODETEXT")) {
        std::string text = unicode_text_of(unicode->data);
        if (!text.empty()) {
            return text;
        }
    }
    return item.content;
}

std::optional<HtmlFragmentParts> html_of(const ItemRecord& item, const std::vector<RawFormat>& formats)
{
    if (const RawFormat* html = find_format(formats, kHtmlFormat)) {
        const std::string_view data(reinterpret_cast<const char*>(html->data.data()), html->data.size());
        if (auto parsed = parse_cf_html(data)) {
            std::optional<std::pair<std::size_t, std::size_t>> offsets;
            if (parsed->has_fragment) {
                offsets = std::pair{static_cast<std::size_t>(parsed->fragment_start),
                                    static_cast<std::size_t>(parsed->fragment_end)};
            }
            return extract_html_fragment(parsed->document, offsets);
        }
    }
    if (item.html_content && !item.html_content->empty()) {
        return extract_html_fragment(*item.html_content, std::nullopt);
    }
    return std::nullopt;
}

std::string attribute_safe(std::string_view address)
{
    return replace_all(replace_all(address, "&", "&amp;"), "\"", "&quot;");
}

std::vector<std::string> unique_paths(const std::vector<std::vector<std::string>>& lists)
{
    std::unordered_set<std::string> seen;
    std::vector<std::string> out;
    for (const auto& list : lists) {
        for (const std::string& path : list) {
            if (seen.insert(search_fold(path)).second) {
                out.push_back(path);
            }
        }
    }
    return out;
}

void collect(SharedDatabase& database, const std::vector<ItemRecord>& items, const std::filesystem::path& images,
             const MergedPasteOptions& options, bool rich, bool pictures, Collected& out)
{
    for (const ItemRecord& item : items) {
        if (item.content_type == "text" || item.content_type == "file") {
            const std::vector<RawFormat> formats = formats_of(database, item.id);
            if (item.content_type == "text") {
                MergeSource source{text_of(item, formats), std::nullopt, std::nullopt};
                if (rich) {
                    source.html = html_of(item, formats);
                    if (const RawFormat* rtf = find_format(formats, kRtfFormat)) {
                        source.rtf = std::string(rtf->data.begin(), rtf->data.end());
                    }
                }
                out.sources.push_back(std::move(source));
                out.ids.push_back(item.id);
                continue;
            }
            std::vector<std::string> paths;
            if (const RawFormat* hdrop = find_format(formats, "CF_HDROP")) {
                paths = parse_hdrop(hdrop->data);
            }
            if (paths.empty()) {
                paths = file_list_paths(item.content);
            }
            if (paths.empty()) {
                continue;
            }
            if (options.plain_text) {
                std::string joined;
                for (const std::string& path : paths) {
                    joined.append(joined.empty() ? "" : options.line_end).append(path);
                }
                out.sources.push_back({std::move(joined), std::nullopt, std::nullopt});
            } else {
                out.file_lists.push_back(std::move(paths));
            }
            out.ids.push_back(item.id);
            continue;
        }
        if (item.content_type == "image" && pictures) {
            const auto address = picture_address(database, item.id, item.image_id, images);
            if (!address) {
                continue;
            }
            HtmlFragmentParts picture;
            picture.fragment = "<img src=\"" + *address + "\">";
            out.pictures.emplace_back(out.sources.size(), std::move(picture));
            out.ids.push_back(item.id);
        }
    }
}

// Every line break of the separator, written CR LF or LF alike, in the given line end.
std::string separator_with_line_end(std::string_view separator, const std::string& line_end)
{
    return replace_all(replace_all(separator, "\r\n", "\n"), "\n", line_end);
}

ClipboardPayload text_payload(const Collected& collected, const MergedPasteOptions& options)
{
    ClipboardPayload payload;
    if (!collected.sources.empty()) {
        const std::string separator = separator_with_line_end(options.separator, options.line_end);
        std::string text;
        for (std::size_t k = 0; k < collected.sources.size(); ++k) {
            text.append(k ? separator : "").append(collected.sources[k].text);
        }
        payload.push_back({kCfUnicodeText, unicode_text_bytes(text)});
        const bool any_html = std::any_of(collected.sources.begin(), collected.sources.end(),
                                          [](const MergeSource& s) { return s.html.has_value(); });
        if (any_html || !collected.pictures.empty()) {
            std::vector<HtmlFragmentParts> parts;
            for (const MergeSource& source : collected.sources) {
                if (source.html) {
                    parts.push_back(*source.html);
                } else {
                    HtmlFragmentParts plain;
                    plain.fragment = text_to_html(source.text);
                    parts.push_back(std::move(plain));
                }
            }
            for (auto it = collected.pictures.rbegin(); it != collected.pictures.rend(); ++it) {
                parts.insert(parts.begin() + static_cast<std::ptrdiff_t>(it->first), it->second);
            }
            payload.push_back(
                {register_format(kHtmlFormat), build_cf_html(compose_merged_html(parts, options.separator))});
        }
        const bool any_rtf = std::any_of(collected.sources.begin(), collected.sources.end(),
                                         [](const MergeSource& s) { return s.rtf.has_value(); });
        if (any_rtf) {
            std::vector<RtfMergeSource> rtf_sources;
            for (const MergeSource& source : collected.sources) {
                rtf_sources.push_back({source.rtf, source.text});
            }
            if (auto rtf = compose_merged_rtf(rtf_sources, options.separator)) {
                payload.push_back({register_format(kRtfFormat), std::vector<std::uint8_t>(rtf->begin(), rtf->end())});
            }
        }
    }
    if (!collected.file_lists.empty()) {
        payload.push_back({kCfHdrop, build_hdrop(unique_paths(collected.file_lists))});
    }
    return payload;
}

} // namespace

std::string file_url(const std::string& path)
{
    std::string escaped = replace_all(path, "\\", "/");
    escaped = replace_all(escaped, "%", "%25");
    escaped = replace_all(escaped, "#", "%23");
    if (escaped.rfind("//", 0) == 0) {
        return "file://" + escaped.substr(2);
    }
    if (!escaped.empty() && escaped[0] == '/') {
        return "file://" + escaped;
    }
    return "file:///" + escaped;
}

std::optional<std::string> picture_address(SharedDatabase& database, const std::int64_t id,
                                           const std::optional<std::string>& image_id,
                                           const std::filesystem::path& images)
{
    if (const auto file = stored_image_file(images, image_id)) {
        return attribute_safe(file_url(file->string()));
    }
    const std::vector<RawFormat> formats = formats_of(database, id);
    std::vector<std::uint8_t> png;
    if (const RawFormat* stored = find_format(formats, kPngFormat)) {
        png = stored->data;
    } else {
        const RawFormat* v5 = find_format(formats, "CF_DIBV5");
        const RawFormat* dib = find_format(formats, "CF_DIB");
        const auto view = [](const RawFormat* f) -> std::optional<ByteView> {
            return f ? std::optional(ByteView(f->data.data(), f->data.size())) : std::nullopt;
        };
        const auto image = decode_clipboard_image(std::nullopt, view(v5), view(dib));
        if (!image) {
            return std::nullopt;
        }
        png = encode_png(image->pixels.data(), image->width, image->height).bytes;
    }
    if (png.empty()) {
        return std::nullopt;
    }
    return attribute_safe("data:image/png;base64," + base64(png.data(), png.size()));
}

MergedPayload build_merged_payload(SharedDatabase& database, const std::vector<std::int64_t>& ids,
                                   const MergedPasteOptions& options)
{
    std::filesystem::path images;
    const std::vector<ItemRecord> items = read_items(database, ids, images);
    MergedPayload result;
    const bool all_images = !items.empty() && std::all_of(items.begin(), items.end(), [](const ItemRecord& item) {
        return item.content_type == "image";
    });
    if (!options.plain_text && all_images) {
        StitchResult stitched = stitch_images(database, items, images, options.vertical);
        result.payload = std::move(stitched.payload);
        result.ids = std::move(stitched.ids);
        result.error = std::move(stitched.error);
        return result;
    }
    const bool rich = options.rich && !options.plain_text;
    const bool pictures = rich && std::all_of(items.begin(), items.end(), [](const ItemRecord& item) {
                              return item.content_type == "text" || item.content_type == "image";
                          });
    Collected collected;
    collect(database, items, images, options, rich, pictures, collected);
    result.payload = text_payload(collected, options);
    result.ids = std::move(collected.ids);
    return result;
}

MergeOutcome multi_paste_merge(SharedDatabase& database, const std::vector<std::int64_t>& ids,
                               const MergedPasteOptions& options, const PayloadWriter& write)
{
    MergedPayload merged = build_merged_payload(database, ids, options);
    if (merged.error) {
        return {{}, merged.error};
    }
    if (merged.payload.empty() || !write(merged.payload, !options.keep_merged)) {
        return {};
    }
    std::lock_guard lock(database.lock);
    for (const std::int64_t id : merged.ids) {
        try {
            increment_paste_count(*database.connection, id);
        } catch (const std::exception&) {
        }
    }
    if (options.move_to_top) {
        try {
            move_items_to_top(*database.connection, merged.ids);
        } catch (const std::exception&) {
        }
    }
    return {std::move(merged.ids), std::nullopt};
}

} // namespace velqa::clipboard_store
