#include "recognition/code_sheet.h"

#include "recognition/code_regions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace velqa {

namespace {

// The outline is grown by this many pixels before it is painted over, for the softened edge of
// its marks.
constexpr int kBlankGrowth = 2;
// The ground is the level this share of a code's pixels lie below.
constexpr double kGroundShare = 0.9;
// A dark area holds at least this share of pixels darker than the middle of its levels.
constexpr double kDarkShare = 0.4;
// A soft area holds at least this share of pixels this far from both its lightest and darkest
// levels.
constexpr double kSoftShare = 0.05;
constexpr int kSoftDistance = 48;

using Histogram = std::array<int, 256>;

void count_levels(Histogram& counts, const QImage& grey, const QRect& area)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[row[x]];
    }
}

// The level below which the given share of the counted pixels lie.
int level_at(const Histogram& counts, long total, double share)
{
    long seen = 0;
    for (int level = 0; level < 256; ++level) {
        seen += counts[std::size_t(level)];
        if (seen > long(share * double(total)))
            return level;
    }
    return 255;
}

// The ground a code read on a sheet stands on: the reads find dark marks on light ground, so the
// light level inside the code's box, that of its spaces or light modules.
int ground_of(const QImage& grey, const QRect& box)
{
    Histogram counts{};
    count_levels(counts, grey, box);
    return level_at(counts, long(box.width()) * box.height(), kGroundShare);
}

// The outline grown about its centre so that its narrowest side gains kBlankGrowth pixels on
// each edge.
QPolygonF grown(const QPolygonF& outline)
{
    QPointF centre;
    double shortest = 1e300;
    for (int i = 0; i < outline.size(); ++i) {
        centre += outline[i];
        const QPointF edge = outline[(i + 1) % outline.size()] - outline[i];
        const double length = std::hypot(edge.x(), edge.y());
        if (length > 0)
            shortest = std::min(shortest, length);
    }
    centre /= double(std::max<qsizetype>(1, outline.size()));
    const double scale = 1 + 2.0 * kBlankGrowth / std::clamp(shortest, 1.0, 1e300);
    QPolygonF out;
    for (const QPointF& p : outline)
        out << centre + (p - centre) * scale;
    return out;
}

// The pixels of a row whose centres lie between the outline's first and last crossing of it.
std::pair<int, int> row_span(const QPolygonF& outline, double y)
{
    double low = 1e300, high = -1e300;
    for (int i = 0; i < outline.size(); ++i) {
        const QPointF a = outline[i], b = outline[(i + 1) % outline.size()];
        if ((a.y() <= y) == (b.y() <= y))
            continue; // the edge does not cross the row (or lies along it)
        const double x = a.x() + (y - a.y()) * (b.x() - a.x()) / (b.y() - a.y());
        low = std::min(low, x);
        high = std::max(high, x);
    }
    if (low > high)
        return {1, 0};
    return {int(std::ceil(low - 0.5)), int(std::floor(high - 0.5))};
}

} // namespace

CodeSheet whole_sheet(QImage grey)
{
    CodeSheet sheet;
    sheet.page = page_level(grey);
    sheet.grey = std::move(grey);
    return sheet;
}

CodeSheet inverted_sheet(const CodeSheet& sheet)
{
    CodeSheet inverted = sheet;
    inverted.grey = sheet.grey.copy();
    inverted.grey.invertPixels();
    inverted.page = 255 - sheet.page;
    return inverted;
}

CodeSheet halved_sheet(const CodeSheet& sheet)
{
    CodeSheet half;
    half.grey = sheet.grey.scaled(sheet.grey.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                    .convertToFormat(QImage::Format_Grayscale8);
    half.to_picture = QTransform::fromScale(2, 2) * sheet.to_picture;
    half.page = sheet.page;
    return half;
}

CodeSheet enlarged_sheet(const CodeSheet& sheet, const QRect& area, int times)
{
    CodeSheet enlarged;
    enlarged.grey = sheet.grey.copy(area)
                        .scaled(area.size() * times, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                        .convertToFormat(QImage::Format_Grayscale8);
    enlarged.to_picture = QTransform::fromScale(1.0 / times, 1.0 / times) *
                          QTransform::fromTranslate(area.left(), area.top()) * sheet.to_picture;
    enlarged.page = sheet.page;
    return enlarged;
}

void blank_outline(CodeSheet& sheet, const QPolygonF& outline)
{
    const QRectF bounds = outline.boundingRect();
    const QRect box =
        bounds.toAlignedRect().adjusted(-kBlankGrowth, -kBlankGrowth, kBlankGrowth, kBlankGrowth) & sheet.grey.rect();
    if (box.isEmpty())
        return;
    const uchar ground = uchar(ground_of(sheet.grey, box));
    // An upright rectangle (a linear code's bars) is painted as its grown box; any other outline
    // (a matrix symbol, turned or not) row by row between its grown edges.
    const bool upright = outline.size() == 5 && QPolygonF(bounds) == outline;
    const QPolygonF edges = grown(outline);
    for (int y = box.top(); y <= box.bottom(); ++y) {
        uchar* row = sheet.grey.scanLine(y);
        const auto [first, last] = upright ? std::pair{box.left(), box.right()} : row_span(edges, y + 0.5);
        for (int x = std::max(first, box.left()); x <= std::min(last, box.right()); ++x)
            row[x] = ground;
    }
}

AreaLook look_at(const CodeSheet& sheet, const QRect& area)
{
    const QRect inside = area & sheet.grey.rect();
    AreaLook look;
    if (inside.isEmpty())
        return look;
    Histogram counts{};
    count_levels(counts, sheet.grey, inside);
    const long total = long(inside.width()) * inside.height();
    // The lightest and darkest levels leave out a few stray pixels.
    const int darkest = level_at(counts, total, 0.01);
    const int lightest = level_at(counts, total, 0.99);
    const int middle = (darkest + lightest) / 2;
    long dark = 0, between = 0;
    for (int level = 0; level < 256; ++level) {
        if (level < middle)
            dark += counts[std::size_t(level)];
        if (level - darkest > kSoftDistance && lightest - level > kSoftDistance)
            between += counts[std::size_t(level)];
    }
    look.dark = double(dark) >= kDarkShare * double(total);
    look.soft = double(between) >= kSoftShare * double(total);
    // Solid marks: a cell of kSolidSide pixels a side whose every pixel is a mark.
    for (int top = inside.top(); top + kSolidSide - 1 <= inside.bottom() && !look.coarse; top += kSolidSide) {
        for (int left = inside.left(); left + kSolidSide - 1 <= inside.right() && !look.coarse; left += kSolidSide) {
            bool solid = true;
            for (int y = top; y < top + kSolidSide && solid; ++y) {
                const uchar* row = sheet.grey.constScanLine(y);
                for (int x = left; x < left + kSolidSide && solid; ++x)
                    solid = std::abs(int(row[x]) - sheet.page) > kInkContrast;
            }
            look.coarse = solid;
        }
    }
    return look;
}

} // namespace velqa
