#include "recognition/code_regions.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace velqa {

namespace {

// Marks are looked at in cells of this many pixels a side: a cell holds a mark when any of its
// pixels does, which keeps the grouping cheap on a 4K capture.
constexpr int kCell = 4;
// How far from the page a pixel's grey level must be to count as a mark.
constexpr int kInkContrast = 64;
// The smallest region that can hold a code (a Micro QR of one pixel per module is 11 by 11).
constexpr int kMinSide = 10;

struct CellGrid {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> ink;
    bool at(int x, int y) const { return ink[std::size_t(y) * width + x] != 0; }
};

CellGrid ink_cells(const QImage& grey, int page)
{
    CellGrid grid;
    grid.width = (grey.width() + kCell - 1) / kCell;
    grid.height = (grey.height() + kCell - 1) / kCell;
    grid.ink.assign(std::size_t(grid.width) * grid.height, 0);
    // A lookup of which grey levels are marks keeps the loop over every pixel to a load and an or.
    std::array<unsigned char, 256> is_ink{};
    for (int level = 0; level < 256; ++level)
        is_ink[std::size_t(level)] = std::abs(level - page) > kInkContrast ? 1 : 0;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        unsigned char* cells = grid.ink.data() + std::size_t(y / kCell) * grid.width;
        for (int cx = 0; cx < grid.width; ++cx) {
            const int end = std::min(grey.width(), (cx + 1) * kCell);
            unsigned char ink = 0;
            for (int x = cx * kCell; x < end; ++x)
                ink |= is_ink[row[x]];
            cells[cx] |= ink;
        }
    }
    return grid;
}

// Cells within reach of an ink cell along one direction (a running count over a window).
std::vector<unsigned char> spread(const std::vector<unsigned char>& cells, int count, int lines, int step,
                                  int line_step, int reach)
{
    std::vector<unsigned char> out(cells.size(), 0);
    for (int line = 0; line < lines; ++line) {
        const std::size_t base = std::size_t(line) * line_step;
        int inside = 0;
        for (int i = 0; i < count + reach; ++i) {
            if (i < count)
                inside += cells[base + std::size_t(i) * step];
            if (i - 2 * reach - 1 >= 0)
                inside -= cells[base + std::size_t(i - 2 * reach - 1) * step];
            const int at = i - reach;
            if (at >= 0 && at < count)
                out[base + std::size_t(at) * step] = inside > 0 ? 1 : 0;
        }
    }
    return out;
}

// The bounding cells of the ink in each group: the ink grown by half the gap in every
// direction, so that ink cells at most the gap apart touch, then split into touching groups.
std::vector<QRect> cell_groups(const CellGrid& grid)
{
    const int reach = ((kRegionGap + kCell - 1) / kCell + 1) / 2;
    const std::vector<unsigned char> grown = spread(spread(grid.ink, grid.width, grid.height, 1, grid.width, reach),
                                                    grid.height, grid.width, grid.width, 1, reach);
    std::vector<int> group(grown.size(), -1);
    std::vector<QRect> groups;
    std::vector<int> stack;
    for (int start = 0; start < int(grown.size()); ++start) {
        if (!grown[std::size_t(start)] || group[std::size_t(start)] >= 0)
            continue;
        const int id = int(groups.size());
        QRect box;
        group[std::size_t(start)] = id;
        stack.assign(1, start);
        while (!stack.empty()) {
            const int cell = stack.back();
            stack.pop_back();
            const int cx = cell % grid.width;
            const int cy = cell / grid.width;
            if (grid.ink[std::size_t(cell)])
                box |= QRect(cx, cy, 1, 1);
            for (int y = std::max(0, cy - 1); y <= std::min(grid.height - 1, cy + 1); ++y) {
                for (int x = std::max(0, cx - 1); x <= std::min(grid.width - 1, cx + 1); ++x) {
                    const int next = y * grid.width + x;
                    if (grown[std::size_t(next)] && group[std::size_t(next)] < 0) {
                        group[std::size_t(next)] = id;
                        stack.push_back(next);
                    }
                }
            }
        }
        groups.push_back(box);
    }
    return groups;
}

} // namespace

int page_level(const QImage& grey)
{
    std::array<qint64, 256> counts{};
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            ++counts[row[x]];
    }
    return int(std::max_element(counts.begin(), counts.end()) - counts.begin());
}

std::vector<QRect> code_regions(const QImage& grey)
{
    const CellGrid grid = ink_cells(grey, page_level(grey));
    std::vector<QRect> regions;
    for (const QRect& cells : cell_groups(grid)) {
        const QRect pixels(cells.left() * kCell, cells.top() * kCell, cells.width() * kCell, cells.height() * kCell);
        const QRect region =
            pixels.adjusted(-kRegionMargin, -kRegionMargin, kRegionMargin, kRegionMargin) & grey.rect();
        if (pixels.width() >= kMinSide && pixels.height() >= kMinSide)
            regions.push_back(region);
    }
    std::stable_sort(regions.begin(), regions.end(), [](const QRect& a, const QRect& b) {
        return qint64(a.width()) * a.height() > qint64(b.width()) * b.height();
    });
    return regions;
}

} // namespace velqa
