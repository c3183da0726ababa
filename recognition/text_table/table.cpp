/*
 * Holds the recognised grid as a value: the editing methods leave their table alone and return a
 * changed copy. Structural edits pass through rebuilt, which sorts the cells by row and then
 * column, an order that comparison and text placement depend on. Column edits transpose the table,
 * use the row code and transpose back. The free functions at the end read and format numbers, name
 * columns and split pasted text into the fields that pasted takes.
 */
#include "recognition/text_table/table.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace velqa::text_table {

namespace {

bool cell_before(const Cell& a, const Cell& b)
{
    return a.row != b.row ? a.row < b.row : a.col < b.col;
}

Table rebuilt(QList<Cell> cells, int rows, int cols)
{
    std::stable_sort(cells.begin(), cells.end(), cell_before);
    Table t;
    t.rows = rows;
    t.cols = cols;
    t.cells = std::move(cells);
    return t; // a rebuilt grid no longer has the builder's caption or note row
}

bool intersects(const Cell& c, int r0, int c0, int r1, int c1)
{
    // The range is inclusive at both ends, while row + row_span is exclusive. A cell at row 2 with
    // span 2 meets a range starting at row 3 but not one starting at row 4.
    return c.row <= r1 && r0 < c.row + c.row_span && c.col <= c1 && c0 < c.col + c.col_span;
}

bool covers(const Cell& c, int row, int col)
{
    return c.row <= row && row < c.row + c.row_span && c.col <= col && col < c.col + c.col_span;
}

// Texts of merged cells: a space only between two non-CJK characters.
void append_merged_text(QString& text, const QString& next)
{
    const QString t = next.trimmed();
    if (t.isEmpty())
        return;
    if (!text.isEmpty() && !is_cjk(text.back()) && !is_cjk(t.front()))
        text += QLatin1Char(' ');
    text += t;
}

// The cells in the rows-for-columns transposed view, so that column edits reuse the row ones.
Table transposed(const Table& t)
{
    // Swapping the coordinates leaves the cells out of row order, so a table transposed back must
    // be sorted again.
    Table r = t;
    std::swap(r.rows, r.cols);
    for (Cell& c : r.cells) {
        std::swap(c.row, c.col);
        std::swap(c.row_span, c.col_span);
    }
    return r;
}

Table insert_row_of(const Table& t, int at)
{
    // Clamping makes any position past the end append a row.
    at = std::clamp(at, 0, t.rows);
    QList<Cell> cells;
    QList<bool> covered(t.cols, false);
    for (Cell c : t.cells) {
        if (c.row >= at) {
            ++c.row;
        } else if (at < c.row + c.row_span) {
            // A merged cell straddling the new row grows instead of being cut. One on rows 1 to 3
            // gets span 4 when a row is inserted at 2, and its columns need no new cell; inserted
            // at 1, the row pushes it down whole.
            ++c.row_span;
            for (int col = c.col; col < c.col + c.col_span && col < t.cols; ++col)
                covered[col] = true;
        }
        cells.append(std::move(c));
    }
    for (int col = 0; col < t.cols; ++col) {
        if (!covered[col])
            cells.append(Cell{at, col, 1, 1, QString(), {}});
    }
    return rebuilt(std::move(cells), t.rows + 1, t.cols);
}

Table remove_row_of(const Table& t, int at)
{
    if (at < 0 || at >= t.rows)
        return t;
    QList<Cell> cells;
    for (Cell c : t.cells) {
        if (c.row > at) {
            --c.row;
        } else if (at < c.row + c.row_span) {
            // A cell disappears only if the removed row was its last. A merged cell that starts on
            // that row keeps its place, text and boxes and gets shorter: rows 2 to 4 become rows 2
            // to 3.
            if (c.row_span == 1)
                continue;
            --c.row_span;
        }
        cells.append(std::move(c));
    }
    return rebuilt(std::move(cells), t.rows - 1, t.cols);
}

// Boxes go only when the text really changes: they are the source of that text.
void replace_text(Cell& cell, const QString& text)
{
    if (cell.text == text)
        return;
    cell.text = text;
    cell.boxes.clear();
}

// An edit at a position no cell covers gets a cell of its own, so the text is not lost.
void place_text(Table& t, int row, int col, const QString& text)
{
    for (Cell& c : t.cells) {
        if (covers(c, row, col)) {
            // Only the top-left position of a merged cell accepts text. An edit aimed at another
            // position it covers is ignored, which keeps a paste from overwriting the merged text
            // with later fields.
            if (c.row == row && c.col == col)
                replace_text(c, text);
            return;
        }
    }
    if (text.isEmpty() || row < 0 || col < 0 || row >= t.rows || col >= t.cols)
        return;
    Cell cell{row, col, 1, 1, text, {}};
    // The binary search requires the cells to be sorted by cell_before, and inserting at its
    // result keeps them so.
    const auto at = std::upper_bound(t.cells.begin(), t.cells.end(), cell, cell_before);
    t.cells.insert(at, std::move(cell));
}

} // namespace

bool is_cjk(QChar unit)
{
    // Hangul syllables are not in these ranges, so Korean texts are joined with a space when cells
    // merge.
    const char16_t u = unit.unicode();
    return (u >= 0x3040 && u <= 0x30FF) || (u >= 0x3400 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) ||
           (u >= 0xFF00 && u <= 0xFFEF);
}

bool has_cjk(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), is_cjk);
}

// Compares grid size, spans and texts, but not the source boxes or the caption and note rows.
// Cells are matched by index, so equal tables must hold them in the same order.
bool Table::operator==(const Table& other) const
{
    if (rows != other.rows || cols != other.cols || cells.size() != other.cells.size())
        return false;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const Cell& a = cells[i];
        const Cell& b = other.cells[i];
        if (a.row != b.row || a.col != b.col || a.row_span != b.row_span || a.col_span != b.col_span ||
            a.text != b.text)
            return false;
    }
    return true;
}

bool Table::is_valid_merge_range(int r0, int c0, int r1, int c1) const
{
    if (r0 < 0 || c0 < 0 || r1 >= rows || c1 >= cols || r1 < r0 || c1 < c0)
        return false;
    int hit = 0;
    for (const Cell& c : cells) {
        if (!intersects(c, r0, c0, r1, c1))
            continue;
        // A cell that sticks out of the range makes the merge invalid, because joining part of it
        // would leave overlapping cells.
        if (c.row < r0 || c.col < c0 || c.row + c.row_span - 1 > r1 || c.col + c.col_span - 1 > c1)
            return false;
        ++hit;
    }
    // Merging needs at least two cells; a range that holds a single merged cell has nothing to
    // join.
    return hit > 1;
}

bool Table::looks_like_table() const
{
    // Caption and note rows are left out, since they would count against a real table.
    const int body = rows - caption_rows - note_rows;
    if (body < 2 || cols < 2)
        return false;
    QList<int> filled(rows, 0);
    for (const Cell& c : cells) {
        // A merged cell counts once, in its first row, however many rows or columns it covers.
        if (!c.text.isEmpty() && c.row >= 0 && c.row < rows)
            ++filled[c.row];
    }
    int f = 0;
    for (int r = caption_rows; r < rows - note_rows; ++r)
        f += filled[r] >= 2 ? 1 : 0;
    // At least two body rows, and no less than half of them, need two filled cells: a body of 4
    // needs 2 such rows, a body of 5 needs 3.
    return f >= 2 && 2 * f >= body;
}

Table Table::merged(int r0, int c0, int r1, int c1) const
{
    if (!is_valid_merge_range(r0, c0, r1, c1))
        return *this;
    QList<Cell> kept;
    Cell joined{r0, c0, r1 - r0 + 1, c1 - c0 + 1, QString(), {}};
    for (const Cell& c : cells) {
        // Testing the top-left corner is enough, as the validity check has excluded cells that lie
        // partly inside. Texts are joined in cell order, row by row.
        if (c.row >= r0 && c.row <= r1 && c.col >= c0 && c.col <= c1) {
            joined.boxes += c.boxes;
            append_merged_text(joined.text, c.text);
        } else {
            kept.append(c);
        }
    }
    kept.append(std::move(joined));
    return rebuilt(std::move(kept), rows, cols);
}

Table Table::split(int r0, int c0, int r1, int c1) const
{
    QList<Cell> out;
    for (const Cell& c : cells) {
        // A merged cell that the range merely touches is split completely, including its part
        // outside the range.
        if ((c.row_span == 1 && c.col_span == 1) || !intersects(c, r0, c0, r1, c1)) {
            out.append(c);
            continue;
        }
        for (int r = c.row; r < c.row + c.row_span; ++r) {
            for (int k = c.col; k < c.col + c.col_span; ++k) {
                // Text and boxes stay with the top-left piece; the other pieces start empty.
                const bool anchor = r == c.row && k == c.col;
                out.append(Cell{r, k, 1, 1, anchor ? c.text : QString(), anchor ? c.boxes : QList<QRectF>()});
            }
        }
    }
    return rebuilt(std::move(out), rows, cols);
}

Table Table::sub_table(int r0, int c0, int r1, int c1) const
{
    r0 = std::max(r0, 0);
    c0 = std::max(c0, 0);
    r1 = std::min(r1, rows - 1);
    c1 = std::min(c1, cols - 1);
    if (r1 < r0 || c1 < c0)
        return Table();
    QList<Cell> out;
    for (const Cell& c : cells) {
        if (!intersects(c, r0, c0, r1, c1))
            continue;
        // A cell cut by the border keeps its full text and boxes; only its position and span are
        // clipped. A cell on rows 1 to 3 in a selection of rows 2 to 5 becomes row 0 with span 2.
        Cell clipped = c;
        const int top = std::max(c.row, r0);
        const int left = std::max(c.col, c0);
        clipped.row_span = std::min(c.row + c.row_span - 1, r1) - top + 1;
        clipped.col_span = std::min(c.col + c.col_span - 1, c1) - left + 1;
        clipped.row = top - r0;
        clipped.col = left - c0;
        out.append(std::move(clipped));
    }
    return rebuilt(std::move(out), r1 - r0 + 1, c1 - c0 + 1);
}

Table Table::insert_row(int at) const
{
    return insert_row_of(*this, at);
}

Table Table::insert_column(int at) const
{
    Table t = transposed(insert_row_of(transposed(*this), at));
    // The row code sorted the cells in the transposed view, so the usual order has to be restored.
    std::stable_sort(t.cells.begin(), t.cells.end(), cell_before);
    return t;
}

Table Table::remove_row(int at) const
{
    return remove_row_of(*this, at);
}

Table Table::remove_column(int at) const
{
    if (at < 0 || at >= cols)
        return *this;
    Table t = transposed(remove_row_of(transposed(*this), at));
    std::stable_sort(t.cells.begin(), t.cells.end(), cell_before);
    return t;
}

Table Table::set_cell_text(int row, int col, const QString& text) const
{
    Table t = *this;
    place_text(t, row, col, text);
    return t;
}

// Writes the fields with their first one at the given position, adding rows and columns at the end
// as needed: two by two fields at row 2, column 2 of a 3 by 3 table make it 4 by 4. An empty field
// clears the cell it lands on, and a negative position changes nothing.
Table Table::pasted(int row, int col, const QList<QStringList>& fields) const
{
    if (row < 0 || col < 0)
        return *this;
    qsizetype w = 0;
    for (const QStringList& r : fields)
        w = std::max(w, r.size());
    Table t = *this;
    while (t.rows < row + fields.size())
        t = t.insert_row(t.rows);
    while (t.cols < col + w)
        t = t.insert_column(t.cols);
    for (qsizetype i = 0; i < fields.size(); ++i) {
        for (qsizetype j = 0; j < fields[i].size(); ++j)
            place_text(t, row + int(i), col + int(j), fields[i][j]);
    }
    return t;
}

// Unlike set_cell_text, this keeps each cell's boxes even when the text changes, and the caption
// and note rows stay as they are.
Table Table::with_texts(const std::function<QString(const QString&)>& map) const
{
    Table t = *this;
    for (Cell& c : t.cells)
        c.text = map(c.text);
    return t;
}

QString column_letters(int index)
{
    QString name;
    // Letters act as digits from 1 to 26 with no zero, hence the m - 1. Index 25 gives Z, 26 gives
    // AA, and 27 gives B first and then A in front, so AB. The wider type keeps index + 1 from
    // overflowing.
    for (long long m = static_cast<long long>(index) + 1; m > 0; m = (m - 1) / 26)
        name.prepend(QChar(u'A' + char16_t((m - 1) % 26)));
    return name;
}

QString format_number(double x, int decimals)
{
    QString text = QString::number(std::fabs(x), 'f', decimals);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    // Works from the right so that an inserted comma does not shift the places still to come:
    // 1234567.5 gets commas at 4 and then 1, giving 1,234,567.5.
    for (qsizetype p = (point < 0 ? text.size() : point) - 3; p > 0; p -= 3)
        text.insert(p, QLatin1Char(','));
    const bool nonzero = std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return (c >= u'1' && c <= u'9') || (c.unicode() > 0x7F && c.isDigit() && c.digitValue() > 0);
    });
    // The sign is added after rounding, so -0.004 with two decimals reads 0.00 rather than -0.00.
    if (x < 0 && nonzero)
        text.prepend(QLatin1Char('-'));
    return text;
}

std::optional<ParsedNumber> parse_number(const QString& input)
{
    // Commas are accepted only in full groups of three: 1,234 matches and 12,34 does not.
    static const QRegularExpression pattern(QStringLiteral(R"(^([0-9]{1,3}(?:,[0-9]{3})+|[0-9]+)(?:\.([0-9]+))?$)"));
    // Compatibility normalisation turns fullwidth digits and signs into their ASCII forms, so the
    // pattern needs to know only those.
    QString text = input.normalized(QString::NormalizationForm_KC).trimmed();
    text.replace(QChar(0x2212), QLatin1Char('-'));
    bool negative = false;
    if (text.size() >= 3 && text.startsWith(QLatin1Char('(')) && text.endsWith(QLatin1Char(')'))) {
        negative = true;
        text = text.mid(1, text.size() - 2);
    }
    ParsedNumber n;
    if (text.endsWith(QLatin1Char('%'))) {
        text.chop(1);
        // The flag records the sign, but the value is not scaled: 12% gives 12.
        n.percent = true;
    }
    auto take_sign = [&] {
        if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))) {
            // Toggling lets a minus inside parentheses cancel them, so (-5) gives 5.
            negative ^= text.front() == QLatin1Char('-');
            text = text.mid(1).trimmed();
            return true;
        }
        return false;
    };
    const bool signed_before = take_sign();
    if (!text.isEmpty() && QStringView(u"$\u00A5\u20AC\u00A3").contains(text.front())) {
        text = text.mid(1).trimmed();
        // A sign may stand before or after the currency symbol but not on both sides: -$5 and $-5
        // give -5, while -$-5 is rejected by the pattern.
        if (!signed_before)
            take_sign();
    }
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    QString digits = m.captured(1).remove(QLatin1Char(','));
    if (m.hasCaptured(2))
        digits += QLatin1Char('.') + m.captured(2);
    bool ok = false;
    const double value = digits.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    n.value = negative ? -value : value;
    // Counts the decimals as written, so 1,250.50 gives 2 although its value is 1250.5.
    n.decimals = int(m.captured(2).size());
    return n;
}

NumberStats number_stats(const QStringList& texts)
{
    NumberStats s;
    s.all_percent = true;
    for (const QString& t : texts) {
        if (t.trimmed().isEmpty())
            continue;
        // Blank texts are not counted, but unreadable ones are, so comparing count with numeric
        // shows how many texts failed to parse. The texts 12.5%, n/a and a blank give count 2,
        // numeric 1 and sum 12.5.
        ++s.count;
        const std::optional<ParsedNumber> n = parse_number(t);
        if (!n)
            continue;
        ++s.numeric;
        s.sum += n->value;
        s.decimals = std::max(s.decimals, n->decimals);
        s.all_percent = s.all_percent && n->percent;
    }
    // The flag starts out true, so without any number it has to be cleared here.
    s.all_percent = s.all_percent && s.numeric > 0;
    return s;
}

QList<QStringList> parse_tab_separated(const QString& text)
{
    QList<QStringList> result;
    QStringList row;
    QString field;
    bool quoted = false;
    bool last_was_break = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        last_was_break = false;
        if (quoted) {
            // Inside quotes a doubled quote stands for one character, and tabs and line breaks
            // belong to the field.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += c;
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"' && field.isEmpty()) {
            quoted = true;
        } else if (c == u'\t') {
            row.append(field);
            field.clear();
        } else if (c == u'\n' || c == u'\r') {
            // A carriage return followed by a line feed is a single break; read separately they
            // would add an empty row.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            row.append(field);
            field.clear();
            result.append(row);
            row.clear();
            last_was_break = true;
        } else {
            field += c;
        }
    }
    // Text ending in a line break gets no extra row, while a last line without one is still added.
    // A quote left open also ends here, with the rest of the text as its field.
    if (!text.isEmpty() && (!last_was_break || !row.isEmpty())) {
        row.append(field);
        result.append(row);
    }
    return result;
}

void register_table_metatype()
{
    // The static local makes the registration run once, however often the function is called.
    static const int id = qRegisterMetaType<Table>("velqa::text_table::Table");
    Q_UNUSED(id);
}

} // namespace velqa::text_table
