#pragma once
// A table rebuilt from the text boxes of one OCR run, and the small text functions the table
// view needs around it: column letters, number formatting and parsing, and pasted text.
//
// The table is a value: every edit takes a table and returns a new one, so the view can keep
// the old one for undo. Safe to copy across threads.

#include <QList>
#include <QMetaType>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

namespace velqa::text_table {

struct Cell {
    std::int32_t row = 0;
    std::int32_t col = 0;
    std::int32_t row_span = 1;
    std::int32_t col_span = 1;
    QString text;
    QList<QRectF> boxes; // image rectangles of the text boxes whose text went into the cell
};

struct Table {
    std::int32_t rows = 0;
    std::int32_t cols = 0;
    QList<Cell> cells; // sorted by (row, col); a position no cell covers reads as empty
    std::int32_t caption_rows = 0;
    std::int32_t note_rows = 0;

    // Same grid and, cell by cell, the same place, spans and text (boxes and counters ignored).
    bool operator==(const Table& other) const;

    bool is_valid_merge_range(int r0, int c0, int r1, int c1) const;
    bool looks_like_table() const;
    Table merged(int r0, int c0, int r1, int c1) const;
    Table split(int r0, int c0, int r1, int c1) const;
    Table sub_table(int r0, int c0, int r1, int c1) const;
    Table insert_row(int at) const;
    Table insert_column(int at) const;
    Table remove_row(int at) const;
    Table remove_column(int at) const;
    Table set_cell_text(int row, int col, const QString& text) const;
    Table pasted(int row, int col, const QList<QStringList>& fields) const;
    Table with_texts(const std::function<QString(const QString&)>& map) const;
};

struct ParsedNumber {
    double value = 0;
    std::int32_t decimals = 0;
    bool percent = false;
};

struct NumberStats {
    std::int32_t count = 0;
    std::int32_t numeric = 0;
    double sum = 0;
    std::int32_t decimals = 0;
    bool all_percent = false;
};

QString column_letters(int index);
QString format_number(double x, int decimals);
std::optional<ParsedNumber> parse_number(const QString& text);
NumberStats number_stats(const QStringList& texts);
QList<QStringList> parse_tab_separated(const QString& text);

// Kana, CJK ideographs with extension A, compatibility ideographs, half- and full-width forms.
bool is_cjk(QChar unit);
bool has_cjk(const QString& text);

void register_table_metatype();

} // namespace velqa::text_table

Q_DECLARE_METATYPE(velqa::text_table::Table)
