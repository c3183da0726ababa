// 3840x2160 screens of a text column in three paragraphs with something else beside it that lines
// up in rows of its own: a ruled table of 13 rows and 5 columns, or an indented code block. Each
// comes with its text in reading order (the column, then what stands beside it) and where the
// table's grid lies.
#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QStringList>

namespace velqa::test {

struct MixedColumnPage {
    QImage image;             // Format_RGB888, dark text on white
    QStringList paragraphs;   // the text column's paragraphs, each as its lines joined by spaces
    QStringList column_lines; // the text column's lines, top to bottom
    QStringList beside_lines; // the table's rows (cells joined by spaces) or the code's lines
    QList<QStringList> cells; // the table's cells by row; empty beside code
    QRect table_frame;        // the table's outer rules; empty beside code
};

MixedColumnPage render_text_beside_table();
// The code's lines keep their indentation (four spaces a level).
MixedColumnPage render_text_beside_code();

} // namespace velqa::test
