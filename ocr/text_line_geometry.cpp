/*
 * Turns a quadrilateral around a line of text into an oriented frame and places every code point
 * of the line along that frame's reading axis. Word boxes are mapped into the frame by the inverse
 * of its image transform, become consecutive spans, and each span is divided among its characters
 * by weight. The weights come from the wide character table and from whichever width model,
 * proportional or uniform, fits the word boxes better. Where word boxes and text disagree, the fit
 * returns an empty list rather than partial positions; the estimate needs the text alone.
 * Positions are fractions of the line's length, from 0 to 1.
 */
#include "ocr/text_line_geometry.h"

#include "ocr/wide_code_points.h"

#include <QRectF>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace velqa {

namespace {

// Compared with the cross product of two unit axes, which is the sine of the angle between them.
constexpr double PARALLEL_EPSILON = 1e-6;
// About one degree: lines this close to the pixel grid are taken as axis-parallel.
constexpr double SNAP_THRESHOLD = 0.0175;
constexpr double SECOND_EDGE_ASPECT = 1.5;
constexpr double WIDE_WEIGHT = 2.0;
constexpr double WIDE_PAD_SHARE = 0.1;

// Relative widths of U+0020..U+007E in a typical proportional UI font.
constexpr std::array<double, 95> PROPORTIONAL_WIDTHS = {
    0.55, 0.56, 0.75, 1.15, 1.1,  1.71, 1.47, 0.42, 0.64, 0.64, 0.81, 1.27, 0.49, 0.73, 0.49, 0.67, 1.1,  1.1,  1.1,
    1.1,  1.1,  1.1,  1.1,  1.1,  1.1,  1.1,  0.49, 0.49, 1.27, 1.27, 1.27, 1.0,  1.97, 1.31, 1.24, 1.34, 1.42, 1.17,
    1.1,  1.46, 1.43, 0.54, 0.86, 1.25, 1.03, 1.73, 1.47, 1.53, 1.23, 1.53, 1.32, 1.2,  1.14, 1.41, 1.29, 1.88, 1.26,
    1.22, 1.18, 0.58, 0.66, 0.58, 1.15, 0.97, 0.6,  1.06, 1.14, 0.96, 1.15, 1.08, 0.59, 1.15, 1.12, 0.46, 0.46, 1.0,
    0.46, 1.69, 1.12, 1.14, 1.14, 1.15, 0.68, 0.92, 0.62, 1.12, 0.98, 1.44, 0.96, 0.98, 0.95, 0.64, 0.5,  0.64, 1.27,
};

double length(QPointF v)
{
    return std::hypot(v.x(), v.y());
}

QPointF unit(QPointF v)
{
    const double l = length(v);
    return l > 0 ? v / l : QPointF();
}

// Zero counts as negative. snapped() passes the component that is close to 1 or -1, so zero does
// not come up there.
double sign(double v)
{
    return v > 0 ? 1.0 : -1.0;
}

// The snapped axis, or nothing when it is not close to the grid.
std::optional<QPointF> snapped(QPointF axis)
{
    if (std::abs(axis.y()) < SNAP_THRESHOLD)
        return QPointF(sign(axis.x()), 0);
    if (std::abs(axis.x()) < SNAP_THRESHOLD)
        return QPointF(0, sign(axis.y()));
    return std::nullopt;
}

// ASCII characters outside the listed ones are answered without a Unicode category lookup.
bool is_white_space(char32_t c)
{
    if ((c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0)
        return true;
    if (c <= 0x7F)
        return false;
    const auto category = QChar::category(c);
    return category == QChar::Separator_Space || category == QChar::Separator_Line ||
           category == QChar::Separator_Paragraph;
}

bool is_joining_punctuation(char32_t c)
{
    return c == ',' || c == ';' || c == ':' || c == '!' || c == '?' || c == '(' || c == ')';
}

double dot(QPointF a, QPointF b)
{
    return a.x() * b.x() + a.y() * b.y();
}

double model_width(WidthModel model, char32_t c)
{
    return model == WidthModel::uniform ? 1.0 : proportional_char_width(c);
}

} // namespace

QList<char32_t> code_points_of(const QString& text)
{
    const QList<uint> ucs4 = text.toUcs4();
    return QList<char32_t>(ucs4.cbegin(), ucs4.cend());
}

QTransform OrientedFrame::to_image() const
{
    return QTransform(x_axis.x(), x_axis.y(), y_axis.x(), y_axis.y(), origin.x(), origin.y());
}

// With second_edge the line starts at p[1], reads towards p[2] and has p[0] across from its start;
// otherwise it starts at p[0], reads towards p[1] and has p[3] across. Fewer than four points, a
// zero-length edge at the start corner or parallel axes give the zero frame, which callers
// recognise by its zero size.
OrientedFrame oriented_frame_from_quad(const QList<QPointF>& p, bool second_edge)
{
    if (p.size() < 4)
        return {};
    const int s = second_edge ? 1 : 0;
    const QPointF q = second_edge ? p[0] : p[3];
    OrientedFrame f;
    f.origin = p[s];
    f.x_axis = unit(p[s + 1] - p[s]);
    f.y_axis = unit(q - p[s]);
    if (std::abs(f.y_axis.y() * f.x_axis.x() - f.x_axis.y() * f.y_axis.x()) < PARALLEL_EPSILON)
        return {};
    // Opposite edges of a skewed quadrilateral differ in length, so each size is the mean of the
    // two.
    f.width = (length(p[s] - p[s + 1]) + length(q - p[s + 2])) / 2;
    f.height = (length(p[s] - q) + length(p[s + 1] - p[s + 2])) / 2;

    const auto sx = snapped(f.x_axis);
    const auto sy = snapped(f.y_axis);
    // Snapping needs both axes near the grid and on different grid directions; otherwise the
    // measured frame stands, since two axes on the same direction would span no area.
    if (!sx || !sy || ((sx->x() != 0) == (sy->x() != 0)))
        return f;
    const QRectF r = QPolygonF(p).boundingRect();
    OrientedFrame g;
    g.x_axis = *sx;
    g.y_axis = *sy;
    // Just one of the two axes has an x component, so the sum is its sign; the origin lies on the
    // side that axis points away from. For a reading axis (0, 1) and a cross axis (-1, 0) the
    // origin is the right top corner, and the width is the box's height.
    g.origin.setX(sx->x() + sy->x() > 0 ? r.left() : r.right());
    g.origin.setY(sx->y() + sy->y() > 0 ? r.top() : r.bottom());
    const bool horizontal = sx->x() != 0;
    g.width = horizontal ? r.width() : r.height();
    g.height = horizontal ? r.height() : r.width();
    return g;
}

// Compares how far the word centres travel along each candidate reading axis. Only the first and
// last centres count, so the words have to come in reading order. Centres at (10, 10) and (10, 90)
// in an upright box give 0 along the first edge and 80 along the second, so the answer is true.
bool text_runs_along_second_edge(const QList<QPointF>& polygon, const QList<OcrWord>& words)
{
    const OrientedFrame f0 = oriented_frame_from_quad(polygon, false);
    const OrientedFrame f1 = oriented_frame_from_quad(polygon, true);
    if (!(f0.width > 0 && f0.height > 0 && f1.width > 0 && f1.height > 0))
        return false;
    // The fallback for fewer than two usable words or equal distances: 20 wide and 30 high is just
    // tall enough, as 30 >= 1.5 * 20.
    const bool tall = f0.height >= SECOND_EDGE_ASPECT * f0.width;
    QList<QPointF> centres;
    for (const OcrWord& word : words) {
        if (word.second.size() < 4)
            continue;
        QPointF sum;
        for (const QPointF& pt : word.second)
            sum += pt;
        centres.append(sum / double(word.second.size()));
    }
    if (centres.size() < 2)
        return tall;
    const QPointF d = centres.back() - centres.front();
    const double p0 = std::abs(dot(d, f0.x_axis));
    const double p1 = std::abs(dot(d, f1.x_axis));
    return p0 != p1 ? p1 > p0 : tall;
}

bool is_wide_code_point(char32_t c)
{
    const auto& table = WIDE_CODE_POINT_RANGES;
    // Finds the first range that starts after c, so only the range before it can hold c. This
    // needs the table sorted by first, without overlaps.
    const auto it = std::upper_bound(table.begin(), table.end(), std::uint32_t(c),
                                     [](std::uint32_t v, const CodePointRange& r) { return v < r.first; });
    return it != table.begin() && c <= std::prev(it)->last;
}

// Joining punctuation takes the width of its neighbours: a comma beside a wide character counts as
// wide, a comma between two narrow letters does not. An index outside the text is narrow.
bool is_wide_at(const QList<char32_t>& cps, qsizetype i)
{
    if (i < 0 || i >= cps.size())
        return false;
    if (is_wide_code_point(cps[i]))
        return true;
    if (!is_joining_punctuation(cps[i]))
        return false;
    return (i > 0 && is_wide_code_point(cps[i - 1])) || (i + 1 < cps.size() && is_wide_code_point(cps[i + 1]));
}

double proportional_char_width(char32_t c)
{
    return c >= 0x20 && c <= 0x7E ? PROPORTIONAL_WIDTHS[c - 0x20] : 1.0;
}

void spread_char_positions(const QList<double>& w, qsizetype a, qsizetype b, double x_from, double x_to, double width,
                           QList<OcrCharPosition>& out)
{
    if (a >= b)
        return;
    double sum = 0;
    for (qsizetype i = a; i < b; ++i)
        sum += w[i];
    double x = x_from;
    for (qsizetype i = a; i < b; ++i) {
        const double next = sum > 0 ? x + (x_to - x_from) * w[i] / sum : x;
        out.append({float(x / width), float((x + next) / 2 / width), float(next / width)});
        x = next;
    }
}

WidthModel choose_width_model(const QList<char32_t>& cps, const QList<WordSpan>& spans)
{
    QList<WordSpan> candidates;
    // Words with a wide character are left out, because such characters get WIDE_WEIGHT under
    // either model and would blur the comparison.
    for (const WordSpan& span : spans) {
        bool any_wide = false;
        for (qint64 i = span.first; i < span.first + span.count && !any_wide; ++i)
            any_wide = is_wide_at(cps, i);
        if (!any_wide)
            candidates.append(span);
    }
    // A single word can be scaled to fit either model exactly, so it takes two to tell them apart.
    if (candidates.size() < 2)
        return WidthModel::proportional;
    auto error_of = [&](WidthModel model) {
        double ds = 0, ss = 0;
        QList<double> sums;
        for (const WordSpan& span : candidates) {
            double s = 0;
            for (qint64 i = span.first; i < span.first + span.count; ++i)
                s += model_width(model, cps[i]);
            sums.append(s);
            ds += (span.x1 - span.x0) * s;
            ss += s * s;
        }
        // The least squares scale from weight to frame units. If "ii" and "mm" are both 20 long,
        // the uniform sums are 2 and 2, the scale is 80 / 8 = 10 and the error is 0; the
        // proportional sums 0.92 and 3.38 cannot match, so uniform wins.
        const double scale = ds / ss;
        double error = 0;
        for (qsizetype k = 0; k < candidates.size(); ++k) {
            const double d = candidates[k].x1 - candidates[k].x0;
            // The error is relative to the word's length, so long words do not dominate; the floor
            // of 1 keeps tiny boxes from inflating it or dividing by zero.
            error += std::abs(d - scale * sums[k]) / std::max(1.0, d);
        }
        return error;
    };
    const double proportional = error_of(WidthModel::proportional);
    const double uniform = error_of(WidthModel::uniform);
    // A comparison with NaN is false, so a NaN error never wins.
    return uniform < proportional ? WidthModel::uniform : WidthModel::proportional;
}

QList<OcrCharPosition> fit_char_positions(const QString& text, const OrientedFrame& frame, const QList<OcrWord>& words)
{
    if (!(frame.width > 0 && frame.height > 0) || words.isEmpty())
        return {};
    bool invertible = false;
    const QTransform to_frame = frame.to_image().inverted(&invertible);
    if (!invertible)
        return {};
    const QList<char32_t> cps = code_points_of(text);
    bool any_wide = false;
    for (qsizetype i = 0; i < cps.size() && !any_wide; ++i)
        any_wide = is_wide_code_point(cps[i]);
    // Only lines that read mostly horizontally and hold a wide character have their word boxes
    // shifted forward along the reading axis.
    const double pad =
        std::abs(frame.x_axis.x()) > std::abs(frame.x_axis.y()) && any_wide ? WIDE_PAD_SHARE * frame.height : 0;

    QList<WordSpan> spans;
    qsizetype cursor = 0;
    double end = 0;
    for (const OcrWord& word : words) {
        if (word.first.isEmpty() || word.second.size() < 4)
            return {};
        while (cursor < cps.size() && is_white_space(cps[cursor]))
            ++cursor;
        const QList<char32_t> word_cps = code_points_of(word.first);
        // Words must follow each other in the text with nothing but white space between them; any
        // other difference gives up the whole fit.
        if (cursor + word_cps.size() > cps.size() ||
            !std::equal(word_cps.begin(), word_cps.end(), cps.begin() + cursor))
            return {};
        double lo = frame.width, hi = 0;
        for (const QPointF& pt : word.second) {
            const double x = to_frame.map(pt).x() + pad;
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
        // A span starts no earlier than the previous one ended and stops at the frame's end, so
        // positions never run backwards. After an end of 50, a box from 45 to 80 becomes 50 to 80.
        const double x0 = std::max(lo, end);
        const double x1 = hi > frame.width ? frame.width : std::max(hi, x0);
        spans.append({cursor, word_cps.size(), x0, x1});
        end = x1;
        cursor += word_cps.size();
    }
    for (qsizetype i = cursor; i < cps.size(); ++i)
        if (!is_white_space(cps[i]))
            return {};

    const WidthModel model = choose_width_model(cps, spans);
    QList<double> weights;
    weights.reserve(cps.size());
    // One weight per code point, indexed like cps, so the spans' character indexes apply directly.
    for (qsizetype i = 0; i < cps.size(); ++i)
        weights.append(is_wide_at(cps, i) ? WIDE_WEIGHT : model_width(model, cps[i]));

    QList<OcrCharPosition> out;
    qsizetype p = 0;
    double q = 0;
    for (const WordSpan& span : spans) {
        // The white space before a word fills the gap between the previous end and this word's
        // start. With the call after the loop for trailing characters, the result has exactly one
        // entry per code point, in text order.
        spread_char_positions(weights, p, span.first, q, span.x0, frame.width, out);
        spread_char_positions(weights, span.first, span.first + span.count, span.x0, span.x1, frame.width, out);
        p = span.first + span.count;
        q = span.x1;
    }
    spread_char_positions(weights, p, cps.size(), q, frame.width, frame.width, out);
    return out;
}

QList<OcrCharPosition> estimate_char_positions(const QString& text)
{
    const QList<char32_t> cps = code_points_of(text);
    QList<double> weights;
    for (qsizetype i = 0; i < cps.size(); ++i)
        weights.append(is_wide_at(cps, i) ? WIDE_WEIGHT : 1.0);
    QList<OcrCharPosition> out;
    // A line length of 1 makes the positions fractions at once: weights 2, 1, 1 end at 0.5, 0.75
    // and 1. Empty text gives an empty list.
    spread_char_positions(weights, 0, cps.size(), 0, 1, 1, out);
    return out;
}

} // namespace velqa
