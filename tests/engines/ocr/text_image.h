// Test images: text drawn black on white, handed over as packed RGB rows.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

namespace velqa::test {

// Lines of text in a sans-serif (CJK-capable) font, one below the other from the top-left margin.
QImage render_text_lines(const QStringList& lines, int width, int height, int pixel_size, int margin = 20);
// 24-bit RGB copy with rows 3 × width bytes apart.
QImage to_rgb888(const QImage& image);

} // namespace velqa::test
