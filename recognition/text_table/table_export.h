#pragma once
// The text forms of a rebuilt table: the program's one HTML table format and tab-separated
// text, and both together on the clipboard for pasting into spreadsheets.

#include "recognition/text_table/table.h"

#include <QString>

namespace velqa::text_table {

QString table_html(const Table& table);
QString table_tsv(const Table& table);
// Replaces the clipboard with text/html (the HTML form in a minimal document) and text/plain.
void copy_table_to_clipboard(const Table& table);

} // namespace velqa::text_table
