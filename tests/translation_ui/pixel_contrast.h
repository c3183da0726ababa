#pragma once
// Contrast read off grabbed pixels: how the strip's texts stand out from what they are drawn on.

#include "ui/widget_helpers.h"

#include <QImage>

#include <algorithm>

namespace velqa::test {

// The contrast ratio of the pixel of a part that stands out most from the part's own first
// pixel, its background.
inline double strongest_contrast(const QImage& part)
{
    const QColor ground = part.pixelColor(0, 0);
    double best = 1;
    for (int y = 0; y < part.height(); ++y)
        for (int x = 0; x < part.width(); ++x)
            best = std::max(best, contrast_ratio(part.pixelColor(x, y), ground));
    return best;
}

} // namespace velqa::test
