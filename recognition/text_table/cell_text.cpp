// The text of a box comes from its OCR line whenever the words can be found there, so the
// line's own spacing and punctuation survive; a cell joins its boxes line by line.
#include "recognition/text_table/builder.h"

#include <algorithm>
#include <cmath>

namespace velqa::text_table::detail {

// The slice of the OCR line is used only if every word has a start in it. One word without a
// position sends the whole box to the word by word join.
QString box_text(const Box& box)
{
    const bool located = std::all_of(box.words.begin(), box.words.end(), [](const Word& w) { return w.start >= 0; });
    if (located && !box.words.empty()) {
        const int first = box.words.front().start;
        // The length is held at zero because mid takes -1 to mean the rest of the line.
        return box.line_text.mid(first, std::max(0, box.words.back().end - first)).trimmed();
    }
    QString text;
    for (std::size_t i = 0; i < box.words.size(); ++i) {
        const QString& w = box.words[i].text;
        // A space is left out if either neighbour is CJK, whereas cell_text leaves it out only if
        // both are.
        if (i > 0 && !text.isEmpty() && !is_cjk(text.back()) && !(!w.isEmpty() && is_cjk(w.front())))
            text += QLatin1Char(' ');
        text += w;
    }
    return text;
}

QString cell_text(const Builder& b, const std::vector<int>& boxes)
{
    // Centres are rounded to bands so that boxes of one line sort by left edge despite small
    // height differences. At a median height of 20 a band is 12: centres 31 and 33 both fall in
    // band 3, and 45 falls in band 4.
    const double q = std::max(1.0, 0.6 * b.median_height);
    auto band = [&](int i) {
        const Box& box = b.boxes[std::size_t(i)];
        return round_even(((box.top + box.bottom) / 2) / q);
    };
    std::vector<int> order = boxes;
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
        const double bx = band(x);
        const double by = band(y);
        if (bx != by)
            return bx < by;
        return b.boxes[std::size_t(x)].left < b.boxes[std::size_t(y)].left;
    });
    QString text;
    for (const int i : order) {
        const QString t = box_text(b.boxes[std::size_t(i)]);
        if (!text.isEmpty() && !(is_cjk(text.back()) && !t.isEmpty() && is_cjk(t.front())))
            text += QLatin1Char(' ');
        text += t;
    }
    return text;
}

// Boxes are ordered by left edge alone, with a space between them even in CJK text.
QString row_text(const Builder& b, const Row& row)
{
    Row order = row;
    std::stable_sort(order.begin(), order.end(),
                     [&](int x, int y) { return b.boxes[std::size_t(x)].left < b.boxes[std::size_t(y)].left; });
    QString text;
    for (const int i : order)
        text += box_text(b.boxes[std::size_t(i)]) + QLatin1Char(' ');
    return text.trimmed();
}

} // namespace velqa::text_table::detail
