// Straight horizontal and vertical lines drawn in the capture, found outside the text: edges of
// at least half their span between two neighbouring pixel rows (or columns), text bridging them.
#include "recognition/text_table/builder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace velqa::text_table::detail {

namespace {

// Neighbouring pixels must differ by more than this many gray levels to count as an edge; a
// difference of exactly 8 does not.
constexpr int EDGE_STEP = 8;
// Lets the two edges of a thin line fall into one cluster. A line on pixel rows 10 to 12 has edges
// at 9.5 and 12.5, which are 3 apart.
constexpr double MERGE_DISTANCE = 3.5;

// An unbroken piece of edge on one scan line, with end exclusive. The defaulted comparison orders
// by pos first, and merged_rules relies on that when it sorts.
struct RulingLinesSegment {
    double pos = 0;
    int start = 0;
    int end = 0;
    auto operator<=>(const RulingLinesSegment&) const = default;
};

void gray_from(Builder& b)
{
    // The conversion guarantees 32-bit pixels, so each scan line can be read as QRgb. The gray
    // copy stays in the builder, packed without padding at the end of a row.
    const QImage rgb = b.image.convertToFormat(QImage::Format_RGB32);
    b.gray_width = rgb.width();
    b.gray_height = rgb.height();
    b.gray.resize(std::size_t(b.gray_width) * std::size_t(b.gray_height));
    for (int y = 0; y < b.gray_height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        std::uint8_t* out = b.gray.data() + std::size_t(y) * std::size_t(b.gray_width);
        for (int x = 0; x < b.gray_width; ++x) {
            const QRgb p = line[x];
            // Fixed-point luma: the weights add up to 65536 and 32768 rounds to nearest, so white
            // gives exactly 255. The largest sum still fits in 32 bits.
            out[x] = std::uint8_t(
                (19595u * unsigned(qRed(p)) + 38470u * unsigned(qGreen(p)) + 7471u * unsigned(qBlue(p)) + 32768u) >>
                16);
        }
    }
}

std::vector<std::uint8_t> text_mask(const Builder& b)
{
    const int w = b.gray_width;
    const int h = b.gray_height;
    std::vector<std::uint8_t> mask(std::size_t(w) * std::size_t(h), 0);
    for (const Box& box : b.boxes) {
        for (const Word& word : box.words) {
            // Word boxes grow by a pixel so that blurred glyph borders are masked too. Top 10.6
            // and bottom 20.3 give y0 = 9 and y1 = 22, which masks rows 9 to 21.
            const int y0 = std::max(0, int(std::trunc(word.top)) - 1);
            const int y1 = std::min(h, int(std::trunc(word.bottom)) + 2);
            const int x0 = std::max(0, int(std::trunc(word.left)) - 1);
            const int x1 = std::min(w, int(std::trunc(word.right)) + 2);
            for (int y = y0; y < y1; ++y) {
                // After clamping, a word lying beside the image leaves an empty or reversed range,
                // which must not be filled.
                if (x1 > x0)
                    std::fill_n(mask.data() + std::size_t(y) * std::size_t(w) + std::size_t(x0), x1 - x0, 1);
            }
        }
    }
    return mask;
}

// Runs of one scan line: edge and masked flags per position.
void scan_runs(const std::vector<std::uint8_t>& edge, const std::vector<std::uint8_t>& masked, double min_length,
               double pos, std::vector<RulingLinesSegment>& out)
{
    const int n = int(edge.size());
    int i = 0;
    while (i < n) {
        if (!edge[std::size_t(i)] && !masked[std::size_t(i)]) {
            ++i;
            continue;
        }
        int first = -1;
        int last = -1;
        int edges = 0;
        while (i < n && (edge[std::size_t(i)] || masked[std::size_t(i)])) {
            // Masked positions keep a run going but never set its ends, so text at either end does
            // not lengthen the line.
            if (edge[std::size_t(i)]) {
                if (first < 0)
                    first = i;
                last = i;
                ++edges;
            }
            ++i;
        }
        // Edges at 10 to 19 and 30 to 39 with text between them span 30 positions with 20 edges,
        // at least half, and give a segment from 10 to 40. A span that is mostly hidden by text is
        // dropped.
        if (edges > 0 && last - first + 1 >= min_length && edges >= 0.5 * (last - first + 1))
            out.push_back(RulingLinesSegment{pos, first, last + 1});
    }
}

std::vector<Rule> merged_rules(std::vector<RulingLinesSegment> segments)
{
    // Taking the segments in order of position lets the search below start at the newest cluster
    // and stop once one lies too far back.
    std::sort(segments.begin(), segments.end());
    struct Cluster {
        double mean;
        int start;
        int end;
        // Distance is measured from the last segment added, not from the mean, so closely spaced
        // edges can chain into a cluster thicker than MERGE_DISTANCE.
        double latest;
        int count;
    };
    std::vector<Cluster> clusters;
    for (const RulingLinesSegment& s : segments) {
        bool taken = false;
        for (auto it = clusters.rbegin(); it != clusters.rend() && s.pos - it->latest <= MERGE_DISTANCE; ++it) {
            // The pieces must also overlap or nearly touch along the line, within 2 px; otherwise
            // two rules side by side at one height would become one.
            if (it->end + 2 >= s.start && s.end >= it->start - 2) {
                // Running mean over the segments: edges at 9.5 and 12.5 put the rule at 11, the
                // middle of the drawn line.
                it->mean = (it->count * it->mean + s.pos) / (it->count + 1);
                it->start = std::min(it->start, s.start);
                it->end = std::max(it->end, s.end);
                it->latest = s.pos;
                ++it->count;
                taken = true;
                break;
            }
        }
        if (!taken)
            clusters.push_back(Cluster{s.pos, s.start, s.end, s.pos, 1});
    }
    std::vector<Rule> rules;
    rules.reserve(clusters.size());
    for (const Cluster& c : clusters)
        rules.push_back(Rule{c.mean, c.start, c.end});
    return rules;
}

} // namespace

// Fills gray, h_rules and v_rules from the image. The boxes and median_height must be set
// beforehand, since they give the text mask and the minimum lengths. An image under two pixels
// wide or high has no neighbours to compare and leaves the builder unchanged.
void detect_rules(Builder& b)
{
    if (b.image.width() < 2 || b.image.height() < 2)
        return;
    gray_from(b);
    const std::vector<std::uint8_t> mask = text_mask(b);
    const int w = b.gray_width;
    const int h = b.gray_height;
    const std::uint8_t* g = b.gray.data();
    const std::uint8_t* m = mask.data();
    std::vector<RulingLinesSegment> segments;
    std::vector<std::uint8_t> edge(static_cast<std::size_t>(w));
    std::vector<std::uint8_t> masked(static_cast<std::size_t>(w));
    // Horizontal rules must be clearly longer than a glyph stroke: a median height of 10 requires
    // 24 px, one of 18 requires 36.
    const double h_min = std::max(24.0, 2 * b.median_height);
    for (int y = 0; y + 1 < h; ++y) {
        const std::size_t a = std::size_t(y) * std::size_t(w);
        const std::size_t c = a + std::size_t(w);
        for (int x = 0; x < w; ++x) {
            // An edge lies between two pixel rows, so text in either of them hides it.
            masked[std::size_t(x)] = m[a + std::size_t(x)] | m[c + std::size_t(x)];
            edge[std::size_t(x)] = !masked[std::size_t(x)] &&
                                   std::abs(int(g[c + std::size_t(x)]) - int(g[a + std::size_t(x)])) > EDGE_STEP;
        }
        scan_runs(edge, masked, h_min, y + 0.5, segments);
    }
    // Moving leaves the vector's contents unspecified, so it has to be cleared before the vertical
    // pass reuses it.
    b.h_rules = merged_rules(std::move(segments));

    // Columns are scanned in row order, one open run per column, so the image is read in the
    // order it lies in memory.
    segments.clear();
    struct Open {
        int first = -1;
        int last = -1;
        int edges = 0;
        bool open = false;
    };
    // Entry x stands for the boundary between columns x and x + 1, hence one fewer than the width.
    std::vector<Open> runs(std::size_t(std::max(w - 1, 0)));
    const double v_min = std::max(10.0, 0.8 * b.median_height);
    // Applies the same length and density test as scan_runs, then resets the entry so that another
    // run can start further down the column.
    auto close = [&](int x) {
        Open& r = runs[std::size_t(x)];
        if (r.edges > 0 && r.last - r.first + 1 >= v_min && r.edges >= 0.5 * (r.last - r.first + 1))
            segments.push_back(RulingLinesSegment{x + 0.5, r.first, r.last + 1});
        r = Open();
    };
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* gy = g + std::size_t(y) * std::size_t(w);
        const std::uint8_t* my = m + std::size_t(y) * std::size_t(w);
        for (int x = 0; x + 1 < w; ++x) {
            const bool hidden = my[x] | my[x + 1];
            const bool is_edge = !hidden && std::abs(int(gy[x + 1]) - int(gy[x])) > EDGE_STEP;
            Open& r = runs[std::size_t(x)];
            if (!hidden && !is_edge) {
                if (r.open)
                    close(x);
                continue;
            }
            r.open = true;
            if (is_edge) {
                if (r.first < 0)
                    r.first = y;
                r.last = y;
                ++r.edges;
            }
        }
    }
    // Runs that reach the bottom row meet no gap that would close them, so they are finished here.
    for (int x = 0; x + 1 < w; ++x) {
        if (runs[std::size_t(x)].open)
            close(x);
    }
    b.v_rules = merged_rules(std::move(segments));
}

// The rule must lie between lo and hi, with 2 px of slack, and share at least min_overlap with the
// span a0 to a1. The slack still finds a rule when lo slightly exceeds hi: 50 and 47 leave the
// window from 48 to 49.
bool h_rule_near(const Builder& b, double lo, double hi, double a0, double a1, double min_overlap)
{
    return std::any_of(b.h_rules.begin(), b.h_rules.end(), [&](const Rule& r) {
        return lo - 2 <= r.pos && r.pos <= hi + 2 &&
               std::min(a1, double(r.end)) - std::max(a0, double(r.start)) >= min_overlap;
    });
}

bool rule_between(const Builder& b, const Row& upper, const Row& lower)
{
    // An overlap of 1.5 median heights is enough, so a rule under a single cell separates the rows
    // as well as one across the table.
    return h_rule_near(b, row_bottom(b, upper), row_top(b, lower), b.min_left, b.max_right, 1.5 * b.median_height);
}

bool v_rule_at(const Builder& b, double x, double y0, double y1)
{
    // One rule has to cover the whole range from y0 to y1, give or take a pixel; shorter pieces
    // are not added up.
    return std::any_of(b.v_rules.begin(), b.v_rules.end(),
                       [&](const Rule& r) { return std::abs(r.pos - x) <= 3 && r.start <= y0 + 1 && r.end >= y1 - 1; });
}

} // namespace velqa::text_table::detail
