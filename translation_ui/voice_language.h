#pragma once
// The language attribute of a Windows voice token ("409;9": hexadecimal language ids, the
// first one counts), kept so that voice ids and preferences written on Windows read the same
// here. Pure functions, any thread.

#include <QLocale>
#include <QString>

#include <cstdint>
#include <optional>

namespace velqa {

// Optional sign, optional 0x prefix (then one optional '_'), hexadecimal digits (every Unicode
// decimal digit counts by its value) with single '_' between digits. The magnitude stops
// growing at 2^33. None for anything else.
std::optional<std::int64_t> parse_hex_number(const QString& text);
// The locale of the first language id; none when it is unknown or neutral.
std::optional<QLocale> parse_voice_language(const QString& text);

} // namespace velqa
