#pragma once
// The encodings of the clipboard CSV files: the names a file may be written in, the Windows code
// pages behind the legacy names, the ordered list in which an import file's encoding is guessed,
// and strict conversion both ways (ICU converters for the code pages). Pure functions, any
// thread; the two tables are built once.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace velqa::clipboard {

// "shift_jis"/"cp932" 932, "gbk"/"gb2312" 936, "gb18030" 54936, "cp1252" 1252; any other name
// (also another letter case) 0.
int code_page_for_encoding(const QString& name);

// "utf-8-sig", "utf-8", "shift_jis", "cp932", "gbk", "gb2312", "gb18030", "cp1252", "latin-1".
const QStringList& csv_import_encodings();

// "utf-8-sig" puts EF BB BF before the UTF-8 form; a code page writes "?" for what it cannot
// hold (a surrogate pair counts as one character), gb18030 holds everything; a name without
// code page, and the empty text, give plain UTF-8.
QByteArray encode_text(const QString& text, const QString& encoding);

// True, with text set, when the bytes are valid in the encoding: nothing is replaced. "latin-1"
// never fails; a name without code page always does.
bool decode_bytes(const QByteArray& bytes, const QString& encoding, QString& text);

// The decodings an import file is tried in, in order, each once: every name of
// csv_import_encodings decodes as one of them ("utf-8" gives what "utf-8-sig" gives but for a
// leading mark, which is never valid where the other is not; "shift_jis" and "cp932" are one code
// page; "gbk", "gb2312" and "gb18030" try 54936, then 936). Values: kUtf8Decoding, kLatin1Decoding
// or a code page.
inline constexpr int kUtf8Decoding = 65001;
inline constexpr int kLatin1Decoding = 28591;
const std::vector<int>& csv_import_decodings();

// One decoding of a file fed piece by piece, cut anywhere: the text is what decode_bytes gives
// for the whole file, and it fails where decode_bytes would. A leading byte-order mark is
// dropped in UTF-8.
class StreamDecoder {
  public:
    explicit StreamDecoder(int decoding);
    ~StreamDecoder();
    StreamDecoder(const StreamDecoder&) = delete;
    StreamDecoder& operator=(const StreamDecoder&) = delete;

    // The piece's text in out (what it completes of a character cut before it included, a
    // character it cuts left for the next); false when a byte does not fit.
    bool decode(QByteArrayView piece, QString& out);
    // The end of the file: the text still held in out; false when the file ends inside a character.
    bool finish(QString& out);

  private:
    struct Converter;
    int decoding_;
    QByteArray held_; // UTF-8: the bytes of a character cut at the end of a piece
    bool started_ = false;
    std::unique_ptr<Converter> converter_;
};

} // namespace velqa::clipboard
