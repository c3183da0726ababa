/*
 * Groups recognised text lines into paragraphs and returns them as lists of input indices. Bullets
 * and numbers that stand alone are first matched to the text line on their right and kept out of
 * the measuring. Each remaining line is paired with the lines close below it, and each pair gets a
 * feature vector that a link scorer turns into a number. Pairs that choose each other as best
 * become links, and connected lines form a group. Groups are then cut at list items and stacked
 * labels, split to a maximum length, and given their markers back.
 */
#include "translation_ui/paragraph_grouping.h"

#include "translation_ui/paragraph_link_model.h"

#include <QChar>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace velqa::translation_ui {

// The names follow the order of the array filled in candidates_over(). Only the position ties a
// name to its value, so an entry has to be added, moved or removed in both places.
const std::array<const char*, PARAGRAPH_LINK_FEATURES> PARAGRAPH_LINK_FEATURE_NAMES = {
    "gap",         "pitch",
    "pitch_page",  "pitch_col",
    "dl",          "dr",
    "dc",          "wa",
    "wb",          "wratio",
    "ovl",         "hratio",
    "fill_a",      "fill_b",
    "a_first",     "b_last",
    "indent_a",    "indent_b",
    "a_stop",      "a_comma",
    "b_upper",     "b_lower",
    "b_digit",     "a_list",
    "b_list",      "a_cjk",
    "b_cjk",       "len_a",
    "len_b",       "a_label",
    "b_label",     "comp_n",
    "comp_idx",    "page_pitch_over_h",
    "rank_below",  "rank_above",
    "h_over_page", "a_colon",
    "row_a",       "row_b",
    "grid",
};

namespace {

const QString SENTENCE_FINAL = QStringLiteral(u".!?\u3002\uff01\uff1f");
const QString COMMA_LIKE = QStringLiteral(u",\uff0c\u3001;\uff1b");
const QString COLON = QStringLiteral(u":\uff1a");
const QString LABEL_BREAKERS = QStringLiteral(u".!?:-\u3002\uff01\uff1f\uff1a");

// The symbol bullets the three expressions share.
#define VELQA_BULLETS                                                                                                  \
    "\\x{2022}\\x{25CF}\\x{25A0}\\x{25AA}\\x{25CB}\\x{25E6}\\x{25C6}\\x{25C7}\\x{25A1}\\x{25B6}\\x{25BA}"              \
    "\\x{25B8}\\x{27A2}\\x{2713}\\x{2714}\\x{2605}\\x{2606}\\x{203B}\\x{30FB}\\x{2460}-\\x{2473}"
#define VELQA_CJK_NUMERALS "\\x{4E00}\\x{4E8C}\\x{4E09}\\x{56DB}\\x{4E94}\\x{516D}\\x{4E03}\\x{516B}\\x{4E5D}\\x{5341}"
// Starts with an alternation bar and ends with the parenthesis that closes the group, so an
// expression using it must open a "(?:" and leave it open.
#define VELQA_LIST_TAIL                                                                                                \
    "|[" VELQA_BULLETS "]\\s*\\S|[" VELQA_CJK_NUMERALS "]{1,3}\\x{3001}\\s*\\S|\\([\\x{AC00}-\\x{D7A3}]\\)\\s*\\S"     \
    "|[-*\\x{00B7}\\x{2013}]\\s+\\S|[-*\\x{2013}][\\x{3040}-\\x{30FF}\\x{3400}-\\x{9FFF}\\x{AC00}-\\x{D7AF}]"          \
    "|[oO]\\s+[\\p{Lu}\\x{3040}-\\x{30FF}\\x{3400}-\\x{9FFF}\\x{AC00}-\\x{D7AF}])"

// Matches a line that holds nothing but a bullet or a number, such as "3." or "(12)". Both ends
// are anchored, so any text after the marker rules the line out.
const QRegularExpression& marker_only_expression()
{
    static const QRegularExpression e(
        QStringLiteral("^\\s*(?:[" VELQA_BULLETS
                       "\\x{00B7}oO]|[(\\x{FF08}]?\\d{1,3}[.)\\x{3001}\\x{FF0E}\\x{FF09}]|[" VELQA_CJK_NUMERALS
                       "]{1,3}[.\\x{3001}\\x{FF0E}]|\\([\\x{AC00}-\\x{D7A3}]\\))\\s*$"));
    return e;
}

// The strict test, which decides where a paragraph is cut. After a number it wants a character
// that is not a digit: "1. Apple" matches, but "1.5 kg" does not, so a wrapped line starting with
// a decimal number stays in its paragraph.
const QRegularExpression& list_item_expression()
{
    static const QRegularExpression e(
        QStringLiteral("^\\s*(?:[(\\x{FF08}]?\\d{1,3}[.)\\x{3001}\\x{FF0E}\\x{FF09}]\\s*[^\\d\\s]" VELQA_LIST_TAIL));
    return e;
}

// The looser test, used for the list features and to rule out labels. It accepts any visible
// character after the number, so "1.5 kg" matches, and it also takes "[12] text".
const QRegularExpression& broad_list_item_expression()
{
    static const QRegularExpression e(QStringLiteral("^\\s*(?:[(\\x{FF08}]?\\d{1,3}[.)\\x{3001}\\x{FF0E}\\x{FF09}]\\s*"
                                                     "\\S|\\[\\d{1,4}\\]\\s*\\S|\\.\\s+\\S" VELQA_LIST_TAIL));
    return e;
}

#undef VELQA_BULLETS
#undef VELQA_CJK_NUMERALS
#undef VELQA_LIST_TAIL

// The measures of a line's box, in double precision.
struct Box {
    double x0, y0, x1, y1;
    double raw_h() const { return y1 - y0; }
    // Never below 1, so it can be used as a divisor even for a flat box; raw_h() keeps the true
    // height for comparisons.
    double hgt() const { return std::max(1.0, y1 - y0); }
    double wid() const { return x1 - x0; }
    double cx() const { return (x0 + x1) / 2; }
    double cy() const { return (y0 + y1) / 2; }
};

Box box_of(const QRectF& r)
{
    return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}

bool ends_with_one_of(const QString& text, const QString& set)
{
    return !text.isEmpty() && set.contains(text.back());
}

// ASCII is compared directly and other characters by Unicode category. A QChar is one UTF-16 unit,
// so a letter stored as a surrogate pair counts as neither upper nor lower case.
bool is_upper(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c.unicode() > 0x7f && c.category() == QChar::Letter_Uppercase);
}
bool is_lower(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c.unicode() > 0x7f && c.category() == QChar::Letter_Lowercase);
}
bool is_digit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c.unicode() > 0x7f && c.category() == QChar::Number_DecimalDigit);
}

struct LineAttributes {
    bool list_like = false;
    bool label = false;
    bool stop = false;
    bool comma = false;
    bool colon = false;
    bool upper = false;
    bool lower = false;
    bool digit = false;
    double cjk_share = 0;
    double length = 0;
};

LineAttributes attributes_of(const QString& text, const QRectF& box, bool marked)
{
    LineAttributes a;
    // A line whose bullet was recognised separately has no marker in its own text, so marked makes
    // up for it.
    a.list_like = marked || starts_like_list_item(text);
    a.label = is_label_line(text, box);
    a.stop = ends_with_one_of(text, SENTENCE_FINAL);
    a.comma = ends_with_one_of(text, COMMA_LIKE);
    a.colon = ends_with_one_of(text, COLON);
    if (!text.isEmpty()) {
        a.upper = is_upper(text.front());
        a.lower = is_lower(text.front());
        a.digit = is_digit(text.front());
    }
    const auto cjk = std::count_if(text.begin(), text.end(), [](QChar c) { return is_cjk_char(c.unicode()); });
    a.length = double(text.size());
    // The divisor is at least 1, which gives an empty text a share of 0.
    a.cjk_share = double(cjk) / std::max(1.0, a.length);
    return a;
}

// A line's place among the lines stacked over each other in one column.
struct ColumnGroups {
    QList<int> group_of;    // per kept line
    QList<int> position_of; // per kept line, 0-based in the group's top-to-bottom order
    // These lists and size are indexed by group number, unlike the two above.
    QList<double> pitch, left_edge, max_width;
    QList<int> size;
};

// Tells whether j continues the column of i: the boxes overlap horizontally, lie within 1.2 line
// heights vertically, have similar heights, and share a left edge, right edge or centre. The
// limits use the height of i, so the answer depends on the order: with heights 10 and 14 and edges
// 6 apart, only the taller line as i accepts the pair (tolerance 7 against 5).
bool column_neighbours(const Box& i, const Box& j)
{
    const double hi = i.raw_h(), hj = j.raw_h();
    if (!(i.x0 < j.x1 && i.x1 > j.x0))
        return false;
    if (!(j.y1 > i.y0 - 1.2 * hi && j.y0 < i.y1 + 1.2 * hi))
        return false;
    // Both limits are needed: heights 10 and 15 pass the difference test but fail on the ratio,
    // which must stay below 1.5.
    if (std::fabs(hj - hi) > 0.5 * hi || !(std::max(hi, hj) / std::min(hi, hj) < 1.5))
        return false;
    const double tolerance = 0.5 * hi;
    return std::fabs(j.x0 - i.x0) <= tolerance || std::fabs(j.x1 - i.x1) <= tolerance ||
           std::fabs(j.cx() - i.cx()) <= tolerance;
}

// Expects a non-empty list in ascending order and interpolates between neighbours. For {10, 12,
// 20} the position is 0.3 * 2 = 0.6, giving 10 + 2 * 0.6 = 11.2. A low percentile keeps a few wide
// gaps between paragraphs from raising the pitch of a column.
double percentile_30(QList<double> sorted)
{
    const int m = int(sorted.size());
    const double u = 0.3 * (m - 1);
    const int lo = int(std::floor(u));
    return sorted[lo] + (sorted[std::min(m - 1, lo + 1)] - sorted[lo]) * (u - lo);
}

ColumnGroups column_groups(const QList<Box>& boxes, double median_height)
{
    const int n = int(boxes.size());
    QList<std::pair<int, int>> pairs;
    // Both orders of a pair are tried because column_neighbours() is not symmetric; acceptance in
    // one order is enough to join the lines.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            if (i != j && column_neighbours(boxes[i], boxes[j]))
                pairs.push_back({i, j});
    ColumnGroups g;
    g.group_of.resize(n);
    g.position_of.resize(n);
    const QList<QList<int>> groups = connected_components(n, pairs);
    for (int k = 0; k < groups.size(); ++k) {
        QList<int> members = groups[k];
        std::stable_sort(members.begin(), members.end(), [&](int a, int b) { return boxes[a].cy() < boxes[b].cy(); });
        QList<double> pitches;
        for (int m = 0; m + 1 < members.size(); ++m)
            pitches.push_back(boxes[members[m + 1]].cy() - boxes[members[m]].cy());
        std::sort(pitches.begin(), pitches.end());
        // A line alone in its group has no pitch to measure, so 1.2 median heights stand in. The
        // lower bound keeps the pitch above zero when lines share a centre, since
        // candidates_over() divides by it.
        g.pitch.push_back(pitches.isEmpty() ? 1.2 * median_height
                                            : std::max(0.05 * median_height, percentile_30(pitches)));
        double left = boxes[members[0]].x0, widest = boxes[members[0]].wid();
        for (int m = 0; m < members.size(); ++m) {
            left = std::min(left, boxes[members[m]].x0);
            widest = std::max(widest, boxes[members[m]].wid());
            g.group_of[members[m]] = k;
            g.position_of[members[m]] = m;
        }
        g.left_edge.push_back(left);
        g.max_width.push_back(widest);
        g.size.push_back(int(members.size()));
    }
    return g;
}

// Lists for each line the lines that overlap it horizontally and have their centre below its own.
// With both heights 20, the centres must be more than 4 and at most 60 apart. A line in between
// does not block a farther one; the rank features carry that. As the distance is always positive,
// a pair occurs in one direction only.
QList<QList<int>> below_candidates(const QList<Box>& boxes)
{
    const int n = int(boxes.size());
    QList<QList<int>> below(n);
    for (int i = 0; i < n; ++i) {
        const Box& a = boxes[i];
        for (int j = 0; j < n; ++j) {
            const Box& b = boxes[j];
            if (j == i || !(std::min(a.x1, b.x1) - std::max(a.x0, b.x0) > 0))
                continue;
            const double dy = b.cy() - a.cy();
            if (dy > 0.2 * a.hgt() && dy <= 3 * std::max(a.hgt(), b.hgt()))
                below[i].push_back(j);
        }
    }
    return below;
}

// Finds the lines beside each line: they share more than half of the smaller height and do not
// overlap horizontally. Boxes 20 high that start at 0 and 8 share 12, which is more than 10, so
// they are in one row. Boxes whose sides just touch still count.
QList<QList<int>> row_neighbours(const QList<Box>& boxes)
{
    const int n = int(boxes.size());
    QList<QList<int>> row(n);
    for (int i = 0; i < n; ++i) {
        const Box& a = boxes[i];
        for (int j = 0; j < n; ++j) {
            const Box& b = boxes[j];
            if (j == i)
                continue;
            const double overlap = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
            const bool side_by_side = !(b.x1 > a.x0 && a.x1 > b.x0);
            if (overlap > 0.5 * std::min(a.hgt(), b.hgt()) && side_by_side)
                row[i].push_back(j);
        }
    }
    return row;
}

// rank_below[i][j]: the nearness position of j among below(i); rank_above[j][i]: that of i
// among the lines having j below them. Both by the vertical distance, stable.
struct Nearness {
    QList<QHash<int, int>> below, above;
};

Nearness nearness(const QList<Box>& boxes, const QList<QList<int>>& below)
{
    const int n = int(boxes.size());
    Nearness r{QList<QHash<int, int>>(n), QList<QHash<int, int>>(n)};
    QList<QList<int>> above(n);
    for (int i = 0; i < n; ++i) {
        QList<int> order = below[i];
        // For a fixed upper line, sorting by centre is the same as sorting by distance. Ties keep
        // index order.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return boxes[a].cy() < boxes[b].cy(); });
        for (int k = 0; k < order.size(); ++k)
            r.below[i][order[k]] = k;
        for (const int j : below[i])
            above[j].push_back(i);
    }
    for (int j = 0; j < n; ++j) {
        QList<int> order = above[j];
        // Ascending cy(j) - cy(i): the nearest upper line first.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return boxes[a].cy() > boxes[b].cy(); });
        for (int k = 0; k < order.size(); ++k)
            r.above[j][order[k]] = k;
    }
    return r;
}

// Counts the row neighbours of the upper line that have a counterpart starting at nearly the same
// x in the row of the lower line, as cells of a table do. With ha 20 the starts may differ by 10.
// One line of row_b may match several of row_a.
int grid_matches(const QList<Box>& boxes, const QList<int>& row_a, const QList<int>& row_b, double ha)
{
    int count = 0;
    for (const int q : row_a) {
        const bool matched = std::any_of(row_b.begin(), row_b.end(),
                                         [&](int r) { return std::fabs(boxes[r].x0 - boxes[q].x0) <= 0.5 * ha; });
        count += matched ? 1 : 0;
    }
    return count;
}

} // namespace

// The ranges take in CJK punctuation and full-width forms, so a full-width comma raises a line's
// CJK share as well.
bool is_cjk_char(char16_t c)
{
    return (c >= 0x3000 && c <= 0x30ff) || (c >= 0x3400 && c <= 0x9fff) || (c >= 0xac00 && c <= 0xd7af) ||
           (c >= 0xf900 && c <= 0xfaff) || (c >= 0xff00 && c <= 0xffef);
}

bool starts_like_list_item(const QString& text)
{
    return broad_list_item_expression().match(text).hasMatch();
}

// Recognises short captions such as menu entries by shape and text. "File name" in a box of 90 by
// 20 passes, since 90 is within 8 * 20 and it has one space; "Save changes to disk now" fails with
// four spaces. Text starting with a CJK character may have at most 4 characters.
bool is_label_line(const QString& text, const QRectF& rect)
{
    const Box box = box_of(rect);
    // The empty test has to come first, because back() and front() need at least one character.
    if (text.isEmpty() || box.wid() > 8 * box.raw_h() || LABEL_BREAKERS.contains(text.back()) ||
        starts_like_list_item(text))
        return false;
    if (is_cjk_char(text.front().unicode()))
        return text.size() <= 4;
    return is_upper(text.front()) && text.size() <= 24 && text.count(u' ') <= 2;
}

// Needs at least one value, which callers must ensure. An even count gives the mean of the middle
// two, so {10, 14} gives 12. The list is taken by value, so sorting leaves the caller's order
// alone.
double median_of(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Union-find over the elements 0 to n-1; an element without a pair forms a component of its own.
// With n = 5 and the pairs (0,2) and (2,4), the result is {0,2,4}, {1}, {3}.
QList<QList<int>> connected_components(int n, const QList<std::pair<int, int>>& pairs)
{
    QList<int> parent(n);
    std::iota(parent.begin(), parent.end(), 0);
    const auto root = [&](int x) {
        while (parent[x] != x)
            x = parent[x] = parent[parent[x]];
        return x;
    };
    for (const auto& [a, b] : pairs) {
        const int ra = root(a), rb = root(b);
        // The smaller root always wins, so a root is the smallest member of its component.
        if (ra != rb)
            parent[std::max(ra, rb)] = std::min(ra, rb);
    }
    // Walking the elements in order makes each component start at its smallest member and keep
    // its members ascending.
    QList<QList<int>> components;
    QHash<int, int> index_of_root;
    for (int x = 0; x < n; ++x) {
        const int r = root(x);
        auto it = index_of_root.find(r);
        if (it == index_of_root.end()) {
            it = index_of_root.insert(r, int(components.size()));
            components.push_back({});
        }
        components[*it].push_back(x);
    }
    return components;
}

// Gives for each line the index of the text line it is the marker of, or -1. A marker that finds
// no text line keeps -1 and is later treated like an ordinary line.
QList<int> find_marker_targets(const QList<RecognisedLine>& lines)
{
    const qsizetype n = lines.size();
    QList<bool> marker(n);
    for (qsizetype i = 0; i < n; ++i)
        marker[i] = marker_only_expression().match(lines[i].first).hasMatch();
    QList<int> target(n, -1);
    for (qsizetype j = 0; j < n; ++j) {
        if (!marker[j])
            continue;
        const QRectF& m = lines[j].second;
        const double cy = m.y() + m.height() / 2;
        double best_gap = 0;
        for (qsizetype k = 0; k < n; ++k) {
            const QRectF& l = lines[k].second;
            // The marker's centre must lie within the height of the line, and the line may start
            // no further left than the marker's middle, which allows a slight overlap. A marker
            // much taller than the text is refused.
            if (marker[k] || !(l.y() <= cy && cy <= l.y() + l.height()) || !(m.x() + 0.5 * m.width() <= l.x()) ||
                !(m.height() <= 1.5 * l.height()))
                continue;
            const double gap = (l.x() - (m.x() + m.width())) / l.height();
            if (gap <= 1 && (target[j] < 0 || gap < best_gap)) {
                target[j] = int(k);
                best_gap = gap;
            }
        }
    }
    return target;
}

namespace {

// Builds the feature vectors for all pairs from below_candidates(). Inside, boxes and attributes
// are numbered by position in kept; the results carry input indices again.
QList<LinkCandidate> candidates_over(const QList<RecognisedLine>& lines, const QList<int>& marker_target)
{
    QList<int> kept; // input indices of the kept lines
    QList<bool> marked(lines.size());
    for (int i = 0; i < lines.size(); ++i) {
        if (marker_target[i] < 0)
            kept.push_back(i);
        else
            marked[marker_target[i]] = true;
    }
    // median_of() needs a value. A marker's target is never itself a marker, so this happens only
    // when there are no lines.
    if (kept.isEmpty())
        return {};
    QList<Box> boxes;
    QList<LineAttributes> attrs;
    QList<double> heights;
    for (const int i : kept) {
        boxes.push_back(box_of(lines[i].second));
        attrs.push_back(attributes_of(lines[i].first, lines[i].second, marked[i]));
        heights.push_back(boxes.back().hgt());
    }
    const double H = median_of(heights);
    const ColumnGroups groups = column_groups(boxes, H);
    const QList<QList<int>> below = below_candidates(boxes);
    // Holds the distance from each line to its closest candidate below; lines with none are left
    // out so that they do not distort the median.
    QList<double> nearest;
    for (int i = 0; i < boxes.size(); ++i) {
        if (below[i].isEmpty())
            continue;
        double best = boxes[below[i][0]].cy() - boxes[i].cy();
        for (const int j : below[i])
            best = std::min(best, boxes[j].cy() - boxes[i].cy());
        nearest.push_back(best);
    }
    // The usual line distance of the whole input. It is above zero in both cases, so it can
    // divide.
    const double P = nearest.isEmpty() ? 1.2 * H : median_of(nearest);
    const QList<QList<int>> row = row_neighbours(boxes);
    const Nearness rank = nearness(boxes, below);

    QList<LinkCandidate> out;
    for (int a = 0; a < boxes.size(); ++a) {
        const Box& A = boxes[a];
        const double hA = A.hgt();
        const int gA = groups.group_of[a];
        for (const int b : below[a]) {
            const Box& B = boxes[b];
            const int gB = groups.group_of[b];
            const double dy = B.cy() - A.cy();
            // Distances and widths are mostly divided by the height of the upper line, so the size
            // of the image matters little. For A from y 0 to 20 and B from 26 to 46, the first two
            // values are 6 / 20 = 0.3 and 26 / 20 = 1.3. An entry left out would still compile:
            // the later values would move up and the last would become 0.
            const double f[PARAGRAPH_LINK_FEATURES] = {
                (B.y0 - A.y1) / hA,
                dy / hA,
                dy / P,
                dy / (gA == gB ? groups.pitch[gA] : P),
                (B.x0 - A.x0) / hA,
                (B.x1 - A.x1) / hA,
                (B.cx() - A.cx()) / hA,
                A.wid() / hA,
                B.wid() / hA,
                B.wid() / std::max(A.wid(), 1.0),
                (std::min(A.x1, B.x1) - std::max(A.x0, B.x0)) / std::max(std::min(A.wid(), B.wid()), 1.0),
                B.hgt() / hA,
                A.wid() / std::max(groups.max_width[gA], 1.0),
                B.wid() / std::max(groups.max_width[gB], 1.0),
                groups.position_of[a] == 0 ? 1.0 : 0.0,
                groups.position_of[b] == groups.size[gB] - 1 ? 1.0 : 0.0,
                (A.x0 - groups.left_edge[gA]) / hA,
                (B.x0 - groups.left_edge[gB]) / hA,
                double(attrs[a].stop),
                double(attrs[a].comma),
                double(attrs[b].upper),
                double(attrs[b].lower),
                double(attrs[b].digit),
                double(attrs[a].list_like),
                double(attrs[b].list_like),
                attrs[a].cjk_share,
                attrs[b].cjk_share,
                attrs[a].length,
                attrs[b].length,
                double(attrs[a].label),
                double(attrs[b].label),
                double(groups.size[gA]),
                double(groups.position_of[a]),
                P / H,
                double(rank.below[a].value(b)),
                double(rank.above[b].value(a)),
                hA / H,
                double(attrs[a].colon),
                double(row[a].size()),
                double(row[b].size()),
                double(grid_matches(boxes, row[a], row[b], hA)),
            };
            LinkCandidate c{kept[a], kept[b], {}};
            // The values are computed in double and narrowed to float only here.
            std::transform(std::begin(f), std::end(f), c.features.begin(), [](double v) { return float(v); });
            out.push_back(c);
        }
    }
    return out;
}

} // namespace

QList<LinkCandidate> build_link_candidates(const QList<RecognisedLine>& lines)
{
    return candidates_over(lines, find_marker_targets(lines));
}

// Splits a paragraph into runs of at most MAX_PARAGRAPH_LINES lines and puts the markers of each
// line in front of it. Markers do not count towards the limit. Were it 3, seven lines would give
// runs of 3, 3 and 1.
void append_paragraph_runs(const QList<int>& paragraph, const QList<QList<int>>& markers_of, QList<QList<int>>& out)
{
    for (qsizetype start = 0; start < paragraph.size(); start += MAX_PARAGRAPH_LINES) {
        QList<int> run;
        const qsizetype end = std::min(paragraph.size(), start + MAX_PARAGRAPH_LINES);
        for (qsizetype k = start; k < end; ++k) {
            run.append(markers_of[paragraph[k]]);
            run.push_back(paragraph[k]);
        }
        out.push_back(run);
    }
}

QList<QList<int>> group_lines_into_paragraphs(const QList<RecognisedLine>& lines)
{
    return group_lines_into_paragraphs(
        lines, [](std::span<const float, PARAGRAPH_LINK_FEATURES> features) { return paragraph_link_score(features); });
}

// Each input line ends up in exactly one run, matched markers included. Groups come out in the
// order of their smallest input index, not by position in the image.
QList<QList<int>> group_lines_into_paragraphs(const QList<RecognisedLine>& lines, const LinkScorer& link_score)
{
    const int n = int(lines.size());
    if (n == 0)
        return {};
    const QList<int> marker_target = find_marker_targets(lines);

    // Mutual best links among the candidates that score at least 0; the first of equal scores stays.
    struct Best {
        int other = -1;
        double score = 0;
    };
    QList<Best> best_lower(n), best_upper(n);
    for (const LinkCandidate& c : candidates_over(lines, marker_target)) {
        const double score = link_score(c.features);
        if (score < 0)
            continue;
        // Candidates arrive in ascending order of upper and then lower index, so of equal scores
        // the one with the smaller index is kept.
        if (best_lower[c.upper].other < 0 || score > best_lower[c.upper].score)
            best_lower[c.upper] = {c.lower, score};
        if (best_upper[c.lower].other < 0 || score > best_upper[c.lower].score)
            best_upper[c.lower] = {c.upper, score};
    }
    QList<std::pair<int, int>> links;
    for (int i = 0; i < n; ++i) {
        const int j = best_lower[i].other;
        if (j >= 0 && best_upper[j].other == i)
            links.push_back({i, j});
    }

    QList<QList<int>> markers_of(n);
    for (int j = 0; j < n; ++j)
        if (marker_target[j] >= 0)
            markers_of[marker_target[j]].push_back(j);
    for (QList<int>& markers : markers_of)
        std::stable_sort(markers.begin(), markers.end(),
                         [&](int a, int b) { return lines[a].second.x() < lines[b].second.x(); });
    const auto is_marked = [&](int line) { return !markers_of[line].isEmpty(); };

    QList<QList<int>> out;
    // A matched marker is left out of the candidates and so has no links. It is a component of its
    // own, and testing the first member is enough.
    for (QList<int> group : connected_components(n, links)) {
        if (marker_target[group.front()] >= 0)
            continue; // emitted with the line it belongs to
        // Components come in index order, which need not be reading order, so the lines are sorted
        // from top to bottom and then from left to right.
        std::stable_sort(group.begin(), group.end(), [&](int a, int b) {
            const QRectF &ra = lines[a].second, &rb = lines[b].second;
            return ra.y() != rb.y() ? ra.y() < rb.y() : ra.x() < rb.x();
        });
        QList<int> open{group.front()};
        for (qsizetype k = 1; k < group.size(); ++k) {
            const int line = group[k];
            // Keeps stacked labels apart: "File", "Edit" and "View" become three paragraphs,
            // because each cut leaves one open label to compare with the next. A label followed by
            // ordinary text stays joined to it.
            const bool second_label = open.size() == 1 && is_label_line(lines[open[0]].first, lines[open[0]].second) &&
                                      is_label_line(lines[line].first, lines[line].second);
            // A list item always opens a new paragraph, even if the scorer linked it to the line
            // above.
            if (is_marked(line) || list_item_expression().match(lines[line].first).hasMatch() || second_label) {
                append_paragraph_runs(open, markers_of, out);
                open = {line};
            } else {
                open.push_back(line);
            }
        }
        // The loop writes a paragraph only when the next one starts, so the last is still open
        // here.
        append_paragraph_runs(open, markers_of, out);
    }
    return out;
}

} // namespace velqa::translation_ui
