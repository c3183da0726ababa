#pragma once
// Reads the beginning of a text file for display without reading it whole: the encoding from a
// byte-order mark, else UTF-8, else a fallback; a clean cut at a byte limit; HTML files as plain
// text with their markup kept beside it. Any thread.

#include <QByteArray>
#include <QString>

#include <optional>

namespace velqa::clipboard {

struct TextFilePreview {
    QString text;
    QString html; // the text as read, for files named .html or .htm; empty otherwise
    bool truncated = false;
};

// The legacy code page of an interface language ("zh" gives "windows-936"), the fallback for
// files that are not UTF-8.
QString legacy_code_page(const QString& language_code);
// A mark's encoding (mark skipped), else UTF-8, else the fallback: a Qt encoding name or any
// converter name ICU knows.
QString decode_text(const QByteArray& bytes, const QString& fallback_encoding);
// None when the file cannot be opened or read.
std::optional<TextFilePreview> read_text_file_preview(const QString& path, const QString& fallback_encoding,
                                                      qint64 limit);

} // namespace velqa::clipboard
