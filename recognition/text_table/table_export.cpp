/*
 * Turns a table into HTML and into tab-separated text, and offers both on the clipboard as one
 * item. The HTML form keeps merged cells through span attributes; the tab-separated form has no
 * spans and leaves the positions a merged cell covers empty. Cell text is adapted to each: escaped
 * for HTML, flattened to one line for the other.
 */
#include "recognition/text_table/table_export.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace velqa::text_table {

namespace {

QString escaped_cell_text(const QString& text)
{
    // Working character by character keeps the ampersand of an entity just written from being
    // escaped again.
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'<':
            out += QLatin1String("&lt;");
            break;
        case u'>':
            out += QLatin1String("&gt;");
            break;
        case u'&':
            out += QLatin1String("&amp;");
            break;
        case u'"':
            out += QLatin1String("&quot;");
            break;
        case u'\n':
            out += QLatin1String("<br>");
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

QString table_html(const Table& table)
{
    QString html =
        QStringLiteral(R"(<table border="1" cellspacing="0" cellpadding="4" style="border-collapse:collapse">)");
    // One cursor serves all rows and relies on the cells being sorted by row: a cell out of order
    // would stall it, losing that cell and those behind it.
    qsizetype next = 0;
    for (int r = 0; r < table.rows; ++r) {
        html += QLatin1String("<tr>");
        for (; next < table.cells.size() && table.cells[next].row == r; ++next) {
            const Cell& cell = table.cells[next];
            html += QLatin1String("<td");
            if (cell.row_span > 1)
                html += QStringLiteral(R"( rowspan="%1")").arg(cell.row_span);
            if (cell.col_span > 1)
                html += QStringLiteral(R"( colspan="%1")").arg(cell.col_span);
            html += QLatin1Char('>') + escaped_cell_text(cell.text) + QLatin1String("</td>");
        }
        html += QLatin1String("</tr>");
    }
    return html + QLatin1String("</table>");
}

QString table_tsv(const Table& table)
{
    QList<QStringList> grid(table.rows, QStringList(table.cols));
    for (const Cell& cell : table.cells) {
        // Such a cell would index past the grid below.
        if (cell.row < 0 || cell.row >= table.rows || cell.col < 0 || cell.col >= table.cols)
            continue;
        // A tab or line break left inside a cell would start a new field or row when pasted. A CR
        // LF pair becomes two spaces.
        QString text = cell.text;
        for (const QChar c : {u'\t', u'\n', u'\r'})
            text.replace(c, QLatin1Char(' '));
        grid[cell.row][cell.col] = text;
    }
    QStringList lines;
    for (const QStringList& row : grid)
        lines.append(row.join(QLatin1Char('\t')));
    return lines.join(QLatin1Char('\n'));
}

void copy_table_to_clipboard(const Table& table)
{
    auto* data = new QMimeData;
    data->setHtml(QLatin1String("<html><body>") + table_html(table) + QLatin1String("</body></html>"));
    data->setText(table_tsv(table));
    // The clipboard takes ownership of the data object, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
}

} // namespace velqa::text_table
