#include "clipboard/item_text_edit.h"

#include "core/control_signs.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <algorithm>
#include <cmath>

namespace velqa::clipboard {

namespace {

// On the root frame's format: the text's line break (its first one), where it is not a line feed;
// on a block's format: the line break that ends the block, where it is not the text's.
constexpr int kTextLineEnd = QTextFormat::UserProperty + 2;
constexpr int kBlockLineEnd = QTextFormat::UserProperty + 3;

// Every control character but a tab and the line breaks, and what the document takes for its own
// structure (a frame's marks become line breaks, an object's place is laid out as nothing); on one
// line also the tab and every line break, a line or paragraph separator among them.
bool held_as_sign(char16_t c, bool one_line)
{
    if (one_line &&
        (c == u'\t' || c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator))
        return true;
    return shown_as_control_sign(c) || c == 0xFDD0 || c == 0xFDD1 || c == QChar::ObjectReplacementCharacter;
}

// The length of the line break at text[i], 0 where there is none.
qsizetype line_break_length(const QString& text, qsizetype i)
{
    const QChar c = text.at(i);
    if (c == u'\r')
        return i + 1 < text.size() && text.at(i + 1) == u'\n' ? 2 : 1;
    return c == u'\n' || c == QChar::ParagraphSeparator ? 1 : 0;
}

QString text_line_end(const QTextDocument& document)
{
    const QVariant line_end = document.rootFrame()->frameFormat().property(kTextLineEnd);
    return line_end.isValid() ? line_end.toString() : QStringLiteral("\n");
}

// The cursor's block ends with line_end.
void record_line_end(QTextCursor& cursor, const QString& line_end, const QString& text_end)
{
    if (line_end == text_end)
        return;
    QTextBlockFormat format = cursor.blockFormat();
    format.setProperty(kBlockLineEnd, line_end);
    cursor.setBlockFormat(format);
}

QString line_end_of(const QTextBlock& block, const QString& text_end)
{
    const QVariant line_end = block.blockFormat().property(kBlockLineEnd);
    return line_end.isValid() ? line_end.toString() : text_end;
}

// Inserts text at the cursor, each character held_as_sign as its sign. A line break ends a block:
// given text_end, the text's line break, the block records where it ends otherwise; without, the
// new block takes the line end of the block it splits, as a line break typed there does. On one
// line a line break is a sign like any control character.
void insert_with_signs(QTextCursor& cursor, const QString& text, const QString* text_end, bool one_line)
{
    const QTextCharFormat plain;
    qsizetype run = 0;
    const auto insert_run = [&](qsizetype end) {
        if (end > run)
            cursor.insertText(text.mid(run, end - run), plain);
    };
    for (qsizetype i = 0; i < text.size();) {
        if (const qsizetype length = one_line ? 0 : line_break_length(text, i)) {
            insert_run(i);
            if (text_end)
                record_line_end(cursor, text.mid(i, length), *text_end);
            cursor.insertBlock(text_end ? QTextBlockFormat() : cursor.blockFormat(), plain);
            run = i += length;
        } else if (held_as_sign(text.at(i).unicode(), one_line)) {
            insert_run(i);
            cursor.insertText(QString(QChar::ObjectReplacementCharacter), control_sign_format(text.at(i).unicode()));
            run = ++i;
        } else {
            ++i;
        }
    }
    insert_run(text.size());
}

QString first_line_end(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (const qsizetype length = line_break_length(text, i))
            return text.mid(i, length);
    return QStringLiteral("\n");
}

// Whether the document's own reading of text holds it as it is: no character held as a sign, and
// every line break the text's first.
bool holds_as_itself(const QString& text, const QString& text_end, bool one_line)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (held_as_sign(text.at(i).unicode(), one_line))
            return false;
        if (const qsizetype length = line_break_length(text, i)) {
            if (QStringView(text).mid(i, length) != text_end)
                return false;
            i += length - 1;
        }
    }
    return true;
}

} // namespace

EditorSignObjects::EditorSignObjects(QTextEdit* editor) : ControlSignObjects(editor), editor_(editor) {}

void EditorSignObjects::drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int position,
                                   const QTextFormat& format)
{
    // The layout tints a selected object with the selection's colour but leaves it the text's
    // background, on which the selected text's colour would not show.
    const QTextCursor cursor = editor_->textCursor();
    const bool selected = position >= cursor.selectionStart() && position < cursor.selectionEnd();
    const QPalette& palette = editor_->palette();
    painter->save();
    if (selected)
        painter->fillRect(rect, palette.brush(QPalette::Highlight));
    painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    draw_sign(painter, rect, document, format);
    painter->restore();
}

ItemTextEdit::ItemTextEdit(QWidget* parent) : ItemTextEdit(parent, false) {}

ItemTextEdit::ItemTextEdit(QWidget* parent, bool one_line)
    : TextEdit(parent), signs_(new EditorSignObjects(this)), one_line_(one_line)
{
    setAcceptRichText(false);
}

void ItemTextEdit::set_text(const QString& text)
{
    // Text typed next to a sign takes the format before it; a new text starts from none.
    setTextCursor(QTextCursor(document()));
    setCurrentCharFormat(QTextCharFormat());
    signs_->serve(*document());
    const QString text_end = first_line_end(text);
    const bool as_itself = holds_as_itself(text, text_end, one_line_);
    setPlainText(as_itself ? text : QString());
    QTextDocument* doc = document();
    doc->setUndoRedoEnabled(false);
    if (text_end != QLatin1String("\n")) {
        QTextFrameFormat format = doc->rootFrame()->frameFormat();
        format.setProperty(kTextLineEnd, text_end);
        doc->rootFrame()->setFrameFormat(format);
    }
    if (!as_itself) {
        QTextCursor cursor(doc);
        cursor.beginEditBlock();
        insert_with_signs(cursor, text, &text_end, one_line_);
        cursor.endEditBlock();
    }
    doc->setUndoRedoEnabled(true);
    doc->setModified(false);
    moveCursor(QTextCursor::Start);
}

QString ItemTextEdit::text() const
{
    return text_between(0, document()->characterCount());
}

QString ItemTextEdit::text_between(int from, int to) const
{
    QString text;
    const QString text_end = text_line_end(*document());
    for (QTextBlock block = document()->findBlock(from); block.isValid() && block.position() < to;
         block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int start = std::max(from, fragment.position());
            const int end = std::min(to, fragment.position() + fragment.length());
            if (start >= end)
                continue;
            const QString part = fragment.text().mid(start - fragment.position(), end - start);
            const std::optional<char16_t> signed_as = signed_character(fragment.charFormat());
            if (!signed_as) {
                text += part;
                continue;
            }
            // Letters typed after a sign share its format; only its object characters stand for it.
            for (const QChar c : part)
                text += c == QChar::ObjectReplacementCharacter ? QChar(*signed_as) : c;
        }
        const int separator = block.position() + block.length() - 1;
        if (block.next().isValid() && separator >= from && separator < to)
            text += line_end_of(block, text_end);
    }
    return text;
}

QMimeData* ItemTextEdit::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    auto* data = new QMimeData;
    data->setText(text_between(cursor.selectionStart(), cursor.selectionEnd()));
    return data;
}

void ItemTextEdit::insertFromMimeData(const QMimeData* source)
{
    if (isReadOnly() || !source || !source->hasText())
        return;
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    insert_with_signs(cursor, source->text(), nullptr, one_line_);
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}

ItemTitleEdit::ItemTitleEdit(QWidget* parent) : ItemTextEdit(parent, true)
{
    setLineWrapMode(QTextEdit::NoWrap);
    setWordWrapMode(QTextOption::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize ItemTitleEdit::sizeHint() const
{
    // One line of the font, inside the document's margin and the frame.
    ensurePolished();
    const QMargins frame = contentsMargins();
    const QMargins viewport = viewportMargins();
    const int margin = int(std::ceil(2 * document()->documentMargin()));
    const int height =
        fontMetrics().lineSpacing() + margin + frame.top() + frame.bottom() + viewport.top() + viewport.bottom();
    return {TextEdit::sizeHint().width(), height};
}

QSize ItemTitleEdit::minimumSizeHint() const
{
    return {TextEdit::minimumSizeHint().width(), sizeHint().height()};
}

void ItemTitleEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->ignore();
        return;
    }
    ItemTextEdit::keyPressEvent(event);
}

} // namespace velqa::clipboard
