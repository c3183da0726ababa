/*
 * Converts text to and from bytes by encoding name, and decodes a file that arrives in pieces. The
 * UTF-8 forms go through Qt, as does Latin-1 when decoding; a legacy name is turned into a code
 * page and handled by an ICU converter opened for that one call. Encoding substitutes where a
 * character has no mapping, while decoding stops at a bad byte and reports failure. StreamDecoder
 * keeps its state between calls instead: pieces go to decode in file order, then finish is called
 * once, and each file needs a decoder of its own.
 */
#include "clipboard/csv/csv_encoding.h"

#include <QHash>
#include <QStringDecoder>

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <memory>

namespace velqa::clipboard {

namespace {

using Converter = std::unique_ptr<UConverter, decltype(&ucnv_close)>;

// The ICU converters whose tables are those of the Windows code pages.
const char* icu_name(int code_page)
{
    switch (code_page) {
    case 932:
        return "windows-932";
    case 936:
        return "windows-936";
    case 54936:
        return "gb18030";
    case 1252:
        return "windows-1252";
    default:
        return nullptr;
    }
}

Converter open_converter(int code_page)
{
    UErrorCode status = U_ZERO_ERROR;
    const char* name = icu_name(code_page);
    Converter converter(name ? ucnv_open(name, &status) : nullptr, ucnv_close);
    if (U_FAILURE(status))
        converter.reset();
    return converter;
}

// Windows' code pages hold no character beyond the BMP, so each pair is one unknown character.
QString surrogate_pairs_as_question_marks(const QString& text)
{
    // For example, a, an emoji and b are four UTF-16 units and come out as a?b. A surrogate
    // without its partner is copied unchanged and left to the converter.
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += QLatin1Char('?');
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

QByteArray encode_with_code_page(const QString& text, int code_page)
{
    Converter converter = open_converter(code_page);
    if (!converter)
        return text.toUtf8();
    const QString source = code_page == 54936 ? text : surrogate_pairs_as_question_marks(text);
    UErrorCode status = U_ZERO_ERROR;
    // Only round-trip mappings: what the code page cannot hold becomes "?", never a look-alike.
    ucnv_setFallback(converter.get(), false);
    // ICU calls return at once when status already holds a failure, so the single check after the
    // conversion covers these two settings too.
    ucnv_setSubstChars(converter.get(), "?", 1, &status);
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &status);
    const auto* units = reinterpret_cast<const UChar*>(source.utf16());
    const auto length = static_cast<int32_t>(source.size());
    // The macro allows for ten extra characters: 5 units in a two-byte code page reserve (5 + 10)
    // * 2 = 30 bytes, cut to the written length below.
    QByteArray out(UCNV_GET_MAX_BYTES_FOR_STRING(length, ucnv_getMaxCharSize(converter.get())), Qt::Uninitialized);
    const int32_t written = ucnv_fromUChars(converter.get(), out.data(), int32_t(out.size()), units, length, &status);
    if (U_FAILURE(status))
        return text.toUtf8();
    out.truncate(written);
    return out;
}

bool decode_with_code_page(const QByteArray& bytes, int code_page, QString& text)
{
    // Handled first because the length check below would turn an empty input into a failure.
    if (bytes.isEmpty()) {
        text.clear();
        return true;
    }
    Converter converter = open_converter(code_page);
    if (!converter)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    // One byte never gives more than one UTF-16 unit, four bytes at most a pair.
    QString out(bytes.size() + 1, Qt::Uninitialized);
    const int32_t length = ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(out.data()), int32_t(out.size()),
                                         bytes.constData(), int32_t(bytes.size()), &status);
    if (U_FAILURE(status) || length < 1)
        return false;
    out.truncate(length);
    text = out;
    return true;
}

bool decode_utf8(const QByteArray& bytes, QString& text)
{
    // A byte-order mark here is a character of the text, as in any UTF-8 that is not "-sig";
    // stateless, so a sequence cut off at the end is an error too.
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    QString out = decoder.decode(bytes);
    if (decoder.hasError())
        return false;
    text = out;
    return true;
}

// The five bytes to which code page 1252 assigns no character. Testing them before the conversion
// keeps the result independent of how the converter's table treats them.
bool has_byte_undefined_in_1252(QByteArrayView bytes)
{
    // Where char is signed, 0x81 would be negative and match no case without the cast.
    for (const char byte : bytes)
        switch (static_cast<unsigned char>(byte)) {
        case 0x81:
        case 0x8D:
        case 0x8F:
        case 0x90:
        case 0x9D:
            return true;
        default:
            break;
        }
    return false;
}

} // namespace

int code_page_for_encoding(const QString& name)
{
    static const QHash<QString, int> table = {
        {QStringLiteral("shift_jis"), 932}, {QStringLiteral("cp932"), 932},     {QStringLiteral("gbk"), 936},
        {QStringLiteral("gb2312"), 936},    {QStringLiteral("gb18030"), 54936}, {QStringLiteral("cp1252"), 1252},
    };
    return table.value(name, 0);
}

// A name added here also needs a branch in decode_bytes or an entry in the table above; without
// one its decoding fails for every input.
const QStringList& csv_import_encodings()
{
    static const QStringList names = {
        QStringLiteral("utf-8-sig"), QStringLiteral("utf-8"),  QStringLiteral("shift_jis"),
        QStringLiteral("cp932"),     QStringLiteral("gbk"),    QStringLiteral("gb2312"),
        QStringLiteral("gb18030"),   QStringLiteral("cp1252"), QStringLiteral("latin-1"),
    };
    return names;
}

QByteArray encode_text(const QString& text, const QString& encoding)
{
    if (encoding == QLatin1String("utf-8-sig"))
        return QByteArray("\xEF\xBB\xBF", 3) + text.toUtf8();
    if (encoding == QLatin1String("utf-8"))
        return text.toUtf8();
    const int code_page = code_page_for_encoding(encoding);
    if (code_page == 0 || text.isEmpty())
        return text.toUtf8();
    return encode_with_code_page(text, code_page);
}

bool decode_bytes(const QByteArray& bytes, const QString& encoding, QString& text)
{
    // decode_utf8 keeps a mark as text, so it is cut off here: EF BB BF 61 gives "a", where
    // "utf-8" gives U+FEFF and "a".
    if (encoding == QLatin1String("utf-8-sig"))
        return decode_utf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes, text);
    if (encoding == QLatin1String("utf-8"))
        return decode_utf8(bytes, text);
    if (encoding == QLatin1String("latin-1")) {
        text = QString::fromLatin1(bytes);
        return true;
    }
    const int code_page = code_page_for_encoding(encoding);
    if (code_page == 0)
        return false;
    if (code_page == 1252 && has_byte_undefined_in_1252(bytes))
        return false;
    // The gb18030 attempt comes first, so four-byte sequences such as 81 30 81 30 are accepted
    // under the GBK names; 936 gets its turn only when that fails.
    if (code_page == 936)
        return decode_with_code_page(bytes, 54936, text) || decode_with_code_page(bytes, 936, text);
    return decode_with_code_page(bytes, code_page, text);
}

const std::vector<int>& csv_import_decodings()
{
    // Latin-1 accepts every byte sequence, so an entry placed after it would never be reached.
    // 1252 refuses just five byte values, so it too would shadow stricter entries placed behind
    // it.
    static const std::vector<int> decodings = {kUtf8Decoding, 932, 54936, 936, 1252, kLatin1Decoding};
    return decodings;
}

// Within StreamDecoder's methods this name hides the unique_ptr alias above. It does not close its
// pointer by itself: the destructor of StreamDecoder must.
struct StreamDecoder::Converter {
    UConverter* converter = nullptr;
};

namespace {

// Where the bytes end after the last character they hold whole: a lead byte with fewer
// continuation bytes after it than it announces starts a character cut off.
qsizetype whole_utf8_end(QByteArrayView bytes)
{
    const qsizetype size = bytes.size();
    // For 61 E3 81, the step back passes 81 and finds E3, which announces three bytes with two
    // present, so the end is 1.
    for (qsizetype back = 1; back <= 4 && back <= size; ++back) {
        const auto byte = static_cast<unsigned char>(bytes[size - back]);
        if ((byte & 0xC0) == 0x80)
            continue; // a continuation byte: its lead is further back
        // FF counts as a four-byte lead here and is held back; the decoder reports it once enough
        // bytes follow, or finish() does.
        const int length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? size - back : size;
    }
    return size;
}

} // namespace

StreamDecoder::StreamDecoder(int decoding) : decoding_(decoding)
{
    if (decoding != kUtf8Decoding && decoding != kLatin1Decoding) {
        converter_ = std::make_unique<Converter>();
        UErrorCode status = U_ZERO_ERROR;
        const char* name = icu_name(decoding);
        converter_->converter = name ? ucnv_open(name, &status) : nullptr;
        if (U_FAILURE(status) && converter_->converter) {
            ucnv_close(converter_->converter);
            converter_->converter = nullptr;
        }
        // ICU's default callback would put U+FFFD for bad bytes and report success; stopping makes
        // them an error.
        if (converter_->converter)
            ucnv_setToUCallBack(converter_->converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    }
}

StreamDecoder::~StreamDecoder()
{
    if (converter_ && converter_->converter)
        ucnv_close(converter_->converter);
}

bool StreamDecoder::decode(QByteArrayView piece, QString& out)
{
    out.clear();
    if (decoding_ == kLatin1Decoding) {
        out = QString::fromLatin1(piece);
        return true;
    }
    if (decoding_ == kUtf8Decoding) {
        QByteArray bytes = held_ + piece.toByteArray();
        held_.clear();
        // With EF in one piece and BB BF 61 in the next, the first gives no text and the second
        // gives "a". An empty first piece lands here too and leaves started_ false.
        if (!started_ && bytes.size() < 3 && QByteArrayView("\xEF\xBB\xBF").startsWith(bytes)) {
            held_ = bytes; // perhaps a byte-order mark, not yet whole
            return true;
        }
        qsizetype from = 0;
        if (!started_) {
            started_ = true;
            if (bytes.startsWith("\xEF\xBB\xBF"))
                from = 3;
        }
        // The end counts from the text after the mark: for EF BB BF 61 E3, from is 3 and end is 1,
        // so E3 is held.
        const qsizetype end = whole_utf8_end(QByteArrayView(bytes).sliced(from));
        held_ = bytes.mid(from + end);
        // A mark later in the text is a character of it, as in the whole file's decoding.
        QStringDecoder decoder(QStringConverter::Utf8,
                               QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
        out = decoder.decode(QByteArrayView(bytes).sliced(from, end));
        return !decoder.hasError();
    }
    if (!converter_ || !converter_->converter)
        return false;
    // Each character is one byte in 1252, so testing a piece alone misses nothing at the cuts.
    if (decoding_ == 1252 && has_byte_undefined_in_1252(piece))
        return false;
    started_ = started_ || !piece.isEmpty();
    // A piece gives at most one UTF-16 unit a byte, and a pair for what completes a character
    // held from the piece before.
    out.resize(piece.size() + 8);
    UChar* target = reinterpret_cast<UChar*>(out.data());
    const char* source = piece.data();
    UErrorCode status = U_ZERO_ERROR;
    // With the flush flag false, a lead byte at the end stays inside the converter: in 932, a
    // piece ending in 82 gives あ once A0 follows.
    ucnv_toUnicode(converter_->converter, &target, reinterpret_cast<UChar*>(out.data()) + out.size(), &source,
                   piece.data() + piece.size(), nullptr, false, &status);
    if (U_FAILURE(status))
        return false;
    out.truncate(target - reinterpret_cast<UChar*>(out.data()));
    return true;
}

bool StreamDecoder::finish(QString& out)
{
    out.clear();
    if (decoding_ == kLatin1Decoding)
        return true;
    if (decoding_ == kUtf8Decoding) {
        if (!started_ && !held_.isEmpty()) {
            // A file of one or two bytes that began like a mark: decoded as it stands.
            QStringDecoder decoder(QStringConverter::Utf8,
                                   QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
            out = decoder.decode(held_);
            return !decoder.hasError();
        }
        return held_.isEmpty();
    }
    if (!converter_ || !converter_->converter)
        return false;
    out.resize(16);
    UChar* target = reinterpret_cast<UChar*>(out.data());
    const char* source = nullptr;
    UErrorCode status = U_ZERO_ERROR;
    // Empty input with the flush flag set: a lead byte still inside the converter now becomes a
    // truncation error.
    ucnv_toUnicode(converter_->converter, &target, reinterpret_cast<UChar*>(out.data()) + out.size(), &source, source,
                   nullptr, true, &status);
    if (U_FAILURE(status))
        return false;
    out.truncate(target - reinterpret_cast<UChar*>(out.data()));
    return true;
}

} // namespace velqa::clipboard
