// A rendered page of two text columns under a heading that runs across both, with its text in
// reading order: the heading, then the left column's lines, then the right column's.
#pragma once

#include <QImage>
#include <QStringList>

namespace velqa::test {

struct ColumnPage {
    QImage image; // Format_RGB888, black on white
    QStringList truth;
};

ColumnPage render_two_column_page();

} // namespace velqa::test
