#pragma once
// The clipboard CSV files: one dialect (comma, double quote, CR LF), a reader that also takes
// LF-only line ends, stray quotes and an unclosed quote at the end, whole-file reading and
// writing, and the import rows (group, content, title after a header that is never read). Every
// failure is a CsvError whose what() is the message to show. Runs on the caller's thread.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>
#include <string>

namespace velqa::clipboard {

class CsvError : public std::runtime_error {
  public:
    explicit CsvError(const char* message) : std::runtime_error(message) {}
    explicit CsvError(const std::string& message) : std::runtime_error(message) {}
    CsvError(const CsvError&) = default;
};

// The reading of an import file was stopped by its caller.
class CsvCancelled : public CsvError {
  public:
    CsvCancelled() : CsvError("import cancelled") {}
};

// Asked between steps of a long read; true stops it with CsvCancelled.
using CsvStop = std::function<bool()>;
// Throws CsvCancelled when stop is set and says so.
void throw_if_stopped(const CsvStop& stop);

struct ImportRow {
    QString title;
    QString content;
    QString group_name;
};

// The most UTF-16 units one field may hold while reading.
inline constexpr qsizetype kCsvFieldLimit = 131072;
// The largest file an import reads: a backup of a million rows of everyday text (some 50 MB)
// stays well below it, while the import holds the file about fifteen times over at its peak
// (the text, its rows and the store's copies), so a larger one would only exhaust memory.
inline constexpr qint64 kCsvImportByteLimit = qint64(128) * 1024 * 1024;

// One line: fields holding a quote, comma, CR or LF quoted (quotes doubled), joined by ",",
// ended by CR LF.
QString csv_format_row(const QStringList& fields);
// Throws CsvError for a field over the limit or a character right after a line break outside
// quotes.
QList<QStringList> csv_parse(const QString& text, const CsvStop& stop = {});
// The same records handed to take in file order a few thousand lines at a time, so that a caller
// that turns them into something else never holds them all.
void csv_parse_each(const QString& text, const CsvStop& stop,
                    const std::function<void(QList<QStringList>&& records)>& take);

// A cell as the export writes it: one a spreadsheet would take for a formula (beginning with
// "=", "+", "-", "@", a tab or a CR, after any apostrophes) gets an apostrophe in front, so it is
// shown as the text it is. csv_unguard_cell takes exactly that apostrophe off again, so any text
// makes the round trip unchanged, one that already begins with an apostrophe among them.
QString csv_guard_cell(const QString& cell);
QString csv_unguard_cell(const QString& cell);

// Only a regular file (a link to one followed) of at most max_bytes is read, and it is opened
// without waiting, so a pipe, a device or a folder is refused at once. Throws the file error
// for a file that cannot be opened or read to its end, CsvError for one of another kind or
// size, CsvCancelled when stop says so between chunks.
QByteArray read_file_bytes(const QString& path, qint64 max_bytes = kCsvImportByteLimit, const CsvStop& stop = {});
// The header row and the rows (each cell guarded), encoded, written in one go. The file is replaced only when all of
// it was written: a failure leaves an earlier file as it was. Throws CsvError.
void write_csv_file(const QString& path, const QStringList& header, const QList<QStringList>& rows,
                    const QString& encoding);
// The rows of an import file in file order, decoded with the first import encoding that fits,
// each cell unguarded; rows without a group name or content are left out (their number in
// left_out, blank lines not counted). Throws CsvError, CsvCancelled soon after stop says so.
QList<ImportRow> read_import_csv(const QString& path, const CsvStop& stop = {}, qsizetype* left_out = nullptr);

// Throws CsvError "<the runtime's text for error_number>: <path with native separators>".
[[noreturn]] void raise_file_error(int error_number, const QString& path);

} // namespace velqa::clipboard
