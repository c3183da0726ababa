#pragma once
// The records every OCR engine delivers and every consumer reads: one engine run with its lines
// in engine order, and the reading-order rows derived from it with a map from each character
// back to its source line.
//
// Coordinates are pixels of the recognised image, origin top-left, y downwards. Plain values,
// safe to copy across threads.

#include "core/code_points.h"

#include <QList>
#include <QMetaType>
#include <QPointF>
#include <QPolygonF>
#include <QString>
#include <QTransform>

#include <cstdint>
#include <functional>
#include <utility>

namespace velqa {

// Where one character lies along its line, as fractions of the line's length.
struct OcrCharPosition {
    float start = 0;
    float center = 0;
    float end = 0;
    bool operator==(const OcrCharPosition&) const = default;
};

struct OcrLine {
    // Top-left, top-right, bottom-right, bottom-left of the text as read; may be empty.
    QList<QPointF> polygon;
    QString text;
    double score = 0;
    bool vertical = false;
    QList<OcrCharPosition> chars;
    // Only the system OCR component delivers words.
    QList<std::pair<QString, QPolygonF>> words;
};

struct OcrResult {
    static constexpr std::int32_t CODE_OK = 100;
    static constexpr std::int32_t CODE_FAILED = -1;

    std::int32_t code = CODE_OK;
    QString message;
    QList<OcrLine> lines;
    double elapsed_seconds = 0;
    // Empty unless code is -1: "failed", "no_model", "no_runtime" or "model_broken".
    QString error_code;

    static OcrResult success(QList<OcrLine> lines, double seconds);
    static OcrResult no_text();
    // success with the lines, or no_text when there are none.
    static OcrResult from_lines(QList<OcrLine> lines, qint64 elapsed_ns);
};

// How far a recognition has come: done of total steps of one stage, the stages in this order.
// Told on the recognising thread, between steps; an engine that cannot tell says nothing.
enum class OcrStage { finding_text, reading_lines };
using OcrProgress = std::function<void(OcrStage stage, qint64 done, qint64 total)>;

// (-1, -1) marks the space put between two segments of a row.
struct OcrCharSource {
    std::int32_t line_index = -1;
    std::int32_t char_index = -1;
    bool operator==(const OcrCharSource&) const = default;
};

// One visual row in reading order; bounds in the deskewed frame.
struct OcrTextLine {
    QString text;
    double left = 0;
    double right = 0;
    double top = 0;
    double bottom = 0;
    QList<OcrCharSource> sources; // one per code point of text
    // A line of a code block: its text opens with its indentation (spaces without a source), and
    // it is never joined to the lines around it.
    bool preformatted = false;
    // A row of segments standing well apart side by side (a table's cells, a form's label and
    // value), which no paragraph runs through.
    bool cells = false;
};

// A rotation about the image origin that makes the typical horizontal line level.
QTransform ocr_deskew_transform(const QList<OcrLine>& lines);
// Closes one row: its segments left to right, joined by single spaces; a row whose segments
// stand further apart than a few word gaps is one of cells.
OcrTextLine merge_ocr_row(QList<OcrTextLine> segments);
// The rows in reading order: on a page with column gutters, the rows of each column before the
// next column's, a row across the gutters between them where it stands.
QList<OcrTextLine> ocr_text_lines(const OcrResult& result);
QString ocr_result_text(const OcrResult& result, const QString& separator);

// Registers the records for queued signals; called once by the recognition thread.
void register_ocr_metatypes();

} // namespace velqa

Q_DECLARE_METATYPE(velqa::OcrResult)
