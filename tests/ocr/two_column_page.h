// Rendered pages of text columns under a title that runs across them, with their text in reading
// order: the title, then each column's lines from the left column to the right one.
#pragma once

#include <QImage>
#include <QStringList>

namespace velqa::test {

struct ColumnPage {
    QImage image; // Format_RGB888, black on white
    QStringList truth;
};

ColumnPage render_two_column_page();

struct ColumnLayout {
    QList<QStringList> columns; // the lines of each column, top to bottom
    int gutter = 80;            // pixels between the widest line of a column and the next column
    int pixel_size = 20;
    QString font_family = QStringLiteral("DejaVu Sans");
    QString title; // none when empty
};

// Each column starts where the widest line of the one before it ends, plus the gutter, so the
// gutter is the empty band the reader sees and not a nominal one.
ColumnPage render_column_page(const ColumnLayout& layout);

// Words wrapped into lines no wider than width pixels in the layout's font.
QStringList wrapped_lines(const QString& text, int width, const ColumnLayout& layout);

} // namespace velqa::test
