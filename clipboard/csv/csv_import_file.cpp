// Reading an import file: only a regular file is read, opened without waiting, in pieces between
// which the caller may stop it, each decoded and parsed as it comes and its rows handed on in
// batches, so that no whole copy of the file is ever held, whatever its size.
#include "clipboard/csv/csv_encoding.h"
#include "clipboard/csv/csv_file.h"
#include "platform/base/plain_files.h"
#include "ui/i18n.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace velqa::clipboard {

namespace csv_import_file {

constexpr qint64 kMegabyte = 1024 * 1024;
// The file is read this much at a time: all of it a reading holds at once, beside the rows of
// one batch and the record a piece ends in.
constexpr std::size_t kPieceBytes = 65536;

[[noreturn]] void refuse_file(const char* source, const QString& path, qint64 max_bytes)
{
    const QString message = velqa::tr(source, "ManageDialog")
                                .replace(QLatin1String("{size}"), QString::number(max_bytes / kMegabyte))
                                .replace(QLatin1String("{path}"), QDir::toNativeSeparators(path));
    throw CsvError(message.toStdString());
}

const char* const kNotARegularFile = QT_TRANSLATE_NOOP("ManageDialog", "Only a regular file can be imported: {path}");
const char* const kFileTooLarge =
    QT_TRANSLATE_NOOP("ManageDialog", "The file is larger than {size} MB, more than an import reads: {path}");

// The file's bytes handed to take piece by piece (take returning false ends the read).
void each_file_piece(const QString& path, qint64 max_bytes, const CsvStop& stop,
                     const std::function<bool(QByteArrayView piece)>& take)
{
    namespace base = platform::base;
    // The user may well pick a link to a file; the open itself follows none, so the file
    // checked is the file read.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const std::string target = QFile::encodeName(canonical.isEmpty() ? path : canonical).toStdString();
    base::FileStatus status;
    if (const base::FileError error = base::file_status(target, status))
        raise_file_error(error.number, path);
    if (status.kind != base::FileKind::missing && status.kind != base::FileKind::file)
        csv_import_file::refuse_file(csv_import_file::kNotARegularFile, path, max_bytes);
    if (status.size > std::uint64_t(max_bytes))
        csv_import_file::refuse_file(csv_import_file::kFileTooLarge, path, max_bytes);
    base::FileError error;
    base::PlainFile file = base::PlainFile::open_existing(target, error);
    if (error.number == EINVAL) // it became something else since it was looked at
        csv_import_file::refuse_file(csv_import_file::kNotARegularFile, path, max_bytes);
    if (error)
        raise_file_error(error.number, path);
    std::vector<char> piece(kPieceBytes);
    qint64 read = 0;
    for (;;) {
        throw_if_stopped(stop);
        std::size_t got = 0;
        if ((error = file.read_some(piece.data(), piece.size(), got)))
            raise_file_error(error.number, path);
        if (got == 0)
            return;
        read += qint64(got);
        if (read > max_bytes) // it grew since it was looked at
            csv_import_file::refuse_file(csv_import_file::kFileTooLarge, path, max_bytes);
        if (!take(QByteArrayView(piece.data(), qsizetype(got))))
            return;
    }
}

// Turns the file's records into rows as they come: the header passed over, rows without a group
// name or content counted as left out, the rows handed on a batch at a time.
class RowsOfRecords {
  public:
    explicit RowsOfRecords(const std::function<void(QList<ImportRow>&& rows)>& take) : take_(take) {}

    void add(QList<QStringList>&& records)
    {
        for (QStringList& record : records) {
            if (!header_passed_) {
                header_passed_ = true; // the header, whatever it holds
                continue;
            }
            const auto cell = [&record](qsizetype at) {
                return at < record.size() ? csv_unguard_cell(record[at]) : QString();
            };
            ImportRow row{cell(2).trimmed(), cell(1), cell(0).trimmed()};
            if (record.size() >= 2 && !row.group_name.isEmpty() && !row.content.isEmpty()) {
                batch_.append(std::move(row));
                continue;
            }
            // A blank line is no row at all; anything else the user wrote is a row left out.
            if (std::any_of(record.cbegin(), record.cend(),
                            [](const QString& field) { return !field.trimmed().isEmpty(); }))
                ++dropped_;
        }
        records = {};
        if (batch_.size() >= kRowBatch)
            hand_over();
    }

    void hand_over()
    {
        if (!batch_.isEmpty())
            take_(std::exchange(batch_, {}));
    }

    qsizetype dropped() const { return dropped_; }

  private:
    static constexpr qsizetype kRowBatch = 4096;
    const std::function<void(QList<ImportRow>&& rows)>& take_;
    QList<ImportRow> batch_;
    bool header_passed_ = false;
    qsizetype dropped_ = 0;
};

} // namespace csv_import_file

QByteArray read_file_bytes(const QString& path, qint64 max_bytes, const CsvStop& stop)
{
    QByteArray bytes;
    csv_import_file::each_file_piece(path, max_bytes, stop, [&bytes](QByteArrayView piece) {
        bytes.append(piece);
        return true;
    });
    return bytes;
}

void read_import_csv_each(const QString& path, const CsvStop& stop, const std::function<void()>& restart,
                          const std::function<void(QList<ImportRow>&& rows)>& take, qsizetype* left_out)
{
    const std::vector<int>& decodings = csv_import_decodings();
    for (std::size_t attempt = 0; attempt < decodings.size(); ++attempt) {
        if (attempt > 0 && restart)
            restart();
        StreamDecoder decoder(decodings[attempt]);
        CsvPieceReader reader;
        csv_import_file::RowsOfRecords rows(take);
        // A file that is no CSV in this decoding may still not be in it at all: its parse error
        // counts only once the decoding has held to the file's end.
        std::optional<CsvError> parse_error;
        QString text;
        const auto parse = [&](bool last) {
            if (parse_error)
                return;
            QList<QStringList> records;
            try {
                reader.feed(text);
                records = last ? reader.finish() : reader.take_records();
            } catch (const CsvCancelled&) {
                throw;
            } catch (const CsvError& error) {
                parse_error = error;
                return;
            }
            rows.add(std::move(records));
        };
        bool fits = true;
        csv_import_file::each_file_piece(path, std::numeric_limits<qint64>::max(), stop, [&](QByteArrayView piece) {
            fits = decoder.decode(piece, text);
            if (fits)
                parse(false);
            return fits;
        });
        if (!fits || !decoder.finish(text))
            continue;
        parse(true);
        throw_if_stopped(stop);
        if (parse_error)
            throw *parse_error;
        rows.hand_over();
        if (left_out)
            *left_out = rows.dropped();
        return;
    }
}

QList<ImportRow> read_import_csv(const QString& path, const CsvStop& stop, qsizetype* left_out)
{
    QList<ImportRow> rows;
    read_import_csv_each(
        path, stop, [&rows] { rows.clear(); }, [&rows](QList<ImportRow>&& some) { rows.append(std::move(some)); },
        left_out);
    return rows;
}

} // namespace velqa::clipboard
