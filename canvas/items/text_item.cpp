/*
 * Paints text in layers, reports boxes that make room for its outline and shadow, and decides what
 * becomes of the text when typing stops. The outline and shadow sizes scale with the font and feed
 * text_box_rect(), on which boundingRect(), the handles and the selection frame build. An item
 * starts out editable; focusInEvent() records the text at the start, focusOutEvent() leads to
 * end_editing(), which locks the text or clears it, and a double click opens it again. Switching
 * to another window does not end the edit.
 */
#include "canvas/items/text_item.h"

#include "canvas/commands/command_undo_stack.h"
#include "canvas/commands/item_commands.h"
#include "canvas/edit/layer_editor.h"
#include "canvas/edit_contexts.h"
#include "canvas/variant_rules.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QGlyphRun>
#include <QGraphicsScene>
#include <QGraphicsSceneHoverEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QRawFont>
#include <QStyleOptionGraphicsItem>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <exception>

namespace velqa {

// Picks the nearest of 0.04, 0.07, 0.12 and 0.2, with a tie going to the larger; 0.1 gives 0.12.
// An unset or non-numeric value gives 0.07.
double snap_outline_ratio(const QVariant& value)
{
    bool ok = false;
    const double v = is_unset(value) ? 0.0 : value.toDouble(&ok);
    if (!ok)
        return 0.07;
    double choice = 0.04;
    for (double candidate : {0.07, 0.12, 0.2}) {
        const double gap = std::abs(candidate - v);
        const double best = std::abs(choice - v);
        if (gap < best || (gap == best && candidate > choice))
            choice = candidate;
    }
    return choice;
}

QPainterPath text_outline_path(const QGraphicsTextItem* item)
{
    QPainterPath path;
    // Overlapping glyphs and decoration bars stay solid; the default odd-even rule would punch
    // holes where they cross.
    path.setFillRule(Qt::WindingFill);
    const QTextDocument* document = item->document();
    document->documentLayout()->documentSize(); // lays the blocks out when they are not yet
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        if (!layout)
            continue;
        // Glyph positions count from the block's layout, so its place in the document is added to
        // each.
        const QPointF origin = layout->position();
        QList<QGlyphRun> runs;
        for (int line = 0; line < layout->lineCount(); ++line)
            runs += layout->lineAt(line).glyphRuns();
        for (const QGlyphRun& run : runs) {
            const QRawFont font = run.rawFont();
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            const qsizetype count = std::min(glyphs.size(), positions.size());
            for (qsizetype i = 0; i < count; ++i)
                path.addPath(font.pathForGlyph(glyphs[i]).translated(origin + positions[i]));
            if (positions.isEmpty())
                continue;
            const double thickness = font.lineThickness();
            const QRectF bounds = run.boundingRect();
            const double x = origin.x() + bounds.left();
            const double baseline = origin.y() + positions.first().y();
            auto add_line = [&](double centre) {
                path.addRect(QRectF(x, centre - thickness / 2, bounds.width(), thickness));
            };
            if (run.underline())
                add_line(baseline + font.underlinePosition());
            if (run.strikeOut())
                add_line(baseline - font.ascent() / 3);
            if (run.overline())
                add_line(baseline - font.ascent());
        }
    }
    return path;
}

TextItem::TextItem(const QString& text, QPointF position, const QFont& font, const QColor& color, bool on_top,
                   bool fresh)
    : QGraphicsTextItem(text, nullptr), DrawingItemMixin(this), is_new(fresh), edit_start_text(text)
{
    setTextWidth(-1);
    setPos(position);
    setFont(font);
    setDefaultTextColor(color);
    setTextInteractionFlags(Qt::TextEditorInteraction);
    setZValue(on_top ? 30 : 20);
    // in_move_area() reads this margin back as part of the band by which the text is moved.
    document()->setDocumentMargin(3);
}

double TextItem::font_size() const
{
    const QFont f = font();
    // A font set in pixels reports a point size of -1, so its pixel size stands in.
    const double size = f.pointSizeF() > 0 ? f.pointSizeF() : f.pixelSize();
    return std::max(size, 6.0);
}

double TextItem::outline_thickness() const
{
    return outline_enabled ? font_size() * outline_ratio : 0.0;
}

double TextItem::shadow_offset() const
{
    return shadow_enabled ? font_size() * 0.08 : 0.0;
}

QRectF TextItem::text_box_rect() const
{
    const QRectF r = QGraphicsTextItem::boundingRect();
    const double a = outline_thickness();
    const double c = shadow_offset();
    // The shadow falls to the right and below, so only the width and height include it. A text 100
    // wide at size 20 with a 0.07 outline and a shadow gives 100 + 2.8 + 1.6 + 8 = 112.4.
    return {r.left() - a - 4, r.top() - a, std::max(r.width() + 2 * a + c + 8, 30.0), r.height() + 2 * a + c};
}

std::vector<EditHandle> TextItem::edit_handles(double scale) const
{
    const QRectF box = button_box(text_box_rect(), {{0, 0}, {-1, 0}, {-1, -1}}, scale);
    const auto at = [&](int column, int row) { return mapToScene(grid_cell_anchor(box, {column, row})); };
    return {
        EditHandle{210, Rotate, at(0, 0), Qt::SizeAllCursor, 14, 8, {}},
        EditHandle{211, Delete, at(-1, 0), Qt::PointingHandCursor, 14, 2, {}},
        EditHandle{212, TextScale, at(-1, -1), Qt::SizeFDiagCursor, 10, 8, {}},
    };
}

// The extra 2 units leave room for the selection frame, which is drawn 1 unit inside the box.
// Whatever alters the outline or shadow must call prepareGeometryChange() first, since both change
// this rectangle.
QRectF TextItem::boundingRect() const
{
    return text_box_rect().adjusted(-2, -2, 2, 2);
}

// The whole rectangle counts as hit, so a click between letters still finds the text.
QPainterPath TextItem::shape() const
{
    QPainterPath path;
    path.addRect(boundingRect());
    return path;
}

bool TextItem::contains(const QPointF& point) const
{
    return boundingRect().contains(point);
}

bool TextItem::in_move_area(QPointF point) const
{
    if (!boundingRect().contains(point))
        return false;
    const double margin = document()->documentMargin();
    const QRectF inner = QGraphicsTextItem::boundingRect().adjusted(margin, margin, -margin, -margin);
    // With no room left inside the margins, the whole box serves for moving.
    return inner.isEmpty() || !inner.contains(point);
}

// Draws from back to front: background, shadow, outline, then the text itself, which covers the
// inner half of the outline stroke, and last the selection frame.
void TextItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    const double a = outline_thickness();
    const double c = shadow_offset();
    if (background_enabled) {
        painter->save();
        painter->setPen(Qt::NoPen);
        painter->setBrush(background_color);
        const QRectF r = QGraphicsTextItem::boundingRect();
        const QRectF box(r.left() - a, r.top() - a, r.width() + 2 * a + c, r.height() + 2 * a + c);
        const double radius = std::min({6.0, std::max(box.width() / 2, 0.0), std::max(box.height() / 2, 0.0)});
        painter->drawRoundedRect(box, radius, radius);
        painter->restore();
    }
    if (outline_enabled || shadow_enabled) {
        const QPainterPath glyphs = text_outline_path(this);
        // Stroking centres the pen on the glyph edge, so twice the thickness leaves the wanted
        // width showing outside.
        const QPen outline(QBrush(outline_color), 2 * a, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        if (shadow_enabled) {
            painter->save();
            painter->translate(c, c);
            painter->fillPath(glyphs, shadow_color);
            if (outline_enabled) {
                // The odd-even rule cuts the glyphs out of the rectangle, so the shadow's stroke
                // lands outside its fill. A translucent colour would otherwise be laid on twice
                // and darken the overlap.
                QPainterPath clip;
                clip.setFillRule(Qt::OddEvenFill);
                clip.addRect(boundingRect());
                clip.addPath(glyphs);
                painter->setClipPath(clip, Qt::IntersectClip);
                QPen shadow_pen = outline;
                shadow_pen.setColor(shadow_color);
                painter->strokePath(glyphs, shadow_pen);
            }
            painter->restore();
        }
        if (outline_enabled)
            painter->strokePath(glyphs, outline);
    }
    // Without these states Qt leaves out its own dashed frame, which would double the one drawn
    // below.
    QStyleOptionGraphicsItem plain(*option);
    plain.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    QGraphicsTextItem::paint(painter, &plain, widget);
    if (const std::optional<QPen> pen = selection_outline_pen()) {
        painter->save();
        painter->setBrush(Qt::NoBrush);
        painter->setPen(*pen);
        painter->drawRect(text_box_rect().adjusted(1, 1, -1, -1));
        painter->restore();
    }
}

void TextItem::set_outline(bool enabled, std::optional<QColor> color, std::optional<QVariant> width)
{
    prepareGeometryChange();
    outline_enabled = enabled;
    if (color)
        outline_color = *color;
    if (width)
        outline_ratio = snap_outline_ratio(*width);
    update();
}

void TextItem::set_shadow(bool enabled, std::optional<QColor> color)
{
    prepareGeometryChange();
    shadow_enabled = enabled;
    if (color)
        shadow_color = *color;
    update();
}

void TextItem::set_background(bool enabled, std::optional<QColor> color, std::optional<double> opacity)
{
    background_enabled = enabled;
    if (color)
        background_color = *color;
    // Opacity here is an alpha from 0 to 255, not a fraction. It comes after the colour, whose own
    // alpha would otherwise replace it.
    if (opacity)
        background_color.setAlpha(static_cast<int>(std::clamp(*opacity, 0.0, 255.0)));
    update();
}

// Fixes the size in points within 6 to 400, so restored states and scale drags cannot go beyond
// those limits.
void TextItem::set_font_point_size(double size)
{
    QFont f = font();
    f.setPointSizeF(std::clamp(size, 6.0, 400.0));
    setFont(f);
}

bool TextItem::being_edited() const
{
    const Qt::TextInteractionFlags flags = textInteractionFlags();
    const bool interactive = flags & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable);
    // hasFocus() is false while the scene is inactive, so the scene's focus item is asked as well.
    return interactive && (hasFocus() || (scene() && scene()->focusItem() == this));
}

bool TextItem::is_current() const
{
    return DrawingItemMixin::is_current() || being_edited();
}

bool TextItem::scale_stroke_width(double factor)
{
    QFont f = font();
    double size = f.pointSizeF();
    if (size <= 0)
        size = f.pointSize() != 0 ? f.pointSize() : 12;
    f.setPointSizeF(std::max(size * factor, 6.0));
    setFont(f);
    update();
    return true;
}

bool TextItem::set_opacity(double value)
{
    setOpacity(std::clamp(value, 0.0, 1.0));
    update();
    return true;
}

std::optional<double> TextItem::opacity() const
{
    return std::clamp(QGraphicsTextItem::opacity(), 0.0, 1.0);
}

void TextItem::focusInEvent(QFocusEvent* event)
{
    try {
        // Coming back from another window continues the same edit, so the text from before it is
        // kept for undo.
        if (!window_deactivated)
            edit_start_text = toPlainText();
        window_deactivated = false;
        QGraphicsTextItem::focusInEvent(event);
    } catch (const std::exception& e) {
        qWarning("TextItem.focusInEvent: %s", e.what());
    }
}

void TextItem::focusOutEvent(QFocusEvent* event)
{
    try {
        // The window lost focus, not the text: the edit stays open, and the flag tells
        // focusInEvent() not to take a new starting text.
        if (event->reason() == Qt::ActiveWindowFocusReason) {
            window_deactivated = true;
            QGraphicsTextItem::focusOutEvent(event);
            return;
        }
        window_deactivated = false;
        QGraphicsTextItem::focusOutEvent(event);
        end_editing();
    } catch (const std::exception& e) {
        qWarning("TextItem.focusOutEvent: %s", e.what());
    }
}

void TextItem::end_editing()
{
    QTextCursor cursor = textCursor();
    cursor.clearSelection();
    setTextCursor(cursor);
    QGraphicsScene* owner = scene();
    // Gives null for an item outside a scene or a scene that is no TextUndoContext, so each push
    // below is guarded.
    auto* context = dynamic_cast<TextUndoContext*>(owner);
    CommandUndoStack* stack = context ? context->undo_stack() : nullptr;
    const QString text = toPlainText();
    const bool blank = std::all_of(text.begin(), text.end(), [](QChar ch) { return ch.isSpace(); });
    if (!blank) {
        setTextInteractionFlags(Qt::NoTextInteraction);
        if (is_new) {
            // Cleared before the push so that a later or nested call cannot add the item twice.
            is_new = false;
            if (stack)
                stack->push(new AddItemCommand(owner, make_item_lease(this), "Add Item"));
        }
        return;
    }
    if (!owner)
        return;
    if (is_new) {
        owner->removeItem(this);
        // This can run inside the item's own focus event, so deletion has to wait for the event
        // loop.
        deleteLater();
        return;
    }
    // The command gets the text from the start of the edit, since the item itself now holds
    // nothing but blanks.
    if (stack)
        stack->push(new ClearTextItemCommand(owner, make_item_lease(this), edit_start_text, "Clear Text"));
    else
        owner->removeItem(this);
}

void TextItem::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Paste) && (textInteractionFlags() & Qt::TextEditable)) {
        const QMimeData* mime = QApplication::clipboard()->mimeData();
        if (mime && mime->hasText()) {
            QTextCursor cursor = textCursor();
            // Inserts plain text only, leaving the clipboard's formatting behind; with no text on
            // the clipboard the key is still used up.
            cursor.insertText(mime->text());
            setTextCursor(cursor);
        }
        event->accept();
        return;
    }
    // Ctrl+Y is the listed Redo key; the platform's own redo key (Ctrl+Shift+Z) may be the
    // only one the document knows.
    const bool redo_key =
        event->key() == Qt::Key_Y && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
    if (redo_key && (textInteractionFlags() & Qt::TextEditable)) {
        QTextCursor cursor = textCursor();
        // Works on the document's own typing history, not on the scene's command stack, and moves
        // the cursor to the redone change.
        document()->redo(&cursor);
        setTextCursor(cursor);
        event->accept();
        return;
    }
    QGraphicsTextItem::keyPressEvent(event);
}

void TextItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    try {
        if (textInteractionFlags() == Qt::NoTextInteraction) {
            // The flags come first: a text without interaction cannot take the focus. setFocus()
            // then leads to focusInEvent(), which records the starting text.
            setTextInteractionFlags(Qt::TextEditorInteraction);
            setFocus(Qt::OtherFocusReason);
        }
        QGraphicsTextItem::mouseDoubleClickEvent(event);
    } catch (const std::exception& e) {
        qWarning("TextItem.mouseDoubleClickEvent: %s", e.what());
    }
}

void TextItem::hover(QGraphicsSceneHoverEvent* event)
{
    if (!being_edited()) {
        handle_hover_move(event);
        return;
    }
    const QPointF at = event->pos();
    if (boundingRect().contains(at) && in_move_area(at))
        setCursor(Qt::SizeAllCursor);
    else
        setCursor(Qt::IBeamCursor);
    event->accept();
}

} // namespace velqa
