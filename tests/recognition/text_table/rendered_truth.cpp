/*
 * Reads a JSON record of a rendered table into a Truth and compares a built table with it. The
 * record's text runs become source lines, which a test hands to the builder together with the
 * screenshot; the cells, caption and note stay behind as the expected answer. The comparison
 * shifts rows by the caption, because the truth counts its rows without caption and note while the
 * built table includes them.
 */
#include "tests/recognition/text_table/rendered_truth.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

namespace velqa::test {

using namespace velqa::text_table;

namespace {

// The array holds two corners, left, top, right, bottom, and not a width and height: [10, 20, 110,
// 50] is 100 wide and 30 high.
QRectF rect_of(const QJsonValue& v)
{
    const QJsonArray a = v.toArray();
    return QRectF(QPointF(a[0].toDouble(), a[1].toDouble()), QPointF(a[2].toDouble(), a[3].toDouble()));
}

QString squeezed(QString text)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return text.remove(space);
}

} // namespace

Truth load_truth(const QString& dir, const QString& file)
{
    QFile f(QDir(dir).filePath(file));
    f.open(QIODevice::ReadOnly);
    const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
    Truth t;
    t.set = o["set"].toString();
    t.image = QImage(QDir(dir).filePath(o["image"].toString()));
    t.rows = o["rows"].toInt();
    t.cols = o["cols"].toInt();
    for (const QJsonValue& c : o["cells"].toArray()) {
        const QJsonObject x = c.toObject();
        t.cells.append({x["row"].toInt(), x["col"].toInt(), x["row_span"].toInt(), x["col_span"].toInt(),
                        x["text"].toString(), rect_of(x["rect"])});
    }
    for (const QJsonValue& r : o["runs"].toArray()) {
        const QJsonObject x = r.toObject();
        const QRectF box = rect_of(x["rect"]);
        // SourceLine takes left, right, top, bottom, a different order from the corners in the
        // JSON.
        SourceLine line{x["text"].toString(), box.left(), box.right(), box.top(), box.bottom(), {}};
        for (const QJsonValue& w : x["words"].toArray()) {
            const QRectF wb = rect_of(w.toObject()["rect"]);
            line.words.append({w.toObject()["text"].toString(), wb.left(), wb.right(), wb.top(), wb.bottom()});
        }
        t.lines.append(line);
    }
    // A caption that is absent or null stays unset, and matches_truth then expects no caption row.
    if (o["caption_rect"].isArray())
        t.caption = rect_of(o["caption_rect"]);
    if (o["note_rect"].isArray())
        t.note = rect_of(o["note_rect"]);
    return t;
}

bool matches_truth(const Truth& t, const Table& built)
{
    const int caption = t.caption ? 1 : 0;
    const int note = t.note ? 1 : 0;
    // Caption and note add one row each: a truth of 5 rows with both must come back as 7.
    if (built.rows != t.rows + caption + note || built.cols != t.cols || built.caption_rows != caption ||
        built.note_rows != note)
        return false;
    int body_cells = 0;
    for (const Cell& c : built.cells) {
        // Caption and note cells are held only to the full width; their text is not compared.
        if (c.row < caption || c.row >= built.rows - note) {
            if (c.col_span != built.cols)
                return false;
            continue;
        }
        ++body_cells;
        // With a caption, built row 1 is truth row 0.
        const auto match = std::find_if(t.cells.begin(), t.cells.end(), [&](const TruthCell& x) {
            return x.row == c.row - caption && x.col == c.col && x.row_span == c.row_span && x.col_span == c.col_span;
        });
        if (match == t.cells.end() || squeezed(match->text) != squeezed(c.text))
            return false;
    }
    // The loop finds built cells the truth lacks; the count finds the reverse, a truth cell that
    // was not built.
    return body_cells == t.cells.size();
}

} // namespace velqa::test
