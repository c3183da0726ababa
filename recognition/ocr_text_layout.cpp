/*
 * Each usable recognised line becomes a block with a frame of its own, x along the text and y
 * across it, and layout points are mapped through the block's inverse transform so tilted text is
 * hit and selected like level text. A selection is one half-open range of code points per block in
 * selections, which runs parallel to blocks; the select methods clear it and fill it, and the
 * outline and text methods read it. Separators, once set, decide how blocks are joined; without
 * them the joining goes by the blocks' vertical places.
 */
#include "recognition/ocr_text_layout.h"

#include "recognition/word_boundaries.h"

#include <QChar>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velqa {

namespace {

constexpr double AXIS_ALIGNED = 0.087; // about 5 degrees off an axis

QRectF bounding_rect(const QList<QPointF>& points)
{
    return QPolygonF(points).boundingRect();
}

OrientedFrame frame_of(const QList<QPointF>& mapped, bool vertical)
{
    OrientedFrame frame = oriented_frame_from_quad(mapped, vertical);
    if (frame.width > 0 && frame.height > 0)
        return frame;
    const QRectF r = bounding_rect(mapped);
    // A quad without a usable size falls back to its upright box, and the box's shape replaces the
    // caller's vertical flag: 10 wide by 15 high counts as tall, 10 by 14 does not.
    const bool tall = r.height() >= 1.5 * r.width();
    return oriented_frame_from_quad({r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()}, tall);
}

bool between(double value, double low, double high)
{
    return value >= low && value <= high;
}

OcrTextPiece piece_of(const OcrTextBlock& block, QString text)
{
    // Measured on the line's own polygon, before to_layout, so grouping pieces into rows does not
    // change with the layout's transform.
    const double height = block.source_bounds.height();
    return {height, block.source_bounds.top() + height / 2, std::move(text)};
}

// Frame x positions interval [low, high] of a block that a drag selects; nothing when none.
struct Interval {
    double low = 0;
    double high = 0;
};

} // namespace

QString OcrTextBlock::slice(int start, int end) const
{
    const int count = char_count();
    // Start is clamped first because it is the lower limit for end; a reversed range such as 3 to
    // 1 becomes 3 to 3 and gives an empty string.
    start = std::clamp(start, 0, count);
    end = std::clamp(end, start, count);
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(code_points.constData()) + start, end - start);
}

std::optional<OcrTextBlock> make_text_block(const OcrLine& line, const QTransform& to_layout)
{
    if (line.text.isEmpty() || line.polygon.size() < 4)
        return std::nullopt;
    QList<QPointF> mapped;
    for (const QPointF& point : line.polygon)
        mapped.append(to_layout.map(point));
    const OrientedFrame frame = frame_of(mapped, line.vertical);
    if (!(frame.width > 0 && frame.height > 0))
        return std::nullopt;

    OcrTextBlock block;
    block.text = line.text;
    block.code_points = line.text.toUcs4();
    block.frame = frame;
    block.to_frame = frame.to_image().inverted();
    QList<OcrCharPosition> positions = line.chars;
    // One position per code point is needed, since ranges index these arrays by code point; any
    // other count discards the line's positions and estimates them from the text.
    block.estimated = positions.size() != block.code_points.size();
    if (block.estimated)
        positions = estimate_char_positions(line.text);
    for (const OcrCharPosition& position : positions) {
        block.char_left.push_back(position.start * frame.width);
        block.char_center.push_back(position.center * frame.width);
        block.char_right.push_back(position.end * frame.width);
    }
    const QTransform to_image = frame.to_image();
    for (const QPointF& corner :
         {QPointF(0, 0), QPointF(frame.width, 0), QPointF(frame.width, frame.height), QPointF(0, frame.height)})
        block.corners.append(to_image.map(corner));
    block.bounds = bounding_rect(block.corners);
    block.source_bounds = bounding_rect(line.polygon);
    return block;
}

OcrTextLayout build_ocr_text_layout(const OcrResult& result, const QTransform& to_layout)
{
    OcrTextLayout layout;
    if (result.code != OcrResult::CODE_OK)
        return layout;
    for (qsizetype i = 0; i < result.lines.size(); ++i) {
        std::optional<OcrTextBlock> block = make_text_block(result.lines[i], to_layout);
        if (!block)
            continue;
        block->line_index = std::int32_t(i);
        const bool first = layout.bounds.width() == 0 && layout.bounds.height() == 0;
        layout.bounds = first ? block->bounds : layout.bounds.united(block->bounds);
        layout.blocks.push_back(std::move(*block));
    }
    layout.selections.assign(layout.blocks.size(), {0, 0});
    return layout;
}

void OcrTextLayout::set_separators(std::vector<QString>&& texts)
{
    // separators[i] stands between blocks i and i + 1. A wrong count leaves the present separators
    // untouched, and the empty test keeps size() - 1 from wrapping round.
    if (blocks.empty() || texts.size() != blocks.size() - 1)
        return;
    separators = std::move(texts);
}

std::optional<int> OcrTextLayout::block_at(QPointF point, double tolerance, bool strict) const
{
    std::optional<int> best;
    double best_dy = 0, best_dx = 0, best_mid = 0;
    for (int i = 0; i < int(blocks.size()); ++i) {
        const OcrTextBlock& block = blocks[i];
        const QPointF local = block.to_frame.map(point);
        const double u = local.x(), v = local.y();
        // Distance outside the block, 0 within it: at v = 26 in a frame 20 high dy is 6. Without
        // strict only dy is limited, so a point far past a line's end still finds that line.
        const double dy = std::max({0.0, -v, v - block.frame.height});
        const double dx = std::max({0.0, -u, u - block.frame.width});
        if (dy > tolerance || (strict && dx > tolerance))
            continue;
        const double mid = std::abs(v - block.frame.height / 2);
        // Distance across the line decides first, then distance along it, then closeness to the
        // middle line; on a full tie the earlier block stays.
        const bool better = !best || dy < best_dy || (dy == best_dy && dx < best_dx) ||
                            (dy == best_dy && dx == best_dx && mid < best_mid);
        if (!better)
            continue;
        best = i;
        best_dy = dy;
        best_dx = dx;
        best_mid = mid;
    }
    return best;
}

std::optional<int> OcrTextLayout::text_block_at(QPointF point) const
{
    if (!between(point.x(), bounds.left(), bounds.right()) || !between(point.y(), bounds.top(), bounds.bottom()))
        return std::nullopt;
    const std::optional<int> hit = block_at(point, 0, true);
    if (!hit || blocks[*hit].char_count() == 0)
        return std::nullopt;
    const OcrTextBlock& block = blocks[*hit];
    const int nearest = char_at(*hit, point);
    // The nearest character or a direct neighbour must be non-space. In 'a', four spaces, 'b', the
    // first space still counts as text, but the second and third do not.
    for (int i = std::max(0, nearest - 1); i <= std::min(block.char_count() - 1, nearest + 1); ++i) {
        if (!QChar::isSpace(char32_t(block.code_points[i])))
            return hit;
    }
    return std::nullopt;
}

int OcrTextLayout::char_at(int block, QPointF point) const
{
    if (!valid_block(block) || blocks[block].char_left.empty())
        return -1;
    const OcrTextBlock& b = blocks[block];
    const double u = b.to_frame.map(point).x();
    int best = 0;
    double best_distance = std::numeric_limits<double>::infinity();
    for (int i = 0; i < int(b.char_left.size()); ++i) {
        // Only the place along the text counts, so a point above or below still gets a character;
        // one between two boxes gets the nearer, and a tie goes to the earlier.
        const double distance = std::max({0.0, b.char_left[i] - u, u - b.char_right[i]});
        if (distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    return best;
}

QPolygonF OcrTextLayout::range_outline(int block, int start, int end) const
{
    if (!valid_block(block))
        return {};
    const OcrTextBlock& b = blocks[block];
    start = std::max(start, 0);
    end = std::min(end, int(b.char_left.size()));
    if (start >= end)
        return {};
    const double left = b.char_left[start], right = b.char_right[end - 1], height = b.frame.height;
    const QTransform to_image = b.frame.to_image();
    return QPolygonF({to_image.map(QPointF(left, 0)), to_image.map(QPointF(right, 0)),
                      to_image.map(QPointF(right, height)), to_image.map(QPointF(left, height))});
}

void OcrTextLayout::clear_selection()
{
    selections.assign(blocks.size(), {0, 0});
}

void OcrTextLayout::select_all()
{
    clear_selection();
    for (size_t i = 0; i < blocks.size(); ++i)
        selections[i] = {0, blocks[i].char_count()};
}

void OcrTextLayout::select_word(int block, int char_index)
{
    clear_selection();
    if (!valid_block(block))
        return;
    const OcrTextBlock& b = blocks[block];
    if (char_index < 0 || char_index >= b.char_count())
        return;
    // UTF-16 offset of every code point: the boundaries count units, the selection code points.
    std::vector<int> offsets;
    const QString& text = b.text;
    for (int unit = 0; unit < int(text.size()); ++unit) {
        offsets.push_back(unit);
        if (text.at(unit).isHighSurrogate() && unit + 1 < int(text.size()))
            ++unit;
    }
    if (char_index >= int(offsets.size()))
        return;
    const QList<int> boundaries = word_boundaries(text);
    // The first boundary past the character ends the word and the one before it starts it: with
    // boundaries 0, 5, 6, 11 an offset of 7 gives 6 to 11.
    const auto after = std::upper_bound(boundaries.begin(), boundaries.end(), offsets[char_index]);
    if (after == boundaries.begin() || after == boundaries.end())
        return;
    const int word_start = *(after - 1), word_end = *after;
    // Turns a UTF-16 offset back into a code point index. The offset of the text's end has no
    // entry, so the search then returns the number of code points, the right end for a half-open
    // range.
    const auto first_at = [&](int offset) {
        return int(std::lower_bound(offsets.begin(), offsets.end(), offset) - offsets.begin());
    };
    selections[block] = {first_at(word_start), first_at(word_end)};
}

void OcrTextLayout::select_paragraph(int block)
{
    clear_selection();
    if (!valid_block(block))
        return;
    int first = block, last = block;
    // An empty separator means the two blocks belong to one paragraph; the walk stops at the first
    // non-empty one on either side. Without separators the block stands alone.
    if (!separators.empty()) {
        while (first > 0 && separators[first - 1].isEmpty())
            --first;
        while (last + 1 < int(blocks.size()) && separators[last].isEmpty())
            ++last;
    }
    for (int i = first; i <= last; ++i)
        selections[i] = {0, blocks[i].char_count()};
}

void OcrTextLayout::select_range(QPointF from, QPointF to, double tolerance)
{
    clear_selection();
    constexpr double INF = std::numeric_limits<double>::infinity();
    // Used below to tell whether a block between the two ends lies under the drag or beside it.
    // The top corners of a block hit at either end widen that span to the block's full width.
    QList<QPointF> collected{from, to};
    const QRectF grown = bounds.adjusted(-tolerance, -tolerance, tolerance, tolerance);
    for (const QPointF& end : {from, to}) {
        if (!grown.contains(end))
            continue;
        if (const std::optional<int> near = block_at(end, tolerance, true)) {
            const OcrTextBlock& b = blocks[*near];
            collected.append(b.frame.to_image().map(QPointF(0, 0)));
            collected.append(b.frame.to_image().map(QPointF(b.frame.width, 0)));
        }
    }
    const std::optional<int> anchor_a = block_at(from, tolerance, false);
    const std::optional<int> anchor_b = block_at(to, tolerance, false);
    const QPointF ref_a = anchor_a ? blocks[*anchor_a].bounds.center() : from;
    const QPointF ref_b = anchor_b ? blocks[*anchor_b].bounds.center() : to;

    for (int i = 0; i < int(blocks.size()); ++i) {
        const OcrTextBlock& b = blocks[i];
        const double width = b.frame.width, height = b.frame.height;
        const QPointF pa = b.to_frame.map(from), pb = b.to_frame.map(to);
        const bool fa = anchor_a == i, fb = anchor_b == i;

        bool same_line = false;
        // Just one end is anchored here. If the other end's block has its centre within this
        // block's extent, both sit on one row, and the selection runs between the points instead
        // of on to the line's end.
        if (fa != fb) {
            const QPointF r = fa ? ref_b : ref_a;
            if (std::abs(b.frame.x_axis.y()) < AXIS_ALIGNED)
                same_line = between(r.y(), b.bounds.top(), b.bounds.bottom());
            else if (std::abs(b.frame.x_axis.x()) < AXIS_ALIGNED)
                same_line = between(r.x(), b.bounds.left(), b.bounds.right());
            else
                same_line = between(b.to_frame.map(r).y(), 0, height);
        }
        // Ordered from top to bottom in this block's frame, so the cases below need not know which
        // way the drag went.
        const bool a_first = pa.y() <= pb.y();
        const QPointF p1 = a_first ? pa : pb, p2 = a_first ? pb : pa;
        const bool f1 = a_first ? fa : fb, f2 = a_first ? fb : fa;
        const double x1 = p1.x(), y1 = p1.y(), x2 = p2.x(), y2 = p2.y();

        std::optional<Interval> interval;
        if ((f1 && f2) || same_line) {
            interval = Interval{std::min(x1, x2), std::max(x1, x2)};
        } else if (f1 && between(x1, -tolerance, width + tolerance)) {
            // The drag starts in this line and goes on below, so it takes everything from x1 to
            // the line's end; the next case mirrors this for the line where it ends.
            interval = Interval{x1, INF};
        } else if (f2 && between(x2, -tolerance, width + tolerance)) {
            interval = Interval{-INF, x2};
        } else if (y1 < 0 && y2 > height) {
            // The drag passes right over this block. It is taken whole if the collected points
            // overlap it sideways: for a width of 200, points from 250 to 400 miss it, which
            // leaves out a neighbouring column.
            double low = INF, high = -INF;
            for (const QPointF& point : collected) {
                const double x = b.to_frame.map(point).x();
                low = std::min(low, x);
                high = std::max(high, x);
            }
            if (high >= 0 && low <= width)
                interval = Interval{-INF, INF};
        } else {
            // The drag line is clipped to the block's height, s0 and s1 being fractions of the way
            // from p1 to p2. With y from -10 to 30 and height 20 they are 0.25 and 0.75, so x from
            // 0 to 100 yields 25 to 75. A sloping line that misses the block gives s0 above s1.
            double s0 = 0, s1 = 1;
            bool inside = true;
            if (y2 - y1 > 0) {
                s0 = std::max(-y1 / (y2 - y1), 0.0);
                s1 = std::min((height - y1) / (y2 - y1), 1.0);
            } else {
                inside = between(y1, 0, height);
            }
            if (inside && s0 <= s1) {
                const double xa = x1 + (x2 - x1) * s0, xb = x1 + (x2 - x1) * s1;
                interval = Interval{std::min(xa, xb), std::max(xa, xb)};
            }
        }
        if (!interval)
            continue;
        const auto& centers = b.char_center;
        // A character is taken when its centre lies strictly inside the interval; the searches
        // rely on centres in ascending order. Centres 5, 15, 25 with 10 to 25 select the middle
        // one alone.
        const int first = int(std::upper_bound(centers.begin(), centers.end(), interval->low) - centers.begin());
        const int end = int(std::lower_bound(centers.begin(), centers.end(), interval->high) - centers.begin());
        if (first < end)
            selections[i] = {first, end};
    }
}

bool OcrTextLayout::has_selection() const
{
    return std::any_of(selections.begin(), selections.end(),
                       [](const auto& range) { return range.first < range.second; });
}

QPolygonF OcrTextLayout::selection_outline(int block) const
{
    if (!valid_block(block) || block >= int(selections.size()))
        return {};
    const auto& [start, end] = selections[block];
    return start < end ? range_outline(block, start, end) : QPolygonF();
}

QRectF OcrTextLayout::selection_bounds() const
{
    QRectF result;
    for (int i = 0; i < int(blocks.size()); ++i) {
        const QPolygonF outline = selection_outline(i);
        if (!outline.isEmpty())
            result = result.isNull() ? outline.boundingRect() : result.united(outline.boundingRect());
    }
    return result;
}

QString OcrTextLayout::selected_text() const
{
    const int count = int(std::min(blocks.size(), selections.size()));
    if (separators.empty()) {
        std::vector<OcrTextPiece> pieces;
        for (int i = 0; i < count; ++i) {
            const auto& [start, end] = selections[i];
            if (start < end)
                pieces.push_back(piece_of(blocks[i], blocks[i].slice(start, end)));
        }
        if (pieces.empty())
            return {};
        if (pieces.size() == 1)
            return pieces.front().text;
        return join_text_pieces(pieces, 0.5, QStringLiteral("\n"));
    }
    QString text;
    int previous = -1;
    for (int i = 0; i < count; ++i) {
        const auto& [start, end] = selections[i];
        if (start >= end)
            continue;
        // A separator fits only between direct neighbours; where unselected blocks lie between, a
        // line break stands in.
        if (previous >= 0)
            text += previous + 1 == i ? separators[previous] : QStringLiteral("\n");
        text += blocks[i].slice(start, end);
        previous = i;
    }
    return text;
}

QString OcrTextLayout::full_text(const QString& separator) const
{
    if (blocks.empty())
        return {};
    if (blocks.size() == 1)
        return blocks.front().text;
    if (separators.empty()) {
        std::vector<OcrTextPiece> pieces;
        for (const OcrTextBlock& block : blocks)
            pieces.push_back(piece_of(block, block.text));
        return join_text_pieces(pieces, 0.8, separator);
    }
    QString text = blocks.front().text;
    for (size_t i = 1; i < blocks.size(); ++i)
        text += separators[i - 1] + blocks[i].text;
    return text;
}

QString join_text_pieces(const std::vector<OcrTextPiece>& pieces, double factor, const QString& separator)
{
    if (pieces.empty())
        return {};
    double total = 0;
    for (const OcrTextPiece& piece : pieces)
        total += piece.height;
    const double threshold = factor * total / double(pieces.size());
    QStringList lines;
    QStringList current{pieces.front().text};
    // The row keeps the centre of its first piece, so a slow drift cannot chain rows together.
    // With heights of 20 and factor 0.5 the limit is 10: centres 10 and 18 share a row, 26 starts
    // the next. Pieces are taken in the order given.
    double reference = pieces.front().center;
    for (size_t i = 1; i < pieces.size(); ++i) {
        if (std::abs(pieces[i].center - reference) <= threshold) {
            current.append(pieces[i].text);
            continue;
        }
        lines.append(current.join(QLatin1Char(' ')));
        current = {pieces[i].text};
        reference = pieces[i].center;
    }
    lines.append(current.join(QLatin1Char(' ')));
    return lines.join(separator);
}

} // namespace velqa
