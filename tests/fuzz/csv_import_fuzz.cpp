// The clipboard CSV import on any bytes: decoded with the first import encoding that fits,
// parsed, written again with every cell guarded and parsed once more. Unguarded, the second
// parse gives exactly the records of the first: the backup's round trip loses nothing.
#include "clipboard/csv/csv_encoding.h"
#include "clipboard/csv/csv_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace velqa::clipboard;

namespace {

// An empty line is no record in this dialect, so a record of one empty field has no form.
bool writable(const QStringList& record)
{
    return !(record.size() == 1 && record.front().isEmpty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString text;
    bool decoded = false;
    for (const QString& encoding : csv_import_encodings())
        if ((decoded = decode_bytes(bytes, encoding, text)))
            break;
    if (!decoded)
        return 0;
    QList<QStringList> records;
    try {
        records = csv_parse(text);
    } catch (const CsvError&) {
        return 0;
    }
    QString written;
    QList<QStringList> kept;
    for (const QStringList& record : records) {
        if (!writable(record))
            continue;
        QStringList guarded;
        for (const QString& cell : record)
            guarded.append(csv_guard_cell(cell));
        written += csv_format_row(guarded);
        kept.append(record);
    }
    QString reread;
    if (!decode_bytes(encode_text(written, QStringLiteral("utf-8")), QStringLiteral("utf-8"), reread) ||
        reread != written)
        std::abort();
    const QList<QStringList> again = csv_parse(reread);
    if (again.size() != kept.size())
        std::abort();
    for (qsizetype at = 0; at < again.size(); ++at) {
        QStringList unguarded;
        for (const QString& cell : again[at])
            unguarded.append(csv_unguard_cell(cell));
        if (unguarded != kept[at])
            std::abort();
    }
    return 0;
}
