#pragma once
// The geometric model of recognised text that lets a user select text directly on an image:
// one block per recognised line with its oriented frame, where each character lies along the
// line, its outline in layout coordinates (the image's pixels through the builder's transform)
// and its selected range. It answers hit tests, carries the selection and gives the selected or
// the whole text; it draws nothing and handles no input (its users do). A value type.

#include "ocr/ocr_result.h"
#include "ocr/text_line_geometry.h"

#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QTransform>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace velqa {

struct OcrTextBlock {
    QString text;
    QList<uint> code_points; // character indexes refer to these
    // Per character: start, centre and end along the frame's x axis (0 .. frame width).
    std::vector<double> char_left;
    std::vector<double> char_center;
    std::vector<double> char_right;
    OrientedFrame frame;
    QTransform to_frame;    // layout point -> frame point
    QList<QPointF> corners; // frame (0, 0), (w, 0), (w, h), (0, h) in layout coordinates
    QRectF bounds;
    QRectF source_bounds;   // the recognised polygon's own bounds, untransformed
    bool estimated = false; // the positions were estimated: the line's chars did not fit its text
    std::int32_t line_index = -1;

    int char_count() const { return int(code_points.size()); }
    // Code points [start, end), both clamped to the text.
    QString slice(int start, int end) const;
};

struct OcrTextLayout {
    std::vector<OcrTextBlock> blocks;
    // Per block: the selected code points [first, second); empty when first >= second.
    std::vector<std::pair<int, int>> selections;
    // Empty, or the text between block i and block i + 1 in the source (empty: same paragraph).
    std::vector<QString> separators;
    QRectF bounds;

    // Taken only when there is exactly one per gap between blocks.
    void set_separators(std::vector<QString>&& texts);

    // The nearest block within tolerance across the line (and along it when strict).
    std::optional<int> block_at(QPointF point, double tolerance, bool strict) const;
    // A block only when the point is over or next to a visible character (a text cursor shape).
    std::optional<int> text_block_at(QPointF point) const;
    // The block's character nearest to the point along the line; -1 without characters.
    int char_at(int block, QPointF point) const;
    QPolygonF range_outline(int block, int start, int end) const;

    void clear_selection();
    void select_all();
    void select_word(int block, int char_index);
    // The run of neighbouring blocks joined without separator text, each whole.
    void select_paragraph(int block);
    // Everything between the two points in reading order.
    void select_range(QPointF from, QPointF to, double tolerance);

    bool has_selection() const;
    QPolygonF selection_outline(int block) const;
    QRectF selection_bounds() const;

    QString selected_text() const;
    QString full_text(const QString& separator) const;

  private:
    bool valid_block(int block) const { return block >= 0 && block < int(blocks.size()); }
};

std::optional<OcrTextBlock> make_text_block(const OcrLine& line, const QTransform& to_layout);
OcrTextLayout build_ocr_text_layout(const OcrResult& result, const QTransform& to_layout);

// One recognised piece for joining into visual lines.
struct OcrTextPiece {
    double height = 0;
    double center = 0; // vertical centre
    QString text;
};

// Pieces whose centres lie within factor x the mean piece height of the current line's first
// piece share a visual line (joined by spaces); the lines are joined with the separator. No sorting.
QString join_text_pieces(const std::vector<OcrTextPiece>& pieces, double factor, const QString& separator);

} // namespace velqa
