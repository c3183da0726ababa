/*
 * Turns the first bytes of a file into text in three steps: cut at the limit, decode, and convert
 * HTML to plain text. The cut and the decoding depend on each other, because decode_text() takes
 * bytes for UTF-8 only if not one of them is malformed. A character split by the limit must
 * therefore go before decoding, or a whole UTF-8 file would be read in the fallback encoding.
 */
#include "clipboard/text_file_preview.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTextDocument>

#include <unicode/ucnv.h>

#include <memory>
#include <utility>

namespace velqa::clipboard {

namespace {

struct Mark {
    // Built with an explicit length, since the UTF-32 marks contain zero bytes that would end a C
    // string.
    QByteArray bytes;
    QStringConverter::Encoding encoding;
};

// UTF-32 LE before UTF-16 LE: its mark begins with the same two bytes.
const Mark kMarks[] = {
    {QByteArray("\xEF\xBB\xBF", 3), QStringConverter::Utf8},
    {QByteArray("\xFF\xFE\x00\x00", 4), QStringConverter::Utf32LE},
    {QByteArray("\x00\x00\xFE\xFF", 4), QStringConverter::Utf32BE},
    {QByteArray("\xFF\xFE", 2), QStringConverter::Utf16LE},
    {QByteArray("\xFE\xFF", 2), QStringConverter::Utf16BE},
};

const Mark* find_mark(const QByteArray& bytes)
{
    // The first match wins, which is why the order of the table matters.
    for (const Mark& mark : kMarks)
        if (bytes.startsWith(mark.bytes))
            return &mark;
    return nullptr;
}

QString decode_with_icu(const QByteArray& bytes, const QByteArray& name)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, decltype(&ucnv_close)> converter(ucnv_open(name.constData(), &status), ucnv_close);
    // An unknown converter name, like a failed conversion below, gives Latin-1, which maps every
    // byte to a character, so the caller still gets text.
    if (U_FAILURE(status) || !converter)
        return QString::fromLatin1(bytes);
    // A legacy byte gives at most one UTF-16 unit; one more for the terminator.
    QString out(bytes.size() + 1, Qt::Uninitialized);
    status = U_ZERO_ERROR;
    const int32_t length = ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(out.data()), int32_t(out.size()),
                                         bytes.constData(), int32_t(bytes.size()), &status);
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING)
        return QString::fromLatin1(bytes);
    // Cuts off the unused room: three bytes holding one double-byte character and one ASCII letter
    // get a buffer of 4 units, of which 2 remain.
    out.truncate(length);
    return out;
}

QString decode_fallback(const QByteArray& bytes, const QString& encoding)
{
    // Qt knows the Unicode encodings and Latin-1 by name; code pages such as windows-936 go on to
    // ICU.
    if (const auto qt = QStringConverter::encodingForName(encoding.toLatin1().constData())) {
        QStringDecoder decoder(*qt);
        return decoder.decode(bytes);
    }
    return decode_with_icu(bytes, encoding.toLatin1());
}

// Drops a UTF-8 sequence that the cut at the end broke off.
void drop_broken_utf8_tail(QByteArray& bytes)
{
    const qsizetype size = bytes.size();
    // Steps back over continuation bytes to the last lead byte. For a tail E4 BD the lead E4
    // announces 3 bytes but only 2 are left, so both go; E4 BD A0 is complete and stays.
    for (qsizetype i = size - 1; i >= 0 && i >= size - 4; --i) {
        const auto byte = static_cast<unsigned char>(bytes.at(i));
        if ((byte & 0xC0) == 0x80)
            continue;
        const qsizetype length = byte < 0xC0 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        if (length > size - i)
            bytes.truncate(i);
        return;
    }
}

} // namespace

QString legacy_code_page(const QString& language_code)
{
    static const std::pair<const char*, const char*> pages[] = {
        {"zh", "windows-936"},
        {"zh_TW", "windows-950"},
        {"ja", "windows-932"},
        {"ko", "windows-949"},
    };
    // Codes are compared whole, so zh_TW never matches the zh entry; a code not listed, such as
    // en, gets the Western page.
    for (const auto& [code, page] : pages)
        if (language_code == QLatin1String(code))
            return QString::fromLatin1(page);
    return QStringLiteral("windows-1252");
}

QString decode_text(const QByteArray& bytes, const QString& fallback_encoding)
{
    if (const Mark* mark = find_mark(bytes)) {
        QStringDecoder decoder(mark->encoding, QStringConverter::Flag::Stateless);
        return decoder.decode(bytes.mid(mark->bytes.size()));
    }
    // Stateless makes an incomplete sequence at the end an error instead of keeping it for a next
    // call.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return decode_fallback(bytes, fallback_encoding);
}

std::optional<TextFilePreview> read_text_file_preview(const QString& path, const QString& fallback_encoding,
                                                      qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // One byte more than the limit shows whether the file goes on; a file of exactly limit bytes
    // is not truncated.
    QByteArray bytes = file.read(limit + 1);
    // An empty file is no failure and gives an empty preview.
    if (bytes.isEmpty() && file.error() != QFileDevice::NoError)
        return std::nullopt;
    TextFilePreview preview;
    if (bytes.size() > limit) {
        preview.truncated = true;
        bytes.truncate(limit);
        // Text marked as UTF-16 or UTF-32 is not trimmed here; a unit split by the cut decodes to
        // a replacement character, which is chopped below.
        const Mark* mark = find_mark(bytes);
        if (!mark || mark->encoding == QStringConverter::Utf8)
            drop_broken_utf8_tail(bytes);
    }
    preview.text = decode_text(bytes, fallback_encoding);
    if (preview.truncated) {
        while (preview.text.endsWith(QChar::ReplacementCharacter))
            preview.text.chop(1);
    }
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm")) {
        // The markup is saved first because text is then overwritten with the plain version.
        preview.html = preview.text;
        QTextDocument document;
        document.setHtml(preview.html);
        preview.text = document.toPlainText();
    }
    return preview;
}

} // namespace velqa::clipboard
