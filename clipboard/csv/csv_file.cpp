#include "clipboard/csv/csv_file.h"

#include "clipboard/csv/csv_encoding.h"

#include <QDir>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <utility>

namespace velqa::clipboard {

namespace {

// The error number to report when the failing call left none.
constexpr int kInputOutputError = 5;
// Lines parsed between two questions to the caller: a fraction of a second at most.
constexpr qsizetype kLinesPerStopCheck = 4096;

int current_error_or_io()
{
    return errno != 0 ? errno : kInputOutputError;
}

bool needs_quotes(const QString& field)
{
    for (const QChar c : field)
        if (c == QLatin1Char('"') || c == QLatin1Char(',') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            return true;
    return false;
}

bool starts_formula(QStringView cell)
{
    qsizetype at = 0;
    while (at < cell.size() && cell[at] == QLatin1Char('\''))
        ++at;
    if (at == cell.size())
        return false;
    const QChar c = cell[at];
    return c == QLatin1Char('=') || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('@') ||
           c == QLatin1Char('\t') || c == QLatin1Char('\r');
}

} // namespace

// Named, not anonymous: the piece reader of the header holds one.
namespace csv_reading {

// The reader's states, named as the dialect's table names them.
enum class State {
    start_of_record,
    start_of_field,
    in_field,
    in_quoted_field,
    quote_in_quoted_field,
    after_line_break
};

class CsvReader {
  public:
    void feed_line(QStringView line)
    {
        feed_chars(line);
        end_of_line();
    }

    // Text cut anywhere: a line ends after each line feed, as feed_line ends it, and a line the
    // text leaves open goes on with the next text.
    void feed_text(QStringView text)
    {
        while (!text.isEmpty()) {
            const qsizetype line_feed = text.indexOf(QLatin1Char('\n'));
            const qsizetype end = line_feed < 0 ? text.size() : line_feed + 1;
            feed_chars(text.first(end));
            line_open_ = line_feed < 0;
            if (line_feed >= 0)
                end_of_line();
            text = text.sliced(end);
        }
    }

    // The end of a text fed by feed_text: its last line ends as feed_line would end it.
    QList<QStringList> finish_text()
    {
        if (line_open_) {
            line_open_ = false;
            end_of_line();
        }
        return finish();
    }

    // The records completed so far, handed over; a record still open stays.
    QList<QStringList> take_records() { return std::exchange(records_, {}); }

    QList<QStringList> finish()
    {
        if (!field_.isEmpty() || state_ == State::in_quoted_field) {
            save_field();
            end_record();
        }
        return std::move(records_);
    }

  private:
    void feed_chars(QStringView line)
    {
        const qsizetype size = line.size();
        qsizetype i = 0;
        while (i < size) {
            // Inside a field, a run of characters that change nothing is added in one piece.
            const qsizetype end = ordinary_run_end(line, i);
            if (end > i) {
                add(line.mid(i, end - i));
                i = end;
                continue;
            }
            feed(line[i]);
            ++i;
        }
    }

    static bool is_line_break(QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); }

    // Where the run of characters from i that the state adds one by one, unchanged, ends.
    qsizetype ordinary_run_end(QStringView line, qsizetype i) const
    {
        qsizetype end = i;
        if (state_ == State::in_field) {
            while (end < line.size() && line[end] != QLatin1Char(',') && !is_line_break(line[end]))
                ++end;
        } else if (state_ == State::in_quoted_field) {
            while (end < line.size() && line[end] != QLatin1Char('"'))
                ++end;
        }
        return end;
    }

    // Fails as adding the characters one by one would: once the field holds the limit.
    void add(QStringView text)
    {
        if (field_.size() + text.size() > kCsvFieldLimit)
            throw CsvError(QStringLiteral("field larger than field limit (%1)").arg(kCsvFieldLimit).toStdString());
        field_.append(text);
    }

    void add(QChar c) { add(QStringView(&c, 1)); }

    void save_field()
    {
        record_.append(std::move(field_));
        field_ = QString();
    }

    void end_record()
    {
        records_.append(std::move(record_));
        record_ = QStringList();
    }

    void start_field(QChar c)
    {
        if (is_line_break(c)) {
            save_field();
            state_ = State::after_line_break;
        } else if (c == QLatin1Char('"')) {
            state_ = State::in_quoted_field;
        } else if (c == QLatin1Char(',')) {
            save_field();
        } else {
            add(c);
            state_ = State::in_field;
        }
    }

    void feed(QChar c)
    {
        switch (state_) {
        case State::start_of_record:
            if (is_line_break(c)) {
                state_ = State::after_line_break;
                return;
            }
            state_ = State::start_of_field;
            start_field(c);
            return;
        case State::start_of_field:
            start_field(c);
            return;
        case State::in_field:
            if (is_line_break(c)) {
                save_field();
                state_ = State::after_line_break;
            } else if (c == QLatin1Char(',')) {
                save_field();
                state_ = State::start_of_field;
            } else {
                add(c);
            }
            return;
        case State::in_quoted_field:
            if (c == QLatin1Char('"'))
                state_ = State::quote_in_quoted_field;
            else
                add(c);
            return;
        case State::quote_in_quoted_field:
            if (c == QLatin1Char('"')) {
                add(c);
                state_ = State::in_quoted_field;
            } else if (c == QLatin1Char(',')) {
                save_field();
                state_ = State::start_of_field;
            } else if (is_line_break(c)) {
                save_field();
                state_ = State::after_line_break;
            } else {
                add(c);
                state_ = State::in_field;
            }
            return;
        case State::after_line_break:
            if (!is_line_break(c))
                throw CsvError("new-line character seen in unquoted field");
            return;
        }
    }

    void end_of_line()
    {
        switch (state_) {
        case State::start_of_field:
        case State::in_field:
        case State::quote_in_quoted_field:
            save_field();
            end_record();
            state_ = State::start_of_record;
            return;
        case State::start_of_record:
            end_record();
            return;
        case State::after_line_break:
            state_ = State::start_of_record;
            end_record();
            return;
        case State::in_quoted_field:
            // The field goes on with the next line; the line feed that ended this one is in it.
            return;
        }
    }

    State state_ = State::start_of_record;
    bool line_open_ = false;
    QString field_;
    QStringList record_;
    QList<QStringList> records_;
};

} // namespace csv_reading

using csv_reading::CsvReader;

QString csv_format_row(const QStringList& fields)
{
    QStringList written;
    written.reserve(fields.size());
    for (const QString& field : fields) {
        QString copy = field;
        copy.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        written << (needs_quotes(field) ? QLatin1Char('"') + copy + QLatin1Char('"') : copy);
    }
    return written.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}

void csv_parse_each(const QString& text, const CsvStop& stop,
                    const std::function<void(QList<QStringList>&& records)>& take)
{
    CsvReader reader;
    qsizetype start = 0;
    for (qsizetype line = 1; start < text.size(); ++line) {
        if (line % kLinesPerStopCheck == 0) {
            throw_if_stopped(stop);
            take(reader.take_records());
        }
        const qsizetype line_feed = text.indexOf(QLatin1Char('\n'), start);
        const qsizetype end = line_feed < 0 ? text.size() : line_feed + 1;
        reader.feed_line(QStringView(text).mid(start, end - start));
        start = end;
    }
    take(reader.finish());
}

struct CsvPieceReader::Reader {
    csv_reading::CsvReader reader;
};

CsvPieceReader::CsvPieceReader() : reader_(std::make_unique<Reader>()) {}

CsvPieceReader::~CsvPieceReader() = default;

void CsvPieceReader::feed(QStringView text)
{
    reader_->reader.feed_text(text);
}

QList<QStringList> CsvPieceReader::take_records()
{
    return reader_->reader.take_records();
}

QList<QStringList> CsvPieceReader::finish()
{
    return reader_->reader.finish_text();
}

QList<QStringList> csv_parse(const QString& text, const CsvStop& stop)
{
    QList<QStringList> records;
    csv_parse_each(text, stop, [&records](QList<QStringList>&& some) { records.append(std::move(some)); });
    return records;
}

void raise_file_error(int error_number, const QString& path)
{
    std::string message = std::strerror(error_number);
    if (message.size() > 255)
        message.resize(255);
    throw CsvError(message + ": " + QDir::toNativeSeparators(path).toStdString());
}

void throw_if_stopped(const CsvStop& stop)
{
    if (stop && stop())
        throw CsvCancelled();
}

QString csv_guard_cell(const QString& cell)
{
    return starts_formula(cell) ? QLatin1Char('\'') + cell : cell;
}

QString csv_unguard_cell(const QString& cell)
{
    // Only a guarded cell begins with an apostrophe before a formula character.
    if (cell.startsWith(QLatin1Char('\'')) && starts_formula(cell))
        return cell.mid(1);
    return cell;
}

struct CsvFileWriter::File {
    explicit File(const QString& path) : save(path) {}
    QSaveFile save;
};

namespace {

// Encoded and written once this much text has gathered.
constexpr qsizetype kWriteTextUnits = qsizetype(1) << 19;

} // namespace

CsvFileWriter::CsvFileWriter(const QString& path, const QStringList& header, const QString& encoding)
    : file_(std::make_unique<File>(path)), path_(path), encoding_(encoding)
{
    // Written beside the target and moved over it only when complete, so the user's earlier
    // export survives a full disk, a lost folder or a cancel.
    errno = 0;
    if (!file_->save.open(QIODevice::WriteOnly))
        raise_file_error(current_error_or_io(), path_);
    text_ = csv_format_row(header);
}

CsvFileWriter::~CsvFileWriter()
{
    if (file_->save.isOpen())
        file_->save.cancelWriting();
}

void CsvFileWriter::write_row(const QStringList& row)
{
    QStringList cells;
    cells.reserve(row.size());
    for (const QString& cell : row)
        cells.append(csv_guard_cell(cell));
    text_ += csv_format_row(cells);
    if (text_.size() >= kWriteTextUnits)
        flush();
}

void CsvFileWriter::flush()
{
    // Each piece holds whole rows, and every encoding here encodes a row alone as it would in
    // the whole text; the byte-order mark goes only before the first.
    const QString encoding = !first_ && encoding_ == QLatin1String("utf-8-sig") ? QStringLiteral("utf-8") : encoding_;
    const QByteArray bytes = encode_text(text_, encoding);
    first_ = false;
    text_.clear();
    errno = 0;
    if (file_->save.write(bytes) != bytes.size()) {
        const int error = current_error_or_io();
        file_->save.cancelWriting();
        raise_file_error(error, path_);
    }
}

void CsvFileWriter::commit()
{
    flush();
    errno = 0;
    if (!file_->save.commit())
        raise_file_error(current_error_or_io(), path_);
}

void write_csv_file(const QString& path, const QStringList& header, const QList<QStringList>& rows,
                    const QString& encoding)
{
    CsvFileWriter writer(path, header, encoding);
    for (const QStringList& row : rows)
        writer.write_row(row);
    writer.commit();
}

} // namespace velqa::clipboard
