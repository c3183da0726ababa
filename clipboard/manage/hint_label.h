#pragma once
// The text labels of the manage dialog's forms: a word-wrapping caption whose height follows its
// text and width, and the bold heading above a form field. Both take the kit theme's text
// colours and restyle themselves when the theme changes. Also the dialog's other labels in its
// text style. GUI thread only.

#include <QString>

class QLabel;
class QWidget;

namespace velqa::clipboard {

// A 12 px caption in the secondary text colour, word-wrapped, as high as its text needs.
QLabel* make_hint_label(const QString& text);
// A 14 px semibold heading in the primary text colour; gap_above adds 12 px above it.
QLabel* make_section_label(const QString& text, bool gap_above);
// A label in the dialog's text style: size in design pixels, caption its secondary colour, extra
// further style rules.
QLabel* make_styled_label(QWidget* parent, int size, bool caption, const QString& extra = {}, bool bold = false);

} // namespace velqa::clipboard
