// Screen-sized pages of small print in one or more columns, every line opening with its number in
// reading order (the first column top to bottom, then the next), so that the order a reader
// gives them back in can be checked line by line.
#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

namespace velqa::test {

struct NumberedPageLayout {
    int width = 3840;
    int height = 2160;
    int columns = 2;
    int lines = 250; // over all columns, shared out evenly
    int pixel_size = 13;
    int pitch = 16; // baseline to baseline
    QString font_family = QStringLiteral("DejaVu Sans");
};

struct NumberedPage {
    QImage image;       // Format_RGB888, dark grey on an off-white screen
    QStringList truth;  // the lines in reading order
    QList<QRect> boxes; // each line's ink, in the same order
};

NumberedPage render_numbered_page(const NumberedPageLayout& layout);

// The line numbers a text gives back, in its order: every run of three digits that opens a line
// or follows white space.
QList<int> line_numbers_in(const QString& text);

} // namespace velqa::test
