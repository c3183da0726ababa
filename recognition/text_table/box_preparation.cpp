// Cuts the recognised lines into the builder's text boxes at wide gaps, locates every word in
// its line's text, drops lines cut off at the image edge and words that are only bullets.
#include "recognition/text_table/builder.h"

#include <algorithm>
#include <functional>

namespace velqa::text_table::detail {

namespace {

// One piece of a line between wide gaps, later one box. cut_line fills only the words; the line
// text and the vertical extent are valid after finish_segments.
struct Segment {
    std::vector<Word> words;
    QString line_text;
    double top = 0;
    double bottom = 0;
};

// Yields the line's words sorted by left; a line without words becomes a single word with the
// line's own text and bounds.
std::vector<Word> words_of(const SourceLine& line)
{
    std::vector<Word> words;
    if (line.words.isEmpty()) {
        words.push_back(Word{line.text, line.left, line.right, line.top, line.bottom});
    } else {
        for (const SourceWord& w : line.words)
            words.push_back(Word{w.text, w.left, w.right, w.top, w.bottom});
    }
    // Each search starts after the last word found, so repeats get their own ranges: in "10 x 10"
    // they are 0 to 2, 3 to 4 and 5 to 7. A word not found keeps -1 and does not move the start.
    // This has to run before the sort, while the words are in their given order.
    qsizetype from = 0;
    for (Word& w : words) {
        const qsizetype p = line.text.indexOf(w.text, from);
        if (p < 0)
            continue;
        w.start = std::int32_t(p);
        w.end = std::int32_t(p + w.text.size());
        from = w.end;
    }
    std::stable_sort(words.begin(), words.end(), [](const Word& a, const Word& b) { return a.left < b.left; });
    return words;
}

// Starts a new segment where the gap exceeds the line's height: at height 20, after a word ending
// at 100, a word at 120 stays and one at 121 starts the next.
void cut_line(const SourceLine& line, std::vector<Segment>& out)
{
    const double height = line.bottom - line.top;
    Segment current;
    for (Word& w : words_of(line)) {
        if (!current.words.empty() && w.left - current.words.back().right > height) {
            out.push_back(std::move(current));
            current = Segment();
        }
        current.words.push_back(std::move(w));
    }
    if (!current.words.empty())
        out.push_back(std::move(current));
}

void finish_segments(std::vector<Segment>& segments, std::size_t from, const QString& text)
{
    for (std::size_t i = from; i < segments.size(); ++i) {
        Segment& s = segments[i];
        // Every piece gets the whole line's text, because the words' start and end count from the
        // beginning of the line.
        s.line_text = text;
        s.top = FAR;
        s.bottom = -FAR;
        for (const Word& w : s.words) {
            s.top = std::min(s.top, w.top);
            s.bottom = std::max(s.bottom, w.bottom);
        }
    }
}

// Lines that the capture cut through at the image edge are shorter than the rest.
void drop_cut_off(std::vector<Segment>& segments, double h, int image_height)
{
    const auto touches_top = [](const Segment& s, int) { return s.top <= 1; };
    const auto touches_bottom = [](const Segment& s, int height) { return s.bottom >= height - 2; };
    for (const auto& touches : {std::function<bool(const Segment&, int)>(touches_top),
                                std::function<bool(const Segment&, int)>(touches_bottom)}) {
        // The segments touching an edge are judged together by the tallest: with h at 20 they go
        // only if it is under 16, so one of normal height keeps them all. A value of -1 means none
        // touches.
        double tallest = -1;
        for (const Segment& s : segments) {
            if (touches(s, image_height))
                tallest = std::max(tallest, s.bottom - s.top);
        }
        if (tallest < 0 || tallest >= 0.8 * h)
            continue;
        std::erase_if(segments, [&](const Segment& s) { return touches(s, image_height); });
    }
}

bool is_stray_mark(const QString& text)
{
    // all_of is true for an empty range, so without this test an empty text would count as a mark.
    if (text.isEmpty())
        return false;
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return u == 0x27 || u == 0x2C || u == 0x2E || u == 0x60 || u == 0xB7 || u == 0x2022 || u == 0x3001 ||
               u == 0x30FB || u == 0xFF0C || (u >= 0x25A0 && u <= 0x25FF) || u == 0x2B1B || u == 0x2B1C;
    });
}

} // namespace

// Turns lines into b.boxes. Edge dropping needs the median height of all segments, so every line
// is cut before any segment is dropped.
void prepare_boxes(Builder& b, const QList<SourceLine>& lines)
{
    std::vector<Segment> segments;
    for (const SourceLine& line : lines) {
        const std::size_t from = segments.size();
        cut_line(line, segments);
        finish_segments(segments, from, line.text);
    }
    std::vector<double> heights;
    for (const Segment& s : segments)
        heights.push_back(s.bottom - s.top);
    drop_cut_off(segments, median(heights), b.image.height());
    for (Segment& s : segments) {
        // Removing marks before box_of_words keeps them out of the box's bounds. The line text
        // stays whole, so the remaining words' ranges still fit it.
        std::erase_if(s.words, [](const Word& w) { return is_stray_mark(w.text); });
        if (s.words.empty())
            continue;
        // The size before the push is the index this box will get, so it starts as its own source.
        b.boxes.push_back(box_of_words(std::move(s.words), s.line_text, std::int32_t(b.boxes.size())));
    }
}

} // namespace velqa::text_table::detail
