#pragma once
// The encodings of the clipboard CSV files: the names a file may be written in, the Windows code
// pages behind the legacy names, the ordered list in which an import file's encoding is guessed,
// and strict conversion both ways (ICU converters for the code pages). Pure functions, any
// thread; the two tables are built once.

#include <QByteArray>
#include <QString>
#include <QStringList>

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

} // namespace velqa::clipboard
