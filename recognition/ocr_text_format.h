#pragma once
// The text a reader gets from recognised rows: the rows kept as lines, joined into one line, or
// joined into paragraphs found from the rows' geometry; optionally without the spaces next to
// CJK characters; with punctuation kept, made half-width, or made full-width beside CJK text.
// Every UTF-16 unit of the result keeps the source of the recognised character it came from,
// (-1, -1) for what the joining inserted. Pure functions: any thread.

#include "ocr/ocr_result.h"

#include <QHash>
#include <QList>
#include <QString>

#include <vector>

namespace velqa {

struct FormattedOcrText {
    QString text;
    QList<OcrCharSource> sources; // one per UTF-16 unit of text
};

// Layout modes "auto" (also any unknown value), "single_line", "multiline"; punctuation modes
// "keep" (also any unknown value), "halfwidth", "fullwidth".
FormattedOcrText format_ocr_text(const QList<OcrTextLine>& lines, const QString& layout_mode, bool remove_spaces,
                                 const QString& punctuation_mode);
QString format_ocr_plain_text(const QList<OcrTextLine>& lines, const QString& layout_mode, bool remove_spaces,
                              const QString& punctuation_mode);

// Code points with one source each.
struct TextRun {
    std::vector<char32_t> chars;
    std::vector<OcrCharSource> sources;
};

bool is_cjk_char(char32_t c);
bool is_letter_char(char32_t c);
bool is_space_char(char32_t c);
bool is_sentence_end(char32_t c);

TextRun text_run_from_line(const OcrTextLine& line);
TextRun join_ocr_lines(const QList<OcrTextLine>& lines, const QString& layout_mode);
// a then b: a hyphen that breaks a word is dropped; a space goes between two non-CJK ends.
TextRun join_text_runs(TextRun a, const TextRun& b);
TextRun remove_cjk_adjacent_spaces(const TextRun& run);
TextRun normalize_punctuation(const TextRun& run, const QString& mode);
const QHash<char32_t, char32_t>& halfwidth_punctuation_table();
const QHash<char32_t, char32_t>& fullwidth_punctuation_table();

} // namespace velqa
