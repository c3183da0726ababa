#pragma once
// Text from outside the program (program, window, group and file names, item texts, recognised
// and translated text, a provider's reply) shown as it stands. A QLabel left at Qt's default
// format reads any text that looks like markup as HTML: a program named "<img width=30000 ...>"
// would have the label allocate a picture of that size, "<h1 style=...>" would draw a heading.
// PlainLabel is the label every window makes (tools/check_plain_labels.py refuses a bare QLabel);
// one that is meant to show markup of the program's own says so with setTextFormat. GUI thread.

#include <QLabel>

namespace velqa {

class PlainLabel : public QLabel {
  public:
    explicit PlainLabel(QWidget* parent = nullptr);
    explicit PlainLabel(const QString& text, QWidget* parent = nullptr);
};

// A tool tip that shows text exactly as given. Qt shows a tool tip as rich text whenever
// Qt::mightBeRichText says so; such a text is escaped into a paragraph of its own, any other is
// shown plain by Qt already and is returned unchanged (escaping it would show the entities).
QString plain_tool_tip(const QString& text);

} // namespace velqa
