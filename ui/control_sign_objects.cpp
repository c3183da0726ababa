/*
 * Makes control characters visible in a QTextDocument by swapping each for an inline object that
 * remembers the character. show_control_signs() does the swap and registers a ControlSignObjects
 * with the document's layout, which then calls intrinsicSize() and drawObject() to measure and
 * paint the signs. plain_text_of_signed() goes the other way and puts the remembered characters
 * back into the text. The ControlSignObjects child of the document doubles as the mark that the
 * swap has taken place.
 */
#include "ui/control_sign_objects.h"

#include "core/control_signs.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

namespace velqa {

namespace {

// A sign is the object character with this type; kSignedCharacter holds the character it stands for.
constexpr int kSignObjectType = QTextFormat::UserObject + 1;
constexpr int kSignedCharacter = QTextFormat::UserProperty + 1;

// Attributes the character format leaves unset come from the document's default font.
QFont sign_font(QTextDocument* document, const QTextFormat& format)
{
    return format.toCharFormat().font().resolve(document->defaultFont());
}

// Measures for the device the layout uses, when it has one, so that the reserved width fits that
// device's resolution.
QFontMetricsF sign_metrics(QTextDocument* document, const QFont& font)
{
    if (const QPaintDevice* device = document->documentLayout()->paintDevice())
        return QFontMetricsF(font, device);
    return QFontMetricsF(font);
}

// Falls back to the code point's own notation when the character has no sign.
QString sign_text(const QTextFormat& format)
{
    const char32_t c = format.property(kSignedCharacter).toUInt();
    const QString sign = control_sign(c);
    return sign.isEmpty() ? code_point_sign(c) : sign;
}

} // namespace

// Works on a copy of the format, so the sign keeps the font and colours of the text around it.
// signed_character() reads the character back.
QTextCharFormat control_sign_format(char16_t c, QTextCharFormat format)
{
    format.setObjectType(kSignObjectType);
    format.setProperty(kSignedCharacter, uint(c));
    return format;
}

// None for other inline objects, such as images, which share the same placeholder character.
std::optional<char16_t> signed_character(const QTextFormat& format)
{
    if (format.objectType() != kSignObjectType)
        return std::nullopt;
    return char16_t(format.property(kSignedCharacter).toUInt());
}

// Tabs and line ends are left alone because they still have to act as spacing and breaks.
bool shown_as_control_sign(char16_t c)
{
    return c != u'\t' && c != u'\n' && c != u'\r' && !control_sign(c).isEmpty();
}

ControlSignObjects::ControlSignObjects(QObject* parent) : QObject(parent) {}

void ControlSignObjects::serve(QTextDocument& document)
{
    // The registration belongs to the document's current layout; a layout set later would need
    // serve() again.
    document.documentLayout()->registerHandler(kSignObjectType, this);
}

QSizeF ControlSignObjects::intrinsicSize(QTextDocument* document, int, const QTextFormat& format)
{
    // As high as the font's ascent: the layout stands an object on the baseline.
    const QFontMetricsF metrics = sign_metrics(document, sign_font(document, format));
    return {metrics.horizontalAdvance(sign_text(format)), metrics.ascent()};
}

void ControlSignObjects::drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int,
                                    const QTextFormat& format)
{
    draw_sign(painter, rect, document, format);
}

void ControlSignObjects::draw_sign(QPainter* painter, const QRectF& rect, QTextDocument* document,
                                   const QTextFormat& format)
{
    painter->save();
    painter->setFont(sign_font(document, format));
    // drawText() takes a baseline, and the bottom of the rectangle is the baseline because
    // intrinsicSize() reports the ascent as the height.
    painter->drawText(QPointF(rect.left(), rect.bottom()), sign_text(format));
    painter->restore();
}

void show_control_signs(QTextDocument& document)
{
    QTextCursor cursor(&document);
    bool editing = false;
    // A shown text is never undone to its characters; nor is the memory of that kept.
    const bool undo = document.isUndoRedoEnabled();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text.at(i).unicode();
            if (!shown_as_control_sign(c))
                continue;
            // Set up at the first sign found, so a document without any keeps its undo history and
            // gets no child object.
            if (!editing) {
                // A handler left by an earlier call is reused; a new one is owned by the document.
                auto* signs = document.findChild<ControlSignObjects*>(QString(), Qt::FindDirectChildrenOnly);
                (signs ? signs : new ControlSignObjects(&document))->serve(document);
                // Turning undo off also clears the undo stack. This goes before the edit block
                // opens, and the old setting comes back after it closes.
                document.setUndoRedoEnabled(false);
                cursor.beginEditBlock();
                editing = true;
            }
            // One character for one: the block's text keeps its offsets.
            cursor.setPosition(block.position() + int(i));
            // Selects the one character, so insertText() replaces it. For a block at 10 and i = 1
            // that is 11 to 12. The cursor now stands behind the character, so charFormat() gives
            // that character's own format.
            cursor.setPosition(block.position() + int(i) + 1, QTextCursor::KeepAnchor);
            cursor.insertText(QString(QChar::ObjectReplacementCharacter), control_sign_format(c, cursor.charFormat()));
        }
    }
    if (!editing)
        return;
    cursor.endEditBlock();
    document.setUndoRedoEnabled(undo);
}

bool shows_control_signs(const QTextDocument& document)
{
    return document.findChild<ControlSignObjects*>(QString(), Qt::FindDirectChildrenOnly) != nullptr;
}

QString plain_text_of_signed(const QTextDocument& document)
{
    // toPlainText changes characters in their places only, so a document position is its index.
    QString text = document.toPlainText();
    if (!shows_control_signs(document))
        return text;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const std::optional<char16_t> c = signed_character(fragment.charFormat());
            if (!c)
                continue;
            // Equal signs side by side can share one fragment, so its whole length is walked: two
            // 0x01 signs at 5 and 6 are both restored. Checking for the placeholder leaves other
            // characters as they are.
            for (int i = fragment.position(); i < fragment.position() + fragment.length() && i < text.size(); ++i)
                if (text.at(i) == QChar::ObjectReplacementCharacter)
                    text[i] = QChar(*c);
        }
    }
    return text;
}

} // namespace velqa
