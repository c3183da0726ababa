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
// The smallest region that can hold a code (a Micro QR of one pixel per module is 11 by 11).
constexpr int kMinSide = 10;

struct CellGrid {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> ink;
    bool at(int x, int y) const { return ink[std::size_t(y) * width + x] != 0; }
};

CellGrid ink_cells(const QImage& grey, int page, const QRect& within)
{
    CellGrid grid;
    grid.width = (within.width() + kCell - 1) / kCell;
    grid.height = (within.height() + kCell - 1) / kCell;
    grid.ink.assign(std::size_t(grid.width) * grid.height, 0);
    // A mark lies outside [page - kInkContrast, page + kInkContrast]: one unsigned comparison of
    // its distance from the lower end, so that the loop over every pixel stays free of branches.
    const int low = page - kInkContrast;
    const auto mark = [low](uchar level) { return unsigned(int(level) - low) > unsigned(2 * kInkContrast); };
    const int whole_cells = within.width() / kCell;
    for (int y = 0; y < within.height(); ++y) {
        const uchar* row = grey.constScanLine(within.top() + y) + within.left();
        unsigned char* cells = grid.ink.data() + std::size_t(y / kCell) * grid.width;
        for (int cx = 0; cx < whole_cells; ++cx) {
            const uchar* p = row + cx * kCell;
            cells[cx] |= (mark(p[0]) | mark(p[1]) | mark(p[2]) | mark(p[3])) ? 1 : 0;
        }
        for (int x = whole_cells * kCell; x < within.width(); ++x)
            cells[whole_cells] |= mark(row[x]) ? 1 : 0;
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

// A row's stretch of grown cells, the bounds of the ink cells in it, and its group.
struct Run {
    int y = 0;
    int first = 0; // first and last cell
    int last = 0;
    int ink_left = 0, ink_right = -1; // the ink cells' first and last column, none when right < left
    int group = 0;
};

int root_of(std::vector<int>& parent, int i)
{
    while (parent[std::size_t(i)] != i)
        i = parent[std::size_t(i)] = parent[std::size_t(parent[std::size_t(i)])];
    return i;
}

// The bounding cells of the ink in each group: the ink grown by half the gap in every
// direction, so that ink cells at most the gap apart touch, then split into touching groups
// (stretches of a row that touch one in the row above, corners included). Groups come in the
// order of their first cell, row by row.
std::vector<QRect> cell_groups(const CellGrid& grid, int gap)
{
    const int reach = ((gap + kCell - 1) / kCell + 1) / 2;
    const std::vector<unsigned char> grown = spread(spread(grid.ink, grid.width, grid.height, 1, grid.width, reach),
                                                    grid.height, grid.width, grid.width, 1, reach);
    std::vector<Run> runs;
    std::vector<int> parent;
    std::size_t above = 0; // the first run of the row above
    for (int y = 0; y < grid.height; ++y) {
        const std::size_t row_start = runs.size();
        std::size_t touching = above; // the row above's first run that may still touch
        const unsigned char* row = grown.data() + std::size_t(y) * grid.width;
        const unsigned char* ink = grid.ink.data() + std::size_t(y) * grid.width;
        for (int x = 0; x < grid.width;) {
            if (!row[x]) {
                ++x;
                continue;
            }
            Run run;
            run.y = y;
            run.first = x;
            while (x < grid.width && row[x]) {
                if (ink[x]) {
                    if (run.ink_right < run.ink_left)
                        run.ink_left = x;
                    run.ink_right = x;
                }
                ++x;
            }
            run.last = x - 1;
            run.group = int(parent.size());
            parent.push_back(run.group);
            // Both rows' stretches run from left to right: those above that end before this one
            // begins touch no later one either.
            while (touching < row_start && runs[touching].last + 1 < run.first)
                ++touching;
            for (std::size_t a = touching; a < row_start && runs[a].first <= run.last + 1; ++a) {
                const int one = root_of(parent, runs[a].group), other = root_of(parent, run.group);
                parent[std::size_t(std::max(one, other))] = std::min(one, other);
            }
            runs.push_back(run);
        }
        above = row_start;
    }
    // Each group under its smallest run, which is its first: the groups in the order they start.
    std::vector<int> index(parent.size(), -1);
    std::vector<QRect> groups;
    for (const Run& run : runs) {
        const int root = root_of(parent, run.group);
        if (index[std::size_t(root)] < 0) {
            index[std::size_t(root)] = int(groups.size());
            groups.emplace_back();
        }
        if (run.ink_right >= run.ink_left) {
            QRect& box = groups[std::size_t(index[std::size_t(root)])];
            box |= QRect(run.ink_left, run.y, run.ink_right - run.ink_left + 1, 1);
        }
    }
    return groups;
}

} // namespace

int page_level(const QImage& grey)
{
    // Every second pixel of every second row: the page covers most of a capture, and the sample
    // finds it as surely at a quarter of the cost. Four counts taken in turn keep a run of one
    // level from making every step wait for the one before.
    std::array<std::array<qint64, 256>, 4> counts{};
    for (int y = 0; y < grey.height(); y += 2) {
        const uchar* row = grey.constScanLine(y);
        int x = 0;
        for (; x + 6 < grey.width(); x += 8) {
            ++counts[0][row[x]];
            ++counts[1][row[x + 2]];
            ++counts[2][row[x + 4]];
            ++counts[3][row[x + 6]];
        }
        for (; x < grey.width(); x += 2)
            ++counts[0][row[x]];
    }
    for (int level = 0; level < 256; ++level)
        counts[0][std::size_t(level)] +=
            counts[1][std::size_t(level)] + counts[2][std::size_t(level)] + counts[3][std::size_t(level)];
    return int(std::max_element(counts[0].begin(), counts[0].end()) - counts[0].begin());
}

std::vector<QRect> code_regions(const QImage& grey)
{
    return code_regions(grey, page_level(grey), grey.rect());
}

std::vector<QRect> code_regions(const QImage& grey, int page, const QRect& within)
{
    return code_regions(grey, page, within, kRegionGap);
}

std::vector<QRect> code_regions(const QImage& grey, int page, const QRect& within, int gap)
{
    const QRect area = within & grey.rect();
    if (area.isEmpty())
        return {};
    const CellGrid grid = ink_cells(grey, page, area);
    std::vector<QRect> regions;
    for (const QRect& cells : cell_groups(grid, gap)) {
        const QRect pixels =
            QRect(cells.left() * kCell, cells.top() * kCell, cells.width() * kCell, cells.height() * kCell)
                .translated(area.topLeft());
        const QRect region = pixels.adjusted(-kRegionMargin, -kRegionMargin, kRegionMargin, kRegionMargin) & area;
        if (pixels.width() >= kMinSide && pixels.height() >= kMinSide)
            regions.push_back(region);
    }
    std::stable_sort(regions.begin(), regions.end(), [](const QRect& a, const QRect& b) {
        return qint64(a.width()) * a.height() > qint64(b.width()) * b.height();
    });
    return regions;
}

} // namespace velqa
