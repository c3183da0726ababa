// One HTML document out of several items' HTML: the bodies in order with the separator between
// them, one style element whose clashing class names are renamed per item, the namespaces of
// the html tags and a ProgId when every item that has one agrees.
#pragma once

#include "html_fragment.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velqa::clipboard_store {

std::string compose_merged_html(const std::vector<HtmlFragmentParts>& parts, std::string_view separator);
std::string text_to_html(std::string_view text);
// Every non-overlapping occurrence of pattern, left to right.
std::string replace_all(std::string_view text, std::string_view pattern, std::string_view replacement);
std::string css_collapse_whitespace(std::string_view text);
// The ranges of the class names in a CSS selector, without their dots.
std::vector<std::pair<std::size_t, std::size_t>> css_class_names(std::string_view selector);

} // namespace velqa::clipboard_store
