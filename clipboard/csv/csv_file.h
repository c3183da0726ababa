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
#include <memory>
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
// The most read_file_bytes reads unless told, for it holds the file whole. The import reads a file
// of any size: it holds a piece of it and a few thousand of its rows at a time, the rows waiting
// for the store in a temporary file of about the file's size.
inline constexpr qint64 kCsvReadByteLimit = qint64(128) * 1024 * 1024;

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

// The same reader fed a file's text piece by piece, cut anywhere: the records csv_parse gives for
// the whole text, taken as they complete, so that a file is read holding a piece and the record
// it is in. feed throws CsvError as csv_parse does.
class CsvPieceReader {
  public:
    CsvPieceReader();
    ~CsvPieceReader();
    CsvPieceReader(const CsvPieceReader&) = delete;
    CsvPieceReader& operator=(const CsvPieceReader&) = delete;
    void feed(QStringView text);
    // The records completed so far.
    QList<QStringList> take_records();
    // The end of the text: the records not yet taken, the last one included.
    QList<QStringList> finish();

  private:
    struct Reader;
    std::unique_ptr<Reader> reader_;
};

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
QByteArray read_file_bytes(const QString& path, qint64 max_bytes = kCsvReadByteLimit, const CsvStop& stop = {});
// A CSV file written a row at a time, as an export of any size is: the rows are encoded and
// written a megabyte at a time, so that it never holds more than that of them. The file takes
// its name only at commit; a writer that goes without one leaves an earlier file as it was.
// Throws CsvError with the file error of a failure.
class CsvFileWriter {
  public:
    // Opens the file and writes the header row (not guarded).
    CsvFileWriter(const QString& path, const QStringList& header, const QString& encoding);
    ~CsvFileWriter();
    CsvFileWriter(const CsvFileWriter&) = delete;
    CsvFileWriter& operator=(const CsvFileWriter&) = delete;
    // One row, each cell guarded.
    void write_row(const QStringList& row);
    void commit();

  private:
    void flush();

    struct File;
    std::unique_ptr<File> file_;
    QString path_;
    QString encoding_;
    QString text_;
    bool first_ = true;
};

// The header row and the rows (each cell guarded), encoded, written in one go. The file is replaced only when all of
// it was written: a failure leaves an earlier file as it was. Throws CsvError.
void write_csv_file(const QString& path, const QStringList& header, const QList<QStringList>& rows,
                    const QString& encoding);
// The rows of an import file in file order, decoded with the first import encoding that fits,
// each cell unguarded; rows without a group name or content are left out (their number in
// left_out, blank lines not counted). Only a regular file is read (of any size), opened without
// waiting, as read_file_bytes opens it. Throws CsvError, CsvCancelled soon after stop says so.
QList<ImportRow> read_import_csv(const QString& path, const CsvStop& stop = {}, qsizetype* left_out = nullptr);
// The same rows handed to take a few thousand at a time as the file is read in pieces, each
// decoded and parsed as it comes: the reading never holds the whole file, its text or its rows.
// Read in the first import decoding in which the file is valid to its end; when one fails
// part-way, restart is called (the rows taken so far are to be dropped) and the file is read
// again in the next.
void read_import_csv_each(const QString& path, const CsvStop& stop, const std::function<void()>& restart,
                          const std::function<void(QList<ImportRow>&& rows)>& take, qsizetype* left_out = nullptr);

// Throws CsvError "<the runtime's text for error_number>: <path with native separators>".
[[noreturn]] void raise_file_error(int error_number, const QString& path);

} // namespace velqa::clipboard
