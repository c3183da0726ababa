#pragma once
// The geometry inside one recognised line: its oriented frame (start corner, reading axis, cross
// axis, length, thickness), the choice of reading along the polygon's second edge, and where the
// single characters of the line lie, fitted to word boxes or estimated from character widths.
// Character indexes are code points. Pure functions, any thread.

#include "ocr/ocr_result.h"

#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QString>
#include <QTransform>

#include <utility>

namespace velqa {

struct OrientedFrame {
    QPointF origin;
    QPointF x_axis; // unit vector along the reading direction
    QPointF y_axis; // unit vector across the line
    double width = 0;
    double height = 0;

    bool is_zero() const { return origin.isNull() && x_axis.isNull() && y_axis.isNull() && width == 0 && height == 0; }
    // Frame point (u, v) -> image point origin + u x_axis + v y_axis.
    QTransform to_image() const;
};

using OcrWord = std::pair<QString, QPolygonF>;

OrientedFrame oriented_frame_from_quad(const QList<QPointF>& polygon, bool second_edge);
bool text_runs_along_second_edge(const QList<QPointF>& polygon, const QList<OcrWord>& words);

QList<OcrCharPosition> fit_char_positions(const QString& text, const OrientedFrame& frame, const QList<OcrWord>& words);
QList<OcrCharPosition> estimate_char_positions(const QString& text);

// The code points of a text (an unpaired surrogate becomes U+FFFD, one code point).
QList<char32_t> code_points_of(const QString& text);
bool is_wide_code_point(char32_t code_point);
bool is_wide_at(const QList<char32_t>& code_points, qsizetype index);
double proportional_char_width(char32_t code_point);

// Word span used by the fitting: characters [first, first + count) over [x0, x1] of the frame.
struct WordSpan {
    qint64 first = 0;
    qint64 count = 0;
    double x0 = 0;
    double x1 = 0;
};

enum class WidthModel { proportional, uniform };

WidthModel choose_width_model(const QList<char32_t>& code_points, const QList<WordSpan>& spans);
void spread_char_positions(const QList<double>& weights, qsizetype first, qsizetype end, double x_from, double x_to,
                           double frame_width, QList<OcrCharPosition>& out);

} // namespace velqa
