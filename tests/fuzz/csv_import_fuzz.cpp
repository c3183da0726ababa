// The clipboard CSV import on any bytes: decoded with the first import encoding that fits,
// parsed, written again with every cell guarded and parsed once more. Unguarded, the second
// parse gives exactly the records of the first: the backup's round trip loses nothing. Read as
// the import reads a file, in pieces (of a size the input picks), the bytes give the same text
// and the same records, or the same failure.
#include "clipboard/csv/csv_encoding.h"
#include "clipboard/csv/csv_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace velqa::clipboard;

namespace {

// The text of the first decoding that holds to the end, the bytes fed piece bytes at a time.
QString decoded_in_pieces(const QByteArray& bytes, qsizetype piece)
{
    for (const int decoding : csv_import_decodings()) {
        StreamDecoder decoder(decoding);
        QString text;
        QString part;
        bool fits = true;
        for (qsizetype at = 0; fits && at < bytes.size(); at += piece) {
            fits = decoder.decode(bytes.mid(at, piece), part);
            text += part;
        }
        if (fits && decoder.finish(part))
            return text + part;
    }
    std::abort(); // latin-1 holds any bytes
}

// The records of the text fed piece units at a time; error set on a failure.
QList<QStringList> parsed_in_pieces(const QString& text, qsizetype piece, std::string& error)
{
    QList<QStringList> records;
    try {
        CsvPieceReader reader;
        for (qsizetype at = 0; at < text.size(); at += piece) {
            reader.feed(QStringView(text).mid(at, piece));
            records.append(reader.take_records());
        }
        records.append(reader.finish());
    } catch (const CsvError& failure) {
        error = failure.what();
    }
    return records;
}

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
    const qsizetype piece = 1 + (size > 0 ? data[0] % 13 : 0);
    if (decoded_in_pieces(bytes, piece) != text)
        std::abort();
    std::string piece_error;
    const QList<QStringList> piece_records = parsed_in_pieces(text, piece, piece_error);
    QList<QStringList> records;
    try {
        records = csv_parse(text);
    } catch (const CsvError& failure) {
        if (piece_error != failure.what())
            std::abort();
        return 0;
    }
    if (!piece_error.empty() || piece_records != records)
        std::abort();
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
