#pragma once
// Shows the emoji of an editable text whole: each emoji grapheme, its presentation selectors
// kept, drawn in the emoji font alone. With other fonts merged in, the selector of a keycap went
// to a text font and the keycap fell apart into its digit beside a box. The formats are the
// highlighter's, so text typed next to an emoji is not taken into the emoji font.

#include <QSyntaxHighlighter>

class QTextDocument;

namespace velqa::clipboard {

class EmojiHighlighter : public QSyntaxHighlighter {
  public:
    explicit EmojiHighlighter(QTextDocument* document);

  protected:
    void highlightBlock(const QString& text) override;
};

} // namespace velqa::clipboard
