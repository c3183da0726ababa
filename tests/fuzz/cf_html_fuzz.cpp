// The "HTML Format" reader on any bytes an owner may offer, and the writer's round trip: what
// build_cf_html and wrap_cf_html_document write, parse_cf_html reads back, the document and the
// fragment as they went in. Item texts are UTF-8, so the round trip starts from valid UTF-8.
#include "cf_html.h"
#include "clipboard_formats.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace velqa::clipboard_store;

namespace {

std::string_view text_of(const std::vector<std::uint8_t>& bytes)
{
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void check_parse(const std::optional<CfHtml>& parsed)
{
    if (parsed && parsed->has_fragment &&
        (parsed->fragment_start > parsed->fragment_end || parsed->fragment_end > parsed->document.size())) {
        std::abort();
    }
}

// The document between the 105-byte header and the closing NUL.
std::string_view written_document(std::string_view data)
{
    return data.substr(105, data.size() - 106);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    check_parse(parse_cf_html(input));

    const std::string html = lossy_utf8(input);
    const std::vector<std::uint8_t> built = build_cf_html(html);
    const auto parsed = parse_cf_html(text_of(built));
    if (!parsed || parsed->document != written_document(text_of(built))) {
        std::abort();
    }
    check_parse(parsed);
    if (html.find("<html") == std::string::npos &&
        (!parsed->has_fragment ||
         parsed->document.substr(parsed->fragment_start, parsed->fragment_end - parsed->fragment_start) != html)) {
        std::abort();
    }
    const std::vector<std::uint8_t> wrapped = wrap_cf_html_document(html);
    const auto document = parse_cf_html(text_of(wrapped));
    if (!html.empty() && (!document || document->document != html)) {
        std::abort();
    }
    return 0;
}
