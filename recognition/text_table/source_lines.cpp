/*
 * Turns OCR lines into upright line and word boxes for the table builder. Word boxes supplied by
 * the engine take precedence; without them, a horizontal line is cut up by its character
 * positions, and a vertical line or one with a degenerate frame becomes a single word. Blank
 * lines, lines with fewer than four polygon points and lines that yield no words are left out,
 * which keeps the words list of each returned line non-empty.
 */
#include "recognition/text_table/source_lines.h"

#include "ocr/text_line_geometry.h"

#include <QPolygonF>

#include <algorithm>
#include <optional>

namespace velqa::text_table {

namespace {

QRectF bounds_of(const QList<QPointF>& points)
{
    return QPolygonF(points).boundingRect();
}

SourceWord word_in(const QString& text, const QRectF& box)
{
    return SourceWord{text, box.left(), box.left() + box.width(), box.top(), box.top() + box.height()};
}

SourceLine line_in(const QString& text, const QRectF& box, QList<SourceWord> words)
{
    return SourceLine{
        text, box.left(), box.left() + box.width(), box.top(), box.top() + box.height(), std::move(words)};
}

bool is_white_space(char32_t cp)
{
    if ((cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0)
        return true;
    // Covers the wider Unicode spaces, such as the ideographic space U+3000, which also end a
    // word.
    return cp > 0x7F && QChar::category(cp) == QChar::Separator_Space;
}

// Characters of these scripts stand alone: the engine puts no spaces between them.
bool is_wide_ideograph(char32_t cp)
{
    return (cp >= 0x3040 && cp <= 0x30FF) || (cp >= 0x3400 && cp <= 0x9FFF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
           (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0xAC00 && cp <= 0xD7A3);
}

QList<SourceWord> engine_words(const OcrLine& line)
{
    QList<SourceWord> words;
    for (const auto& [text, polygon] : line.words) {
        // Words without a full quad are skipped. If none remain the caller drops the line; it does
        // not fall back to character positions.
        if (polygon.size() >= 4)
            words.append(word_in(text, polygon.boundingRect()));
    }
    return words;
}

QList<SourceWord> character_words(const OcrLine& line, const OrientedFrame& frame, const QRectF& box)
{
    const QList<char32_t> cps = code_points_of(line.text);
    QList<OcrCharPosition> spans = line.chars;
    // Spans and code points are paired by index, so their counts must match. If they differ the
    // positions are estimated from the text, and if even those do not match the empty result makes
    // the caller drop the line.
    if (spans.size() != cps.size())
        spans = estimate_char_positions(line.text);
    if (spans.size() != cps.size())
        return {};
    const QTransform to_image = frame.to_image();
    const double mid = frame.height / 2;
    QList<SourceWord> words;
    std::optional<SourceWord> open;
    auto close = [&] {
        if (open)
            words.append(*open);
        open.reset();
    };
    for (qsizetype i = 0; i < cps.size(); ++i) {
        const char32_t cp = cps[i];
        if (is_white_space(cp)) {
            close();
            continue;
        }
        // Spans are fractions of the frame's width: a start of 0.25 in a frame 200 wide is 50,
        // taken at mid height and mapped into the image.
        const double x1 = to_image.map(QPointF(spans[i].start * frame.width, mid)).x();
        const double x2 = to_image.map(QPointF(spans[i].end * frame.width, mid)).x();
        // The frame may run right to left in the image, so the two ends are put in order first.
        const double lo = std::min(x1, x2);
        const double hi = std::max(x1, x2);
        const QString text = QString::fromUcs4(&cp, 1);
        if (is_wide_ideograph(cp)) {
            close();
            // Top and bottom come from the whole line's box, so words cut this way share one
            // height even on a tilted line.
            words.append(SourceWord{text, lo, hi, box.top(), box.top() + box.height()});
        } else if (open) {
            open->text += text;
            open->right = std::max(open->right, hi);
        } else {
            open = SourceWord{text, lo, hi, box.top(), box.top() + box.height()};
        }
    }
    close();
    return words;
}

} // namespace

QList<SourceLine> source_lines_from_ocr(const QList<OcrLine>& lines)
{
    QList<SourceLine> out;
    for (const OcrLine& line : lines) {
        if (line.text.trimmed().isEmpty() || line.polygon.size() < 4)
            continue;
        const QRectF box = bounds_of(line.polygon);
        QList<SourceWord> words;
        if (!line.words.isEmpty()) {
            words = engine_words(line);
        } else {
            const OrientedFrame frame = oriented_frame_from_quad(line.polygon, false);
            if (!line.vertical && frame.width > 0 && frame.height > 0)
                words = character_words(line, frame, box);
            else
                words = {word_in(line.text.trimmed(), box)};
        }
        if (!words.isEmpty())
            out.append(line_in(line.text, box, std::move(words)));
    }
    return out;
}

} // namespace velqa::text_table
