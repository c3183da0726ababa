#include "recognition/linear_extent.h"

#include <QImage>

#include <algorithm>
#include <cstdlib>

namespace velqa {

namespace {

// A line across bars has at least this spread between its lightest and darkest pixel, and
// differs from its neighbour by at most this mean step (grey levels); a code turned by a few
// degrees shifts its bars by a fraction of a pixel from one line to the next.
constexpr int kBarContrast = 64;
constexpr int kMaxMeanStep = 40;
// How many lines a soft end of the bars spans.
constexpr int kSoftEnd = 3;

struct Line {
    const uchar* bits;
    qsizetype stride;
    bool across_rows; // bars stand upright: a line is a row segment
    int from = 0;     // first and last pixel along the line
    int to = 0;

    int pixel(int line, int i) const { return across_rows ? bits[line * stride + i] : bits[i * stride + line]; }
    int contrast(int line) const
    {
        int low = 255, high = 0;
        for (int i = from; i <= to; ++i) {
            low = std::min(low, pixel(line, i));
            high = std::max(high, pixel(line, i));
        }
        return high - low;
    }
    bool has_bars(int line) const { return contrast(line) >= kBarContrast; }
    bool alike(int a, int b) const
    {
        long sum = 0;
        for (int i = from; i <= to; ++i)
            sum += std::abs(pixel(a, i) - pixel(b, i));
        return sum <= long(kMaxMeanStep) * (to - from + 1);
    }
};

} // namespace

QRect linear_code_extent(const QImage& grey, const QRect& band, const QRect& within)
{
    const QRect box = band & within;
    if (box.isEmpty())
        return box;
    const bool across_rows = box.width() >= box.height();
    const Line line{grey.constBits(), grey.bytesPerLine(), across_rows, across_rows ? box.left() : box.top(),
                    across_rows ? box.right() : box.bottom()};
    const int first = across_rows ? within.top() : within.left();
    const int last = across_rows ? within.bottom() : within.right();
    int start = across_rows ? box.top() : box.left();
    int end = across_rows ? box.bottom() : box.right();
    const auto grow = [&] {
        while (start > first && line.has_bars(start - 1) && line.alike(start - 1, start))
            --start;
        while (end < last && line.has_bars(end + 1) && line.alike(end + 1, end))
            ++end;
    };
    grow();
    // Bars shrunk smoothly and enlarged again have soft ends, and the reader may give the line
    // along one of them: no line beside it looks like it. The bars then run on from the line of
    // most contrast a few lines further in.
    if (end - start < kSoftEnd) {
        int best = start, most = line.contrast(start);
        for (int at = std::max(first, start - kSoftEnd); at <= std::min(last, end + kSoftEnd); ++at)
            if (const int c = line.contrast(at); c > most) {
                best = at;
                most = c;
            }
        if (best != start) {
            start = std::min(start, best);
            end = std::max(end, best);
            const int kept_start = start, kept_end = end;
            start = end = best;
            grow();
            start = std::min(start, kept_start);
            end = std::max(end, kept_end);
        }
    }
    return across_rows ? QRect(box.left(), start, box.width(), end - start + 1)
                       : QRect(start, box.top(), end - start + 1, box.height());
}

} // namespace velqa
