#pragma once
// How many pixels of a picture are coloured (their channels far apart): an emoji font's picture
// has many, a text font's grey glyph and a missing glyph's box none.
#include <QColor>
#include <QImage>

#include <algorithm>

namespace velqa::test {

inline bool is_coloured(const QColor& c)
{
    return std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 40;
}

inline int coloured_pixels(const QImage& image)
{
    int coloured = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            coloured += is_coloured(image.pixelColor(x, y));
    return coloured;
}

} // namespace velqa::test
