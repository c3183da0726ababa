#pragma once
// The one visible sign of each control character, wherever a text is shown (a history row, the
// hover card, a file name, an editor, a text pin): C0 and DEL as their pictures (U+2400 on, DEL
// as U+2421), the C1 controls, which have none, as "<U+XXXX>". A font would draw them as nothing
// or as a box, hiding what the text holds. Any thread.

#include <QString>

namespace velqa {

// The text written with each control character as its sign; a line feed stays one where
// keep_line_breaks says so.
QString visible_control_characters(const QString& text, bool keep_line_breaks = false);
// The sign visible_control_characters writes for c; empty where c is no control character.
QString control_sign(char32_t c);
// A character written as its code point, "<U+XXXX>".
QString code_point_sign(char32_t c);
// A file name as visible_control_characters shows it, its line and paragraph separators and
// bidirectional formatting characters also written as "<U+XXXX>": a name that holds a line break
// or a right-to-left override shows as it is spelled instead of cut short or reversed.
QString visible_file_name(const QString& name);
// A text bound for a terminal, shown as visible_file_name shows a name but with its line feeds
// kept: an escape sequence or a direction override a service sent shows as what it is instead of
// being carried out by the terminal.
QString visible_terminal_text(const QString& text);

} // namespace velqa
