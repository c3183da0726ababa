#include "clipboard/history/emoji_highlighter.h"

#include "clipboard/history/clipboard_item_delegate.h"

namespace velqa::clipboard {

EmojiHighlighter::EmojiHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {}

void EmojiHighlighter::highlightBlock(const QString& text)
{
    for (QTextLayout::FormatRange& range : emoji_ranges(text)) {
        range.format.setFontStyleStrategy(QFont::NoFontMerging);
        setFormat(range.start, range.length, range.format);
    }
}

} // namespace velqa::clipboard
