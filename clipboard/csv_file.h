#pragma once
// The clipboard CSV files: one dialect (comma, double quote, CR LF), a reader that also takes
// LF-only line ends, stray quotes and an unclosed quote at the end, whole-file reading and
// writing, and the import rows (group, content, title after a header that is never read). Every
// failure is a CsvError whose what() is the message to show. Runs on the caller's thread.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>
#include <string>

namespace velqa::clipboard {

class CsvError : public std::runtime_error {
  public:
    explicit CsvError(const char* message) : std::runtime_error(message) {}
    explicit CsvError(const std::string& message) : std::runtime_error(message) {}
    CsvError(const CsvError&) = default;
};

struct ImportRow {
    QString title;
    QString content;
    QString group_name;
};

// The most UTF-16 units one field may hold while reading.
inline constexpr qsizetype kCsvFieldLimit = 131072;

// One line: fields holding a quote, comma, CR or LF quoted (quotes doubled), joined by ",",
// ended by CR LF.
QString csv_format_row(const QStringList& fields);
// Throws CsvError for a field over the limit or a character right after a line break outside
// quotes.
QList<QStringList> csv_parse(const QString& text);

// A cell as the export writes it: one a spreadsheet would take for a formula (beginning with
// "=", "+", "-", "@", a tab or a CR, after any apostrophes) gets an apostrophe in front, so it is
// shown as the text it is. csv_unguard_cell takes exactly that apostrophe off again, so any text
// makes the round trip unchanged, one that already begins with an apostrophe among them.
QString csv_guard_cell(const QString& cell);
QString csv_unguard_cell(const QString& cell);

// Throws the file error for a file that cannot be opened or read to its end.
QByteArray read_file_bytes(const QString& path);
// The header row and the rows (each cell guarded), encoded, written in one go. The file is replaced only when all of
// it was written: a failure leaves an earlier file as it was. Throws CsvError.
void write_csv_file(const QString& path, const QStringList& header, const QList<QStringList>& rows,
                    const QString& encoding);
// The rows of an import file in file order, decoded with the first import encoding that fits,
// each cell unguarded; rows without a group name or content are left out. Throws CsvError.
QList<ImportRow> read_import_csv(const QString& path);

// Throws CsvError "<the runtime's text for error_number>: <path with native separators>".
[[noreturn]] void raise_file_error(int error_number, const QString& path);

} // namespace velqa::clipboard
