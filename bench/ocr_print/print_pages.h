// Pages of print unlike the OCR tests' own: several fonts, sizes from 12 px up, pitches, greys,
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

} // namespace velqa::bench
