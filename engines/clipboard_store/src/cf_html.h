// The clipboard's "HTML Format": a header of byte offsets in front of an HTML document. Reading
// it back to the document (and the fragment's place in it), and writing it around an HTML text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velqa::clipboard_store {

struct CfHtml {
    std::string document;
    bool has_fragment = false;
    std::uint64_t fragment_start = 0; // relative to the document
    std::uint64_t fragment_end = 0;
};

// The document of "HTML Format" data, found through its header or else its html tags.
std::optional<CfHtml> parse_cf_html(std::string_view data);
// The value of one header line ("StartHTML" …) as a decimal number.
std::optional<std::uint64_t> cf_html_header_value(std::string_view text, std::string_view name);

// "HTML Format" data of an item's HTML text: a fragment is wrapped into a document with the
// fragment markers; the header, the document and one NUL byte.
std::vector<std::uint8_t> build_cf_html(std::string_view html);
// "HTML Format" data of a whole document as another program offered it, kept byte for byte, so
// that taking the header off again gives back exactly what was copied.
std::vector<std::uint8_t> wrap_cf_html_document(std::string_view document);

} // namespace velqa::clipboard_store
