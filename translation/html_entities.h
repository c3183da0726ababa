#pragma once
// Decoding of HTML character references (numeric and named) in one left-to-right pass, as a
// lenient decoder applies the HTML standard's rules to a whole string.
// Threads: any thread; the named table is built once under a function-local static.

#include <QString>

namespace velqa {

QString decode_html_entities(const QString& text);
QString decode_numeric_reference(const QString& digits, int base);
QString decode_named_reference(const QString& name);

} // namespace velqa
