// Reading an import file: only a regular file within the import's size is read, opened without
// waiting, in chunks between which the caller may stop it; then decoded, parsed and cut into rows.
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

namespace velqa::clipboard {

namespace csv_import_file {

constexpr qint64 kMegabyte = 1024 * 1024;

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

} // namespace csv_import_file

QByteArray read_file_bytes(const QString& path, qint64 max_bytes, const CsvStop& stop)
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
    QByteArray bytes;
    char chunk[65536];
    for (;;) {
        throw_if_stopped(stop);
        std::size_t got = 0;
        if ((error = file.read_some(chunk, sizeof chunk, got)))
            raise_file_error(error.number, path);
        if (got == 0)
            return bytes;
        if (bytes.size() + qint64(got) > max_bytes) // it grew since it was looked at
            csv_import_file::refuse_file(csv_import_file::kFileTooLarge, path, max_bytes);
        bytes.append(chunk, qsizetype(got));
    }
}

QList<ImportRow> read_import_csv(const QString& path, const CsvStop& stop, qsizetype* left_out)
{
    // Each form of the file goes as soon as the next is made: the bytes once decoded, the records
    // a few thousand at a time as they become rows. A file of a million rows would otherwise hold
    // its bytes, its text, its records and its rows at once.
    QString text;
    {
        const QByteArray bytes = read_file_bytes(path, kCsvImportByteLimit, stop);
        for (const QString& encoding : csv_import_encodings()) {
            throw_if_stopped(stop);
            if (decode_bytes(bytes, encoding, text))
                break;
        }
    }
    QList<ImportRow> rows;
    qsizetype dropped = 0;
    bool header_passed = false;
    csv_parse_each(text, stop, [&](QList<QStringList>&& records) {
        for (QStringList& record : records) {
            if (!header_passed) {
                header_passed = true; // the header, whatever it holds
                continue;
            }
            const auto cell = [&record](qsizetype at) {
                return at < record.size() ? csv_unguard_cell(record[at]) : QString();
            };
            ImportRow row{cell(2).trimmed(), cell(1), cell(0).trimmed()};
            if (record.size() >= 2 && !row.group_name.isEmpty() && !row.content.isEmpty()) {
                rows.append(std::move(row));
                continue;
            }
            // A blank line is no row at all; anything else the user wrote is a row left out.
            if (std::any_of(record.cbegin(), record.cend(),
                            [](const QString& field) { return !field.trimmed().isEmpty(); }))
                ++dropped;
        }
        records = {};
    });
    text = QString();
    throw_if_stopped(stop);
    if (left_out)
        *left_out = dropped;
    return rows;
}

} // namespace velqa::clipboard
