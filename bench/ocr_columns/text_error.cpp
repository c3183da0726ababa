/*
 * Scores a read text against the true one in two ways. An edit distance divided by the truth's
 * length gives an error rate, and the callers first bring both texts to the same form, either
 * without white space or with single spaces. For the gaps between words, white space is taken out
 * but remembered per character, the bare texts are aligned, and the remembered marks are compared
 * wherever two neighbours of one text are aligned with two neighbours of the other.
 */
#include "bench/ocr_columns/text_error.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>
#include <vector>

namespace velqa::bench {

QString squeezed(QString text)
{
    return text.remove(QRegularExpression(QStringLiteral("\\s+")));
}

// One row stands in for the whole table: after round i, row[j] is the distance between the first i
// characters of text and the first j of truth. "abc" against "abd" ends at 1.
qsizetype edit_distance(const QString& text, const QString& truth)
{
    std::vector<qsizetype> row(truth.size() + 1);
    for (qsizetype j = 0; j <= truth.size(); ++j)
        row[j] = j;
    for (qsizetype i = 1; i <= text.size(); ++i) {
        qsizetype diagonal = row[0];
        row[0] = i;
        for (qsizetype j = 1; j <= truth.size(); ++j) {
            // The value of the previous round is the next column's diagonal, so it is saved before
            // row[j] is overwritten.
            const qsizetype above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (text[i - 1] == truth[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[truth.size()];
}

// The rate can pass 1: "abcdef" against the truth "ab" has distance 4, and 4 / 2 gives 2.0.
double character_error(const QString& text, const QString& truth)
{
    return truth.isEmpty() ? 0.0 : double(edit_distance(text, truth)) / double(truth.size());
}

QString spaced(QString text)
{
    return text.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" ")).trimmed();
}

namespace {

// The order of the values matters: marked() takes the larger of two with std::max, so a line break
// outranks a space.
enum class Before : char { nothing, space, line_break };

// A text's characters without white space, each with what stood before it.
struct MarkedText {
    QString chars;
    std::vector<Before> before;
};

MarkedText marked(const QString& text)
{
    MarkedText out;
    // The first character counts as the start of a line. "to a\nb" gives the characters "toab"
    // marked line_break, nothing, space, line_break.
    Before pending = Before::line_break;
    for (const QChar c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            pending = Before::line_break;
        else if (c.isSpace())
            pending = std::max(pending, Before::space);
        else {
            out.chars += c;
            out.before.push_back(pending);
            pending = Before::nothing;
        }
    }
    return out;
}

// Each character of `a` with the character of `b` it is aligned with (a match or a substitution),
// -1 for none, and the same for `b`: an edit-distance alignment whose cells lie within `band` of
// the diagonal from (0, 0) to (|a|, |b|).
struct Alignment {
    std::vector<qsizetype> a_to_b, b_to_a;
};

Alignment align(const QString& a, const QString& b, qsizetype band)
{
    const qsizetype n = a.size(), m = b.size(), width = 2 * band + 1;
    const auto low = [&](qsizetype i) {
        const qsizetype centre = n == 0 ? 0 : i * m / n;
        return std::clamp<qsizetype>(centre - band, 0, m);
    };
    // With an empty a, row 0 is also the last row and must reach m, hence the other centre. Its m
    // + 1 cells have to fit in width, which holds for word_gaps' band because that grows with the
    // difference in length.
    const auto high = [&](qsizetype i) {
        const qsizetype centre = n == 0 ? m : i * m / n;
        return std::clamp<qsizetype>(centre + band, 0, m);
    };
    // A quarter of the maximum leaves room to add 1 to a cell outside the band without overflow.
    constexpr qsizetype kFar = std::numeric_limits<qsizetype>::max() / 4;
    constexpr unsigned char kDiagonal = 0, kUp = 1, kLeft = 2;
    // One byte a cell is kept for the way back, while the costs need just two rows. Two texts of
    // 20,000 characters take about 20 MB here at a band of 512, against 400 MB for the full table.
    std::vector<unsigned char> step(std::size_t((n + 1) * width), kLeft);
    std::vector<qsizetype> previous(std::size_t(width), kFar), current(std::size_t(width), kFar);
    const auto at = [&](const std::vector<qsizetype>& row, qsizetype i, qsizetype j) {
        return j < low(i) || j > high(i) ? kFar : row[std::size_t(j - low(i))];
    };
    for (qsizetype j = low(0); j <= high(0); ++j)
        previous[std::size_t(j - low(0))] = j;
    for (qsizetype i = 1; i <= n; ++i) {
        std::fill(current.begin(), current.end(), kFar);
        for (qsizetype j = low(i); j <= high(i); ++j) {
            qsizetype best = at(previous, i - 1, j) + 1;
            unsigned char from = kUp;
            if (j > 0) {
                const qsizetype diagonal = at(previous, i - 1, j - 1) + (a[i - 1] == b[j - 1] ? 0 : 1);
                // Ties go to the diagonal, so a misread character is paired with the true one
                // rather than left without a partner.
                if (diagonal <= best)
                    best = diagonal, from = kDiagonal;
                if (j - 1 >= low(i) && current[std::size_t(j - 1 - low(i))] + 1 < best)
                    best = current[std::size_t(j - 1 - low(i))] + 1, from = kLeft;
            }
            current[std::size_t(j - low(i))] = best;
            step[std::size_t(i * width + (j - low(i)))] = from;
        }
        std::swap(previous, current);
    }
    Alignment out{std::vector<qsizetype>(std::size_t(n), -1), std::vector<qsizetype>(std::size_t(m), -1)};
    // Walks back from the ends of both texts. Characters passed by an up or left step keep their
    // -1.
    for (qsizetype i = n, j = m; i > 0 || j > 0;) {
        const unsigned char from = i == 0 ? kLeft : step[std::size_t(i * width + (j - low(i)))];
        if (from == kDiagonal && i > 0 && j > 0) {
            out.a_to_b[std::size_t(i - 1)] = j - 1;
            out.b_to_a[std::size_t(j - 1)] = i - 1;
            --i, --j;
        } else if (from == kUp || j == 0) {
            --i;
        } else {
            --j;
        }
    }
    return out;
}

// Whether characters k - 1 and k of one text are aligned with two neighbours of the other.
bool neighbours(const std::vector<qsizetype>& to_other, qsizetype k)
{
    const qsizetype left = to_other[std::size_t(k - 1)], right = to_other[std::size_t(k)];
    return left >= 0 && right == left + 1;
}

} // namespace

WordGaps word_gaps(const QString& text, const QString& truth)
{
    const MarkedText read = marked(text), real = marked(truth);
    // The band holds any difference of length and a few lines' worth of misreadings beside it.
    const qsizetype band = 512 + std::abs(read.chars.size() - real.chars.size());
    const Alignment alignment = align(read.chars, real.chars, band);
    WordGaps gaps;
    for (qsizetype j = 1; j < real.chars.size(); ++j) {
        if (real.before[std::size_t(j)] != Before::space)
            continue;
        ++gaps.truth;
        // Truth "to the file" read as "tothe fi le" has 2 gaps, of which 1 is read, and 1 false
        // gap. A line break in the reading also counts as reading the gap.
        if (neighbours(alignment.b_to_a, j) &&
            read.before[std::size_t(alignment.b_to_a[std::size_t(j)])] != Before::nothing)
            ++gaps.read;
    }
    for (qsizetype i = 1; i < read.chars.size(); ++i)
        if (read.before[std::size_t(i)] == Before::space && neighbours(alignment.a_to_b, i) &&
            real.before[std::size_t(alignment.a_to_b[std::size_t(i)])] == Before::nothing)
            ++gaps.false_gaps;
    return gaps;
}

} // namespace velqa::bench
