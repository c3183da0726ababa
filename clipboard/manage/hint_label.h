#pragma once
// The text labels of the manage dialog's forms: a word-wrapping caption whose height follows its
// text and width, and the bold heading above a form field. Both take the kit theme's text
// colours and restyle themselves when the theme changes. GUI thread only.

#include <QString>

class QLabel;

namespace velqa::clipboard {

// A 12 px caption in the secondary text colour, word-wrapped, as high as its text needs.
QLabel* make_hint_label(const QString& text);
// A 14 px semibold heading in the primary text colour; gap_above adds 12 px above it.
QLabel* make_section_label(const QString& text, bool gap_above);

} // namespace velqa::clipboard
