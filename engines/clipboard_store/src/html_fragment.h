// Cutting an item's HTML into what a merge of several items needs: the fragment the user copied,
// the tags around it, the head's style sheets, the html tag's namespaces and the ProgId. A small
// tag scanner (names compared without ASCII case), never a document tree.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velqa::clipboard_store {

struct HtmlFragmentParts {
    std::vector<std::string> xmlns_attributes;
    std::string styles;
    std::string prefix;
    std::string suffix;
    std::string fragment;
    std::optional<std::string> prog_id;
};

struct HtmlTag {
    std::size_t start = 0;
    std::size_t end = 0;
};

struct HtmlAttribute {
    std::string_view name;
    bool has_value = false;
    std::size_t value_start = 0; // within the tag text
    std::size_t value_end = 0;
};

std::optional<std::size_t> find_ignore_case(std::string_view text, std::string_view needle, std::size_t from);
std::size_t html_tag_end(std::string_view text, std::size_t from);
std::optional<HtmlTag> next_html_tag(std::string_view text, std::size_t from);
std::vector<HtmlAttribute> html_tag_attributes(std::string_view tag);
std::optional<std::string_view> html_attribute_value(std::string_view tag, std::string_view name);
std::string html_tags_only(std::string_view text);

// The text a reader of the document sees, for a copy that offers HTML alone: the body's text
// with character references decoded, white space collapsed (kept inside pre), a line break
// where a block or a line break stands and a tab between table cells, without what is never
// shown (the head, scripts, style sheets, templates) and without white space at either end.
std::string html_visible_text(std::string_view html);

// offsets: the fragment's bounds from the "HTML Format" header, when it gave them.
HtmlFragmentParts extract_html_fragment(std::string_view html,
                                        std::optional<std::pair<std::size_t, std::size_t>> offsets);

} // namespace velqa::clipboard_store
