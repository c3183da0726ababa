// Pages of print unlike the OCR tests' own: several fonts, sizes from 10 px up, pitches, greys,
// one or two columns, a sidebar, a ruled table with its header, and a page of Chinese. Each page
// keeps its text in reading order (the sidebar, then each column top to bottom, then the table
// row by row, its cells parted by spaces), with its words parted by single spaces.
#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

namespace velqa::bench {

struct PrintPage {
    QString name;
    QImage image; // Format_RGB888
    QStringList truth;
    bool latin = true; // false for the Chinese page, whose gaps are not counted
};

// The pages, rendered afresh on each call (the same pixels every time).
QList<PrintPage> render_print_pages();

// One page of running text in columns column_width wide, 80 px apart, the first at x = left, the
// lines at the pitch from 60 px down to 60 px above the foot, in dark ink on white; the same pixels
// for the same seed.
PrintPage running_text_page(int width, int height, const char* family, int pixel_size, int pitch, int columns,
                            int column_width, int left, unsigned long long seed);

} // namespace velqa::bench
