// A box that the engine joined across a column separator is cut at the word gap nearest the
// separator, unless the line's text holds something between the two words.
#include "recognition/text_table/builder.h"

#include <cmath>
#include <optional>

namespace velqa::text_table::detail {

namespace {

Box part_of(const Box& box, std::size_t from, std::size_t to)
{
    return box_of_words(
        std::vector<Word>(box.words.begin() + std::ptrdiff_t(from), box.words.begin() + std::ptrdiff_t(to)),
        box.line_text, box.source);
}

bool may_cut_between(const Box& box, const Word& w, const Word& v)
{
    if (w.end >= 0 && v.start >= 0 && !box.line_text.mid(w.end, std::max(0, v.start - w.end)).trimmed().isEmpty())
        return false;
    return !(w.end >= 0 && w.end == v.start);
}

} // namespace

int split_box(Builder& b, int index, double x, double tolerance)
{
    const Box& box = b.boxes[std::size_t(index)];
    if (box.words.size() < 2)
        return -1;
    std::optional<std::size_t> best;
    double best_distance = 0;
    for (std::size_t k = 0; k + 1 < box.words.size(); ++k) {
        const Word& w = box.words[k];
        const Word& v = box.words[k + 1];
        if (!may_cut_between(box, w, v))
            continue;
        const double distance =
            (w.right <= x && x <= v.left + 1) ? 0 : std::min(std::abs(x - v.left), std::abs(x - w.right));
        const bool cjk_side =
            (!w.text.isEmpty() && is_cjk(w.text.back())) || (!v.text.isEmpty() && is_cjk(v.text.front()));
        const double allowance = cjk_side ? 0 : tolerance;
        if (distance <= allowance && (!best || distance < best_distance)) {
            best = k;
            best_distance = distance;
        }
    }
    if (!best)
        return -1;
    Box left = part_of(box, 0, *best + 1);
    Box right = part_of(box, *best + 1, box.words.size());
    const int at = int(b.boxes.size());
    b.boxes.push_back(std::move(left)); // box is a reference into boxes: used up before this
    b.boxes.push_back(std::move(right));
    return at;
}

} // namespace velqa::text_table::detail
