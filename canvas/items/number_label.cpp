/*
 * Lets the text of a marker be typed in, dragged and outlined. A press stores the scene position
 * and the anchor, moves shift the anchor, and the release either keeps the new place or, after a
 * plain click, starts editing. Editing ends when the focus goes, and the marker then gets the
 * label state that was stored when the focus came. Changes of place or text pass through
 * reposition(), which also has the marker refresh the guide.
 */
#include "canvas/items/number_label.h"

#include "canvas/items/drawing_item_mixin.h"
#include "canvas/items/number_item.h"
#include "canvas/items/text_item.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QTextCursor>
#include <QTextDocument>

namespace velqa {

NumberLabel::NumberLabel(NumberItem* owner) : QGraphicsTextItem(owner), marker(owner)
{
    setFont(marker->label_font_for());
    setDefaultTextColor(marker->color);
    setAcceptHoverEvents(true);
    // The text height changes while typing, so each change of the document places the label again.
    QObject::connect(document(), &QTextDocument::contentsChanged, this, [this] { reposition(); });
}

bool NumberLabel::is_editing() const
{
    return textInteractionFlags() & Qt::TextEditable;
}

void NumberLabel::reposition()
{
    // The anchor marks the middle of the left edge. With an anchor at y 50 and a height of 20 the
    // label starts at y 40.
    setPos(anchor.x(), anchor.y() - boundingRect().height() / 2);
    marker->refresh_guide();
}

void NumberLabel::start_editing()
{
    setTextInteractionFlags(Qt::TextEditorInteraction);
    setFocus(Qt::OtherFocusReason);
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::End);
    setTextCursor(cursor);
    update_cursor();
    update();
}

void NumberLabel::update_cursor()
{
    if (is_editing() || marker->can_edit())
        setCursor(Qt::SizeAllCursor);
    else
        unsetCursor();
}

void NumberLabel::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    QStyleOptionGraphicsItem plain(*option);
    // Without these two flags Qt leaves out its own dashed frame; the label draws its own further
    // down.
    plain.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    if (marker->label_outline) {
        painter->setRenderHint(QPainter::Antialiasing);
        const QColor halo = is_light_marker_color(marker->color) ? Qt::black : Qt::white;
        painter->setPen(QPen(QBrush(halo), 0.14 * font().pixelSize(), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(text_outline_path(this));
    }
    QGraphicsTextItem::paint(painter, &plain, widget);
    if (is_editing() && !painting_export(this)) {
        QPen frame(QBrush(selection_frame_color()), 1, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin);
        // A cosmetic pen stays one pixel wide at every zoom.
        frame.setCosmetic(true);
        painter->setPen(frame);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(boundingRect());
    }
}

void NumberLabel::focusInEvent(QFocusEvent* event)
{
    // When the focus returns after a window switch the edit is still the same one, so its first
    // snapshot stays and the commit covers the whole edit.
    if (!keep_editing)
        state_before = marker->label_state();
    keep_editing = false;
    QGraphicsTextItem::focusInEvent(event);
}

void NumberLabel::focusOutEvent(QFocusEvent* event)
{
    QGraphicsTextItem::focusOutEvent(event);
    // Switching to another window pauses the edit: the text stays editable and nothing is
    // committed.
    if (event->reason() == Qt::ActiveWindowFocusReason) {
        keep_editing = true;
        return;
    }
    keep_editing = false;
    QTextCursor cursor = textCursor();
    cursor.clearSelection();
    setTextCursor(cursor);
    setTextInteractionFlags(Qt::NoTextInteraction);
    update_cursor();
    marker->commit_label_edit(state_before);
}

void NumberLabel::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    press_scene_pos = event->scenePos();
    anchor_at_press = anchor;
    moved = false;
    event->accept();
}

void NumberLabel::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (!press_scene_pos)
        return;
    // Measured on the screen, so the drag threshold does not depend on the zoom. Once passed, the
    // press stays a drag even if the pointer comes back.
    const QPoint travel = event->screenPos() - event->buttonDownScreenPos(Qt::LeftButton);
    if (travel.manhattanLength() >= QApplication::startDragDistance())
        moved = true;
    // Both points are mapped into the marker's coordinates, where the anchor lives, so a scaled or
    // turned marker still follows the pointer. Starting from the anchor at the press keeps
    // rounding from adding up.
    anchor = *anchor_at_press + marker->mapFromScene(event->scenePos()) - marker->mapFromScene(*press_scene_pos);
    reposition();
}

void NumberLabel::mouseReleaseEvent(QGraphicsSceneMouseEvent*)
{
    if (!press_scene_pos)
        return;
    const bool dragged = moved;
    // A jitter below the threshold has already moved the label, so a click puts it back.
    if (!dragged) {
        anchor = *anchor_at_press;
        reposition();
    }
    press_scene_pos.reset();
    anchor_at_press.reset();
    moved = false;
    if (!dragged && !is_editing())
        start_editing();
}

void NumberLabel::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // The release of the first click may have started the edit already.
    if (!is_editing())
        start_editing();
    QTextCursor cursor = textCursor();
    cursor.select(QTextCursor::Document);
    setTextCursor(cursor);
    event->accept();
}

void NumberLabel::hover()
{
    const bool editable = marker->can_edit();
    if (editable != marker->hovered) {
        marker->hovered = editable;
        marker->update();
    }
    update_cursor();
}

void NumberLabel::hoverLeaveEvent(QGraphicsSceneHoverEvent*)
{
    if (marker->hovered) {
        marker->hovered = false;
        marker->update();
    }
}

GuideLine::GuideLine(QGraphicsItem* parent) : QGraphicsPathItem(parent)
{
    // The guide runs beneath its parent and takes no mouse buttons, so a press on it goes to what
    // lies below.
    setFlag(QGraphicsItem::ItemStacksBehindParent);
    setAcceptedMouseButtons(Qt::NoButton);
}

void GuideLine::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    painter->setRenderHint(QPainter::Antialiasing);
    QGraphicsPathItem::paint(painter, option, widget);
}

} // namespace velqa
