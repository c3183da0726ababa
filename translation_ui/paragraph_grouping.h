#pragma once
// Which recognised lines form one paragraph, so that in-place translation sends a wrapped
// sentence as one text and paints it back over all of its lines. Three layers: list markers the
// recogniser boxed on their own are attached to the line they precede; each line is linked to
// the line below it that a trained scorer rates best, when the choice is mutual and the score is
// not negative; inside a linked group, list items and a second label line start new paragraphs,
// and a paragraph longer than 30 lines is cut into runs of 30.
//
// Pure functions of their arguments; the expressions are made once, thread-safely, on first use,
// so everything here may run on any thread, on several at once.

#include <QList>
#include <QRectF>
#include <QString>

#include <array>
#include <functional>
#include <span>
#include <utility>

namespace velqa::translation_ui {

// The recognised text and its axis-aligned box, in the image's coordinates (y downwards).
using RecognisedLine = std::pair<QString, QRectF>;

inline constexpr int PARAGRAPH_LINK_FEATURES = 41;
inline constexpr int MAX_PARAGRAPH_LINES = 30;

// A line and one line below it that may continue its paragraph.
struct LinkCandidate {
    int upper = 0;
    int lower = 0;
    std::array<float, PARAGRAPH_LINK_FEATURES> features{};
};

// The paragraphs as lists of line indices (the input order); an attached marker comes right
// before its line. An empty input gives no paragraph.
QList<QList<int>> group_lines_into_paragraphs(const QList<RecognisedLine>& lines);

// The same with another link scorer (at least 0 links): for tests and for training runs.
using LinkScorer = std::function<double(std::span<const float, PARAGRAPH_LINK_FEATURES>)>;
QList<QList<int>> group_lines_into_paragraphs(const QList<RecognisedLine>& lines, const LinkScorer& score);

// One entry per line: the index of the line a marker line belongs to, or -1.
QList<int> find_marker_targets(const QList<RecognisedLine>& lines);
// Every kept line (all but the attached markers) with each line below it that overlaps it
// horizontally within three line heights, and the pair's features.
QList<LinkCandidate> build_link_candidates(const QList<RecognisedLine>& lines);
// Union of the pairs over elements 0..n-1: components ordered by their smallest member, members
// ascending; an element in no pair is a component of its own.
QList<QList<int>> connected_components(int n, const QList<std::pair<int, int>>& pairs);
// Appends one paragraph (line indices in reading order) in runs of at most 30 lines, each line
// preceded by its attached markers (markers_of[line]).
void append_paragraph_runs(const QList<int>& paragraph, const QList<QList<int>>& markers_of, QList<QList<int>>& out);

// A short title-like line: no closing punctuation, not a list item, one to four CJK characters or
// a capitalised run of at most 24 characters and two spaces.
bool is_label_line(const QString& text, const QRectF& box);
bool starts_like_list_item(const QString& text);
bool is_cjk_char(char16_t c);
// The middle value, or the mean of the two middle values; values must not be empty.
double median_of(QList<double> values);

// The feature names, in feature order: the columns of the training data.
extern const std::array<const char*, PARAGRAPH_LINK_FEATURES> PARAGRAPH_LINK_FEATURE_NAMES;

} // namespace velqa::translation_ui
