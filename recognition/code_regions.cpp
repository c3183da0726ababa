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
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        unsigned char* cells = grid.ink.data() + std::size_t(y / kCell) * grid.width;
        for (int x = 0; x < grey.width(); ++x) {
            if (std::abs(int(row[x]) - page) > kInkContrast)
                cells[x / kCell] = 1;
        }
    }
    return grid;
}

// The bounding cells of each group of ink cells, two cells joining when they are at most the
// gap apart in both directions.
std::vector<QRect> cell_groups(const CellGrid& grid)
{
    const int reach = (kRegionGap + kCell - 1) / kCell;
    std::vector<int> group(grid.ink.size(), -1);
    std::vector<QRect> groups;
    std::vector<int> stack;
    for (int start = 0; start < int(grid.ink.size()); ++start) {
        if (!grid.ink[std::size_t(start)] || group[std::size_t(start)] >= 0)
            continue;
        const int id = int(groups.size());
        QRect box(start % grid.width, start / grid.width, 1, 1);
        group[std::size_t(start)] = id;
        stack.assign(1, start);
        while (!stack.empty()) {
            const int cell = stack.back();
            stack.pop_back();
            const int cx = cell % grid.width;
            const int cy = cell / grid.width;
            box |= QRect(cx, cy, 1, 1);
            for (int y = std::max(0, cy - reach); y <= std::min(grid.height - 1, cy + reach); ++y) {
                for (int x = std::max(0, cx - reach); x <= std::min(grid.width - 1, cx + reach); ++x) {
                    const int next = y * grid.width + x;
                    if (grid.ink[std::size_t(next)] && group[std::size_t(next)] < 0) {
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
    if (int(regions.size()) > kMaxRegions) {
        std::stable_sort(regions.begin(), regions.end(), [](const QRect& a, const QRect& b) {
            return qint64(a.width()) * a.height() > qint64(b.width()) * b.height();
        });
        regions.resize(kMaxRegions);
    }
    return regions;
}

} // namespace velqa
