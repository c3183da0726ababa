/*
 * Turns recognised lines into translatable paragraphs and later parts those whose text changes
 * size. build_overlay_blocks filters the lines, gives tilted and vertical ones a frame, groups the
 * rest, orders the paragraphs and joins their lines through append_line. split_blocks_by_text_size
 * works on the finished blocks and needs the image: it measures one line at a time with the
 * colours of the whole paragraph and rebuilds the pieces with the same append_line, so both routes
 * keep text, boxes and counts in step.
 */
#include "translation_ui/overlay_block_builder.h"

#include "ocr/column_order.h"
#include "ocr/text_line_geometry.h"
#include "translation_ui/overlay_layout.h"
#include "translation_ui/paragraph_grouping.h"

#include <algorithm>
#include <cmath>

namespace velqa {

namespace overlay_blocks {

namespace {

bool fuzzy_equal(double a, double b)
{
    // The relative test below can't be met when just one side is 0, so a comparison with zero uses
    // an absolute limit.
    if (a == 0 || b == 0)
        return std::fabs(a - b) <= 1e-12;
    return std::fabs(a - b) * 1e12 <= std::min(std::fabs(a), std::fabs(b));
}

bool convex_same_turn(const QList<QPointF>& p)
{
    // With y pointing down, corners listed clockwise from the top left give a positive cross
    // product at each turn: (1,0) then (0,1) gives 1. A mirrored, folded or collapsed quad, or one
    // with a NaN corner, fails.
    for (int i = 0; i < 4; ++i) {
        const QPointF a = p[(i + 1) % 4] - p[i];
        const QPointF b = p[(i + 2) % 4] - p[(i + 1) % 4];
        const double cross = a.x() * b.y() - a.y() * b.x();
        if (!std::isfinite(cross) || cross <= 0)
            return false;
    }
    return true;
}

bool is_lower_letter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c.unicode() > 0x7f && c.category() == QChar::Letter_Lowercase);
}

QRectF bounding_rect(const QList<QPointF>& polygon)
{
    return QPolygonF(polygon).boundingRect();
}

} // namespace

std::optional<OrientedTextGeometry> oriented_geometry_of_line(const OcrLine& line)
{
    const QList<QPointF>& p = line.polygon;
    if (p.size() != 4 || !convex_same_turn(p))
        return std::nullopt;
    const OrientedFrame frame = oriented_frame_from_quad(p, false);
    if (!(frame.width > 0) || !(frame.height > 0))
        return std::nullopt;
    // A vertical line keeps its frame however straight it stands; the tests here apply to
    // horizontal text alone.
    if (!line.vertical) {
        const QPointF u = frame.x_axis, v = frame.y_axis;
        const bool axis_aligned =
            fuzzy_equal(u.x(), 1) && fuzzy_equal(u.y(), 0) && fuzzy_equal(v.x(), 0) && fuzzy_equal(v.y(), 1);
        const bool slight_tilt = u.x() > 0 && v.y() > 0 && std::fabs(u.y()) * frame.width <= frame.height / 3;
        if (axis_aligned || slight_tilt)
            return std::nullopt;
    }
    const QPolygonF corners{QPointF(0, 0), QPointF(frame.width, 0), QPointF(frame.width, frame.height),
                            QPointF(0, frame.height)};
    QTransform transform;
    if (!QTransform::quadToQuad(corners, QPolygonF(p), transform))
        return std::nullopt;
    return OrientedTextGeometry{QPolygonF(p), frame.width, frame.height, transform, line.vertical};
}

namespace {

// Paragraphs side by side whose tops lie within half a line of each other read left to right: a
// part of two columns with too few paragraphs to find its gutter is read top to bottom, and its
// right column's first paragraph, a pixel higher, went before the left one.
void read_rows_left_to_right(QList<LineRecord>& section, double line_height)
{
    const double tolerance = 0.5 * line_height;
    for (qsizetype first = 0; first < section.size();) {
        qsizetype end = first + 1;
        // Tops are compared with the row's first paragraph, not with the previous one, so a
        // staircase of small steps can't chain into one row. With the default line height of 0
        // just paragraphs with equal or higher tops join.
        while (end < section.size() && section[end].rect.top() - section[first].rect.top() <= tolerance)
            ++end;
        std::stable_sort(section.begin() + first, section.begin() + end,
                         [](const LineRecord& a, const LineRecord& b) { return a.rect.left() < b.rect.left(); });
        first = end;
    }
}

} // namespace

void order_paragraphs(QList<LineRecord>& records, double line_height)
{
    QList<QRectF> boxes;
    for (const LineRecord& r : records)
        boxes.push_back(r.rect);
    QList<LineRecord> ordered;
    for (const QList<qsizetype>& section : column_sections(boxes)) {
        QList<LineRecord> part;
        for (const qsizetype i : section)
            part.push_back(records[i]);
        read_rows_left_to_right(part, line_height);
        ordered += part;
    }
    records = ordered;
}

void append_line(OverlayTextBlock& block, const QString& text, const QRectF& rect,
                 const std::optional<OrientedTextGeometry>& oriented)
{
    // The first line sets the values, since uniting with an empty block's rectangle and frame
    // would mean nothing. After that a single line without a frame takes the frame from the whole
    // block.
    if (block.source_lines.isEmpty()) {
        block.text = text;
        block.rect = rect;
        block.line_height = rect.height();
        block.oriented = oriented;
    } else {
        block.text = join_line_text(block.text, text);
        block.rect = block.rect.united(rect);
        block.line_height = std::max(block.line_height, rect.height());
        if (!oriented)
            block.oriented.reset();
    }
    block.source_lines.push_back(text);
    block.line_rects.push_back(rect);
    block.line_count = int(block.source_lines.size());
}

QString join_line_text(const QString& text, const QString& line)
{
    if (text.isEmpty() || line.isEmpty())
        return text + line;
    const QChar last = text.back(), first = line.front();
    // A hyphen after a letter and before a lowercase letter is read as a word broken at the line
    // end: "trans-" and "lation" give "translation". Before a capital or a digit the hyphen stays.
    if (last == u'-' && text.size() >= 2 && text[text.size() - 2].isLetter() && is_lower_letter(first))
        return text.chopped(1) + line;
    if (last.isSpace() || first.isSpace())
        return text + line;
    // A space is put in only when neither neighbour is CJK, so Chinese lines join without a gap.
    if (!translation_ui::is_cjk_char(last.unicode()) && !translation_ui::is_cjk_char(first.unicode()))
        return text + u' ' + line;
    return text + line;
}

} // namespace overlay_blocks

QList<OverlayTextBlock> build_overlay_blocks(const OcrResult& result)
{
    using overlay_blocks::LineRecord;
    QList<LineRecord> lines;
    for (const OcrLine& line : result.lines) {
        const QString text = line.text.trimmed();
        if (text.isEmpty() || line.polygon.isEmpty())
            continue;
        const QRectF rect = overlay_blocks::bounding_rect(line.polygon);
        // Written as a negated comparison so that a NaN size is dropped too.
        if (!(rect.width() >= 2.0) || !(rect.height() >= 2.0))
            continue;
        lines.push_back({text, rect, overlay_blocks::oriented_geometry_of_line(line), -1});
    }
    if (lines.isEmpty())
        return {};

    QList<translation_ui::RecognisedLine> ordinary;
    // Grouping sees only the lines without a frame and answers with positions in that shorter
    // list, which must be mapped back before they can index `lines`.
    QList<int> record_of; // position in `ordinary` -> index in `lines`
    for (int i = 0; i < lines.size(); ++i) {
        if (!lines[i].oriented) {
            ordinary.push_back({lines[i].text, lines[i].rect});
            record_of.push_back(i);
        }
    }
    QList<QList<int>> paragraphs;
    for (const QList<int>& group : translation_ui::group_lines_into_paragraphs(ordinary)) {
        QList<int> members;
        for (const int position : group)
            members.push_back(record_of[position]);
        paragraphs.push_back(members);
    }
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].oriented)
            paragraphs.push_back({i});

    // Each paragraph stands in the ordering as a record with its united box and its index in
    // `paragraphs`; the text is left empty because only the box is used to sort.
    QList<LineRecord> order;
    for (int p = 0; p < paragraphs.size(); ++p) {
        QRectF rect;
        for (const int i : paragraphs[p])
            rect = rect.isNull() ? lines[i].rect : rect.united(lines[i].rect);
        order.push_back({QString(), rect, std::nullopt, p});
    }
    QList<double> heights;
    for (const LineRecord& line : lines)
        heights.push_back(line.rect.height());
    // The upper median of the line heights stands for the typical line; nth_element needs a
    // non-empty list, which the early return above ensures.
    std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
    overlay_blocks::order_paragraphs(order, heights[heights.size() / 2]);

    QList<OverlayTextBlock> blocks;
    for (const LineRecord& record : order) {
        OverlayTextBlock block;
        for (const int i : paragraphs[record.paragraph])
            overlay_blocks::append_line(block, lines[i].text, lines[i].rect, lines[i].oriented);
        blocks.push_back(block);
    }
    return blocks;
}

QList<OverlayTextBlock> split_blocks_by_text_size(const QImage& image, const QList<OverlayTextBlock>& blocks)
{
    if (image.isNull())
        return blocks;
    QList<OverlayTextBlock> parted;
    for (int b = 0; b < int(blocks.size()); ++b) {
        const OverlayTextBlock& block = blocks[b];
        const qsizetype n = std::min(block.source_lines.size(), block.line_rects.size());
        if (block.oriented || n < 2) {
            parted.push_back(block);
            continue;
        }
        // The paragraph's own colours measure each of its lines.
        const OverlayPlanCache::Surroundings around = overlay_surroundings(image, blocks, b);
        QList<int> sizes;
        for (qsizetype i = 0; i < n; ++i) {
            OverlayTextBlock line;
            overlay_blocks::append_line(line, block.source_lines[i], block.line_rects[i], std::nullopt);
            const double px = overlay_layout::measure_pixel_size(image, line, around.background, around.text_color);
            // 0 marks a line whose ink gave no size. Such a line neither starts a new piece nor
            // changes the span, and goes with the piece before it.
            sizes.push_back(px > 0 ? int(std::floor(px)) : 0);
        }
        QList<OverlayTextBlock> pieces{OverlayTextBlock()};
        int low = 0, high = 0; // the sizes the piece's measured lines span
        for (qsizetype i = 0; i < n; ++i) {
            const int px = sizes[i];
            // The new line is tested against the whole span of the piece, so sizes can't creep:
            // with 20 and 22 in a piece, 23 would stretch it to 3 pixels where one_size allows 2,
            // and starts a new piece.
            if (px > 0 && low > 0 && !overlay_layout::one_size(std::min(low, px), std::max(high, px))) {
                pieces.push_back(OverlayTextBlock());
                low = high = 0;
            }
            overlay_blocks::append_line(pieces.back(), block.source_lines[i], block.line_rects[i], std::nullopt);
            if (px > 0) {
                low = low > 0 ? std::min(low, px) : px;
                high = std::max(high, px);
            }
        }
        if (pieces.size() == 1)
            parted.push_back(block); // one size throughout: the block as it came
        else
            parted.append(pieces);
    }
    return parted;
}

} // namespace velqa
