#include "ocr/ocr_result.h"

#include "ocr/column_order.h"
#include "ocr/text_line_geometry.h"

#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <vector>

namespace velqa {

namespace {

// Rows gather segments whose vertical centres lie within this share of the mean height.
constexpr double ROW_TOLERANCE_SHARE = 0.8;
// Segments sharing more than this share of the narrower one's width stand one above the other.
constexpr double STACKED_WIDTH_SHARE = 0.5;
// The detector joins a line's words across their gaps (about a third of the line's height) and may
// break a line of small print into pieces about a word gap apart; segments of one row further
// apart than this share of their height are cells.
constexpr double CELL_GAP_HEIGHTS = 1.5;

double centre_of(const OcrTextLine& segment)
{
    return (segment.top + segment.bottom) / 2;
}

// Whether two segments share most of the narrower one's width: then one stands above the other
// and they are two rows, however close their middles. Small print set tight (12 px text at a
// 15 px pitch) has detected boxes as high as the pitch or higher, a long line's slightly turned
// box higher still, so the next line's middle can lie within the tolerance; the segments of one
// row stand side by side.
bool stacked(const OcrTextLine& a, const OcrTextLine& b)
{
    const double shared = std::min(a.right, b.right) - std::max(a.left, b.left);
    const double narrower = std::min(a.right - a.left, b.right - b.left);
    return shared > 0 && shared > STACKED_WIDTH_SHARE * narrower;
}

// The segments gathered into rows by their vertical centres, top to bottom; a segment below one
// already in the row opens the next row.
QList<OcrTextLine> rows_of(QList<OcrTextLine> segments, double tolerance)
{
    std::stable_sort(segments.begin(), segments.end(),
                     [](const OcrTextLine& a, const OcrTextLine& b) { return centre_of(a) < centre_of(b); });
    QList<OcrTextLine> rows;
    QList<OcrTextLine> current{segments.front()};
    double reference = centre_of(segments.front());
    for (qsizetype i = 1; i < segments.size(); ++i) {
        const double centre = centre_of(segments[i]);
        const bool below_a_member = std::any_of(current.cbegin(), current.cend(),
                                                [&](const OcrTextLine& s) { return stacked(s, segments[i]); });
        if (std::abs(centre - reference) <= tolerance && !below_a_member) {
            current.append(segments[i]);
            continue;
        }
        rows.append(merge_ocr_row(std::move(current)));
        current = {segments[i]};
        reference = centre;
    }
    rows.append(merge_ocr_row(std::move(current)));
    return rows;
}

// A code block: a column that is not running text, set in monospaced print (its lines' advances
// agree), with lines indented by whole characters. The detected boxes start a fraction of a
// character before or after the ink, so an indentation is rounded to whole characters.
constexpr double MIN_INDENT_CHARS = 1.5;
constexpr double ADVANCE_SLACK = 0.1;
constexpr double MIN_MONOSPACED_SHARE = 0.8;
constexpr qsizetype MIN_CODE_ROWS = 3;
constexpr qsizetype MIN_MEASURED_CODE_POINTS = 4;

// The advance of one character of monospaced print, from the rows long enough to measure it;
// none when the rows' advances disagree (proportional print, a table's rows with their gaps).
double monospaced_advance(const QList<OcrTextLine>& rows)
{
    QList<double> advances;
    for (const OcrTextLine& row : rows)
        if (const qsizetype n = code_point_count(row.text); n >= MIN_MEASURED_CODE_POINTS)
            advances.push_back((row.right - row.left) / double(n));
    if (advances.size() < MIN_CODE_ROWS)
        return 0;
    std::sort(advances.begin(), advances.end());
    const double typical = advances[advances.size() / 2];
    const auto agreeing = std::count_if(advances.begin(), advances.end(),
                                        [&](double a) { return std::abs(a - typical) <= ADVANCE_SLACK * typical; });
    return double(agreeing) >= MIN_MONOSPACED_SHARE * double(advances.size()) ? typical : 0;
}

// The rows of one section with their indentation written out as spaces when they are a code
// block's; running text and tables are left as they are.
void keep_code_indentation(QList<OcrTextLine>& rows, double line_height)
{
    if (rows.size() < MIN_CODE_ROWS)
        return;
    QList<QRectF> boxes;
    for (const OcrTextLine& row : rows)
        boxes.append(QRectF(QPointF(row.left, row.top), QPointF(row.right, row.bottom)));
    if (reads_as_running_text(boxes, line_height))
        return;
    const double advance = monospaced_advance(rows);
    if (advance <= 0)
        return;
    double margin = rows.front().left;
    for (const OcrTextLine& row : rows)
        margin = std::min(margin, row.left);
    QList<int> indents;
    for (const OcrTextLine& row : rows) {
        const double chars = (row.left - margin) / advance;
        indents.append(chars >= MIN_INDENT_CHARS ? int(std::lround(chars)) : 0);
    }
    if (std::count_if(indents.begin(), indents.end(), [](int n) { return n > 0; }) < 2)
        return;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        OcrTextLine& row = rows[i];
        row.preformatted = true;
        row.text.prepend(QString(indents[i], QLatin1Char(' ')));
        row.sources = QList<OcrCharSource>(indents[i], OcrCharSource{}) + row.sources;
    }
}

} // namespace

OcrResult OcrResult::success(QList<OcrLine> lines, double seconds)
{
    OcrResult r;
    r.message = QStringLiteral("成功");
    r.lines = std::move(lines);
    r.elapsed_seconds = seconds;
    return r;
}

OcrResult OcrResult::no_text()
{
    OcrResult r;
    r.message = QStringLiteral("未识别到文字");
    return r;
}

OcrResult OcrResult::from_lines(QList<OcrLine> lines, qint64 elapsed_ns)
{
    return lines.isEmpty() ? no_text() : success(std::move(lines), double(elapsed_ns) / 1e9);
}

QTransform ocr_deskew_transform(const QList<OcrLine>& lines)
{
    std::vector<double> angles;
    for (const OcrLine& line : lines) {
        if (line.vertical || line.text.isEmpty())
            continue;
        const OrientedFrame frame = oriented_frame_from_quad(line.polygon, false);
        if (frame.width > 0 && frame.height > 0)
            angles.push_back(std::atan2(frame.x_axis.y(), frame.x_axis.x()));
    }
    if (angles.empty())
        return {};
    const auto middle = angles.begin() + static_cast<std::ptrdiff_t>(angles.size() / 2);
    std::nth_element(angles.begin(), middle, angles.end());
    QTransform t;
    t.rotateRadians(-*middle);
    return t;
}

OcrTextLine merge_ocr_row(QList<OcrTextLine> segments)
{
    std::stable_sort(segments.begin(), segments.end(),
                     [](const OcrTextLine& a, const OcrTextLine& b) { return a.left < b.left; });
    OcrTextLine row;
    if (segments.isEmpty())
        return row;
    row.left = segments.front().left;
    row.right = segments.front().right;
    row.top = segments.front().top;
    row.bottom = segments.front().bottom;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const OcrTextLine& s = segments[i];
        if (i > 0) {
            row.text += QLatin1Char(' ');
            row.sources.append(OcrCharSource{});
            const double height = std::max(s.bottom - s.top, segments[i - 1].bottom - segments[i - 1].top);
            if (s.left - segments[i - 1].right > CELL_GAP_HEIGHTS * height)
                row.cells = true;
        }
        row.text += s.text;
        row.sources += s.sources;
        row.left = std::min(row.left, s.left);
        row.right = std::max(row.right, s.right);
        row.top = std::min(row.top, s.top);
        row.bottom = std::max(row.bottom, s.bottom);
    }
    return row;
}

QList<OcrTextLine> ocr_text_lines(const OcrResult& result)
{
    if (result.code != OcrResult::CODE_OK || result.lines.isEmpty())
        return {};
    const QTransform deskew = ocr_deskew_transform(result.lines);
    QList<OcrTextLine> segments;
    for (qsizetype j = 0; j < result.lines.size(); ++j) {
        const OcrLine& line = result.lines[j];
        if (line.text.isEmpty())
            continue;
        OcrTextLine segment;
        if (!line.polygon.isEmpty()) {
            const QRectF bounds = deskew.map(QPolygonF(line.polygon)).boundingRect();
            segment.left = bounds.x();
            segment.right = bounds.x() + bounds.width();
            segment.top = bounds.y();
            segment.bottom = bounds.y() + bounds.height();
        } else if (result.lines.size() > 1) {
            continue; // a line without a place cannot be ordered among others
        }
        segment.text = line.text;
        const qsizetype count = code_point_count(line.text);
        segment.sources.reserve(count);
        for (qsizetype k = 0; k < count; ++k)
            segment.sources.append({static_cast<std::int32_t>(j), static_cast<std::int32_t>(k)});
        segments.append(std::move(segment));
    }
    if (segments.isEmpty())
        return {};

    double height_sum = 0;
    for (const OcrTextLine& s : segments)
        height_sum += s.bottom - s.top;
    const double tolerance = ROW_TOLERANCE_SHARE * (height_sum / double(segments.size()));

    // Rows are gathered inside each column, so that two columns are not read across as one; a
    // table's or a form's rows still read across.
    QList<QRectF> boxes;
    for (const OcrTextLine& s : segments)
        boxes.append(QRectF(QPointF(s.left, s.top), QPointF(s.right, s.bottom)));
    const double line_height = height_sum / double(segments.size());
    QList<OcrTextLine> rows;
    for (const QList<qsizetype>& section : column_sections(boxes, true)) {
        QList<OcrTextLine> members;
        for (const qsizetype i : section)
            members.append(segments[i]);
        QList<OcrTextLine> section_rows = rows_of(std::move(members), tolerance);
        keep_code_indentation(section_rows, line_height);
        rows += section_rows;
    }
    return rows;
}

QString ocr_result_text(const OcrResult& result, const QString& separator)
{
    QStringList texts;
    for (const OcrTextLine& row : ocr_text_lines(result))
        texts.append(row.text);
    return texts.join(separator);
}

void register_ocr_metatypes()
{
    qRegisterMetaType<OcrResult>("velqa::OcrResult");
    qRegisterMetaType<QList<OcrTextLine>>("QList<velqa::OcrTextLine>");
}

} // namespace velqa
