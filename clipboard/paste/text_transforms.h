#pragma once
// The transforms a text item can be pasted through (special paste), by id. Each is a pure
// function of the text (the time stamp also reads the clock); the stored item never changes.
// Any thread.

#include <QString>

#include <functional>
#include <map>

namespace velqa::clipboard {

using TextTransform = std::function<QString(const QString&)>;

// The eleven transforms by their option key ("transform_uppercase", ...), built on first use.
const std::map<QString, TextTransform>& TRANSFORM_REGISTRY();

// The words of a text (split at white space, "," and ";") as quoted SQL string literals joined
// by ", ", wrapped greedily at max_line_length UTF-16 units. Throws std::invalid_argument for a
// length of 0 or less.
QString format_sql_in_list(const QString& text, int max_line_length);

} // namespace velqa::clipboard
