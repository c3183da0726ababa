/*
 * Recognised rows become runs of code points, which are joined by the layout mode, stripped of
 * spaces beside CJK characters when asked, passed through a punctuation table and at last written
 * as UTF-16. A run holds code points and their sources in two parallel arrays, so a step that adds
 * or drops a character does so in both. Spaces go before punctuation is mapped because full-width
 * marks count as CJK: in U+FF0C, space, 'a' the space is dropped, while a comma already made
 * half-width would keep it.
 */
#include "recognition/ocr_text_format.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <optional>

namespace velqa {

namespace {

constexpr OcrCharSource kInserted{-1, -1};

void append(TextRun& run, char32_t c, OcrCharSource source)
{
    run.chars.push_back(c);
    run.sources.push_back(source);
}

void append_run(TextRun& run, const TextRun& more)
{
    run.chars.insert(run.chars.end(), more.chars.begin(), more.chars.end());
    run.sources.insert(run.sources.end(), more.sources.begin(), more.sources.end());
}

// A surrogate pair becomes one entry, so D83D DE00 gives the single code point 1F600; a surrogate
// without its partner is passed on as its own value.
std::vector<char32_t> to_code_points(const QString& text)
{
    std::vector<char32_t> out;
    out.reserve(std::size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out.push_back(QChar::surrogateToUcs4(c, text.at(i + 1)));
            ++i;
        } else {
            out.push_back(c.unicode());
        }
    }
    return out;
}

// Takes the upper middle for an even count: heights 10 and 20 give 20. The list must not be empty,
// which join_ocr_lines ensures by returning early. A median of 0 becomes 1, so the thresholds
// built from it do not shrink to nothing.
double median_height(const QList<OcrTextLine>& lines)
{
    std::vector<double> heights;
    heights.reserve(std::size_t(lines.size()));
    for (const OcrTextLine& line : lines)
        heights.push_back(line.bottom - line.top);
    std::sort(heights.begin(), heights.end());
    const double median = heights[heights.size() / 2];
    return median == 0 ? 1 : median;
}

// Between the lines of a paragraph stands their usual gap; between paragraphs a blank line makes
// it about a line height wider. A gap this share of the median height above the usual one parts
// two paragraphs.
constexpr double PARAGRAPH_GAP_HEIGHTS = 0.5;
// The gaps that measure the usual one: the next line below the previous, not far below.
constexpr double MAX_MEASURED_GAP_HEIGHTS = 3.0;
// The usual gap is the narrowest of the gaps this many lines before and after: a table's rows
// set wide apart keep their own gaps, which part no paragraphs.
constexpr qsizetype GAP_NEIGHBOURS = 3;

// The gap before each line (none for the first, none where the line does not stand a little below
// the one before it, as the next column's first line goes back up, and none beside a line without
// a height to measure it by).
class LineGaps {
  public:
    LineGaps(const QList<OcrTextLine>& lines, double median) : median_(median), gaps_(std::size_t(lines.size()))
    {
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const double gap = lines[i].top - lines[i - 1].bottom;
            const bool measurable = lines[i].bottom > lines[i].top && lines[i - 1].bottom > lines[i - 1].top;
            // With a median of 20, a line whose top is 100 after one from 70 to 90 has gap 10: its
            // top is past 70 + 10 and the gap is within 60, so it is kept. Rows that overlap
            // slightly store a negative gap.
            if (measurable && lines[i].top > lines[i - 1].top + median / 2 && gap <= MAX_MEASURED_GAP_HEIGHTS * median)
                gaps_[std::size_t(i)] = gap;
        }
    }

    // Whether a blank line stands before line i: its gap is clearly wider than its neighbours'.
    bool blank_line_before(qsizetype i) const
    {
        const auto& gap = gaps_[std::size_t(i)];
        if (!gap)
            return false;
        // Line i's own gap is left out, so without a measurable neighbour there is no usual gap
        // and no blank line. With a median of 20 and gaps 5, 5, 18, 5, the third stands out
        // because 18 exceeds 5 + 10.
        std::optional<double> usual;
        const qsizetype first = std::max<qsizetype>(1, i - GAP_NEIGHBOURS);
        const qsizetype last = std::min<qsizetype>(qsizetype(gaps_.size()) - 1, i + GAP_NEIGHBOURS);
        for (qsizetype j = first; j <= last; ++j)
            if (const auto& other = gaps_[std::size_t(j)]; j != i && other)
                usual = usual ? std::min(*usual, *other) : *other;
        // An overlap counts as a gap of 0 here, so negative neighbours do not lower the bar below
        // half a median height.
        return usual && *gap > std::max(*usual, 0.0) + PARAGRAPH_GAP_HEIGHTS * median_;
    }

  private:
    double median_;
    std::vector<std::optional<double>> gaps_;
};

// Whether line continues the paragraph of previous, the line before it in the input.
bool continues_paragraph(const OcrTextLine& previous, const OcrTextLine& line, double median, double leftmost,
                         double rightmost)
{
    if (previous.preformatted || line.preformatted || previous.cells || line.cells)
        return false;
    // A line that stops short of the right edge ends its paragraph: with a rightmost edge of 600
    // and a median of 20 it must reach at least 590.
    if (rightmost - median / 2 > previous.right)
        return false;
    if (line.left > leftmost + median / 2)
        return false;
    if (line.top - previous.bottom > 1.2 * median)
        return false;
    // The empty test must come first, since back() needs at least one code point.
    return !previous.text.isEmpty() && !is_sentence_end(to_code_points(previous.text).back());
}

TextRun join_paragraphs(const QList<OcrTextLine>& lines)
{
    const double median = median_height(lines);
    double leftmost = lines.front().left;
    double rightmost = lines.front().right;
    for (const OcrTextLine& line : lines) {
        leftmost = std::min(leftmost, line.left);
        rightmost = std::max(rightmost, line.right);
    }
    const LineGaps gaps(lines, median);
    TextRun run = text_run_from_line(lines.front());
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // A blank line is looked for first, because a gap that stands out from its neighbours may
        // still be small enough for continues_paragraph to accept.
        if (gaps.blank_line_before(i)) {
            append(run, U'\n', kInserted);
            append(run, U'\n', kInserted);
            append_run(run, text_run_from_line(lines[i]));
        } else if (continues_paragraph(lines[i - 1], lines[i], median, leftmost, rightmost)) {
            run = join_text_runs(std::move(run), text_run_from_line(lines[i]));
        } else {
            append(run, U'\n', kInserted);
            append_run(run, text_run_from_line(lines[i]));
        }
    }
    return run;
}

// Every line on its own, with a blank line where the page parts its paragraphs.
TextRun join_lines_kept(const QList<OcrTextLine>& lines)
{
    const LineGaps gaps(lines, median_height(lines));
    TextRun run = text_run_from_line(lines.front());
    for (qsizetype i = 1; i < lines.size(); ++i) {
        append(run, U'\n', kInserted);
        if (gaps.blank_line_before(i))
            append(run, U'\n', kInserted);
        append_run(run, text_run_from_line(lines[i]));
    }
    return run;
}

} // namespace

// CJK punctuation, the ideographic space U+3000 and full-width forms count as well as ideographs,
// kana and Hangul, so a space beside U+3002 is dropped. Curly quotes such as U+201C do not count.
bool is_cjk_char(char32_t c)
{
    return (c >= 0x3000 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

bool is_letter_char(char32_t c)
{
    if (c <= 0x7F)
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
        return true;
    default:
        return false;
    }
}

// Line feed and carriage return are not in the set, so the breaks put in between rows survive
// remove_cjk_adjacent_spaces.
bool is_space_char(char32_t c)
{
    switch (c) {
    case 0x09:
    case 0x0B:
    case 0x0C:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
        return true;
    default:
        return (c >= 0x1C && c <= 0x1F) || (c >= 0x2000 && c <= 0x200A);
    }
}

bool is_sentence_end(char32_t c)
{
    static constexpr std::array<char32_t, 10> marks = {0x3002, 0xFF0E, U'.',   0xFF01, U'!',
                                                       0xFF1F, U'?',   0xFF1B, U';',   0x2026};
    return std::find(marks.begin(), marks.end(), c) != marks.end();
}

const QHash<char32_t, char32_t>& halfwidth_punctuation_table()
{
    // Some marks share a target, as U+FF0C and U+3001 both give a comma, so the mapping cannot be
    // undone. Each mark maps to one code point, which lets the sources stay as they are.
    static const QHash<char32_t, char32_t> table = {
        {0xFF0C, U','}, {0x3002, U'.'}, {0xFF01, U'!'}, {0xFF1F, U'?'},  {0xFF1B, U';'},  {0xFF1A, U':'},
        {0x3001, U','}, {0xFF08, U'('}, {0xFF09, U')'}, {0x3010, U'['},  {0x3011, U']'},  {0x300A, U'<'},
        {0x300B, U'>'}, {0x201C, U'"'}, {0x201D, U'"'}, {0x2018, U'\''}, {0x2019, U'\''}, {0x3000, U' '},
    };
    return table;
}

const QHash<char32_t, char32_t>& fullwidth_punctuation_table()
{
    static const QHash<char32_t, char32_t> table = {
        {U',', 0xFF0C}, {U'.', 0x3002}, {U'!', 0xFF01}, {U'?', 0xFF1F}, {U';', 0xFF1B},
        {U':', 0xFF1A}, {U'(', 0xFF08}, {U')', 0xFF09}, {U'[', 0x3010}, {U']', 0x3011},
    };
    return table;
}

TextRun text_run_from_line(const OcrTextLine& line)
{
    TextRun run;
    run.chars = to_code_points(line.text);
    // Sources are taken over only when there is exactly one per code point; a mismatch would tie
    // characters to the wrong origin, so the whole line then goes without.
    if (qsizetype(run.chars.size()) == line.sources.size())
        run.sources.assign(line.sources.begin(), line.sources.end());
    else
        run.sources.assign(run.chars.size(), kInserted);
    return run;
}

TextRun join_text_runs(TextRun a, const TextRun& b)
{
    // Empty sides return early, which avoids a stray space and keeps back() and front() valid.
    if (a.chars.empty())
        return b;
    if (b.chars.empty())
        return a;
    const std::size_t n = a.chars.size();
    // 'exam-' and 'ple' give 'example'. '10-' and '20' keep the hyphen, as a digit stands before
    // it, and become '10- 20'.
    if (a.chars.back() == U'-' && n >= 2 && is_letter_char(a.chars[n - 2]) && is_letter_char(b.chars.front())) {
        a.chars.pop_back();
        a.sources.pop_back();
    } else if (!is_cjk_char(a.chars.back()) && !is_cjk_char(b.chars.front())) {
        append(a, U' ', kInserted);
    }
    append_run(a, b);
    return a;
}

TextRun join_ocr_lines(const QList<OcrTextLine>& lines, const QString& layout_mode)
{
    if (lines.isEmpty())
        return {};
    if (layout_mode == QLatin1String("multiline"))
        return join_lines_kept(lines);
    if (layout_mode == QLatin1String("single_line")) {
        TextRun run = text_run_from_line(lines.front());
        for (qsizetype i = 1; i < lines.size(); ++i)
            run = join_text_runs(std::move(run), text_run_from_line(lines[i]));
        return run;
    }
    return join_paragraphs(lines);
}

TextRun remove_cjk_adjacent_spaces(const TextRun& run)
{
    TextRun out;
    const std::size_t n = run.chars.size();
    std::size_t i = 0;
    while (i < n) {
        if (!is_space_char(run.chars[i])) {
            append(out, run.chars[i], run.sources[i]);
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < n && is_space_char(run.chars[end]))
            ++end;
        // Neighbours are taken from the input on both sides of the whole run of spaces: one CJK
        // side is enough to drop the run, while two spaces between 'a' and 'b' both stay.
        const bool cjk_before = i > 0 && is_cjk_char(run.chars[i - 1]);
        const bool cjk_after = end < n && is_cjk_char(run.chars[end]);
        if (!cjk_before && !cjk_after) {
            for (std::size_t k = i; k < end; ++k)
                append(out, run.chars[k], run.sources[k]);
        }
        i = end;
    }
    return out;
}

TextRun normalize_punctuation(const TextRun& run, const QString& mode)
{
    TextRun out = run;
    if (mode == QLatin1String("halfwidth")) {
        const QHash<char32_t, char32_t>& table = halfwidth_punctuation_table();
        for (char32_t& c : out.chars)
            c = table.value(c, c);
    } else if (mode == QLatin1String("fullwidth")) {
        const QHash<char32_t, char32_t>& table = fullwidth_punctuation_table();
        const std::size_t n = run.chars.size();
        for (std::size_t i = 0; i < n; ++i) {
            const auto found = table.constFind(run.chars[i]);
            if (found == table.constEnd())
                continue;
            // Neighbours are read from run, not from the changed copy, so a converted mark does
            // not make the next one convert. In U+597D ',' '.' the comma turns full-width while
            // the stop, beside a plain comma, stays.
            const bool cjk_near =
                (i > 0 && is_cjk_char(run.chars[i - 1])) || (i + 1 < n && is_cjk_char(run.chars[i + 1]));
            if (cjk_near)
                out.chars[i] = *found;
        }
    }
    return out;
}

FormattedOcrText format_ocr_text(const QList<OcrTextLine>& lines, const QString& layout_mode, bool remove_spaces,
                                 const QString& punctuation_mode)
{
    TextRun run = join_ocr_lines(lines, layout_mode);
    if (remove_spaces)
        run = remove_cjk_adjacent_spaces(run);
    run = normalize_punctuation(run, punctuation_mode);
    FormattedOcrText out;
    for (std::size_t i = 0; i < run.chars.size(); ++i) {
        const char32_t c = run.chars[i];
        if (QChar::requiresSurrogates(c)) {
            out.text += QChar(QChar::highSurrogate(c));
            out.text += QChar(QChar::lowSurrogate(c));
            // The source is written twice because the code point takes two UTF-16 units, which
            // keeps sources indexed like text.
            out.sources << run.sources[i] << run.sources[i];
        } else {
            out.text += QChar(char16_t(c));
            out.sources << run.sources[i];
        }
    }
    return out;
}

QString format_ocr_plain_text(const QList<OcrTextLine>& lines, const QString& layout_mode, bool remove_spaces,
                              const QString& punctuation_mode)
{
    return format_ocr_text(lines, layout_mode, remove_spaces, punctuation_mode).text;
}

} // namespace velqa
