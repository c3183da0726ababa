/*
 * Builds each smaller grey copy from the one before it, pairing every copy with its negative.
 */
#include "recognition/code_levels.h"

#include <algorithm>

namespace velqa {

CodeLevel code_level(QImage grey, int factor)
{
    CodeLevel level;
    level.grey = std::move(grey);
    level.inverted = level.grey;
    // Detaches from the pixels shared with grey, which therefore keeps its levels.
    level.inverted.invertPixels();
    level.factor = factor;
    return level;
}

std::vector<CodeLevel> code_levels(const QImage& grey)
{
    std::vector<CodeLevel> levels;
    levels.push_back(code_level(grey, 1));
    for (int factor = 2; factor <= kMaxLevelFactor; factor *= 2) {
        // Refers into the vector, so it must not be used after the push_back below, which may
        // reallocate.
        const QImage& last = levels.back().grey;
        const QSize half(last.width() / 2, last.height() / 2);
        // A 300 by 180 picture gives 150 by 90, then stops: 45 is under 48.
        if (std::min(half.width(), half.height()) < kMinLevelSide)
            break;
        // Smooth halving averages each 2 by 2 block, so thin bars stay grey instead of vanishing.
        QImage smaller = last.scaled(half, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_Grayscale8);
        levels.push_back(code_level(std::move(smaller), factor));
    }
    return levels;
}

} // namespace velqa
