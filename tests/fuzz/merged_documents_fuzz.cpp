// The merged paste's builders on items of any content: the input is cut at 0x01 bytes into
// items, each read as HTML and as RTF. What the builders write is read back: the merged HTML in
// its "HTML Format" wrapping, and the merged RTF by the same merger, as the base of a next merge.
#include "cf_html.h"
#include "clipboard_formats.h"
#include "html_fragment.h"
#include "merged_html.h"
#include "merged_rtf.h"
#include "rtf_tokens.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

using namespace velqa::clipboard_store;

namespace {

std::vector<std::string> items_of(std::string_view input)
{
    std::vector<std::string> items;
    std::size_t start = 0;
    while (items.size() < 8) {
        const std::size_t end = input.find('\x01', start);
        items.push_back(lossy_utf8(input.substr(start, end == std::string_view::npos ? input.npos : end - start)));
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return items;
}

void check_html(const std::vector<std::string>& items)
{
    std::vector<HtmlFragmentParts> parts;
    for (const std::string& item : items) {
        const auto wrapped = parse_cf_html(item);
        if (wrapped && wrapped->has_fragment) {
            parts.push_back(
                extract_html_fragment(wrapped->document, std::pair<std::size_t, std::size_t>(wrapped->fragment_start,
                                                                                             wrapped->fragment_end)));
        } else {
            parts.push_back(extract_html_fragment(item, std::nullopt));
        }
    }
    const std::string merged = compose_merged_html(parts, "<br>");
    const std::vector<std::uint8_t> data = build_cf_html(merged);
    const auto parsed = parse_cf_html(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    if (!parsed) {
        std::abort();
    }
    extract_html_fragment(parsed->document, std::nullopt);
}

void check_rtf(const std::vector<std::string>& items)
{
    std::vector<RtfMergeSource> sources;
    for (const std::string& item : items) {
        sources.push_back({item, item});
    }
    const auto merged = compose_merged_rtf(sources, "\n");
    if (!merged) {
        return;
    }
    if (merged->empty() || merged->back() != '\0') {
        std::abort();
    }
    const std::string document = merged->substr(0, merged->size() - 1);
    std::size_t cursor = 0;
    if (!parse_rtf_group(document, cursor, 0)) {
        std::abort();
    }
    if (!compose_merged_rtf({{document, ""}, {std::nullopt, "tail"}}, "")) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::string> items = items_of(std::string_view(reinterpret_cast<const char*>(data), size));
    check_html(items);
    check_rtf(items);
    return 0;
}
