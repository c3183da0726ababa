/*
 * Declares a text item that follows an anchor beside its marker, and a path item for the line
 * between them. The label holds the state of a running drag and of a running edit, which its mouse
 * and focus handlers pass to one another.
 */
#pragma once
// The editable text label of a number marker and the guide line that joins them.

#include <QGraphicsPathItem>
#include <QGraphicsTextItem>
#include <QVariantMap>

#include <optional>

namespace velqa {

class NumberItem;

class NumberLabel : public QGraphicsTextItem {
  public:
    explicit NumberLabel(NumberItem* marker);

    void reposition();
    void start_editing();
    void update_cursor();
    bool is_editing() const;

    NumberItem* marker;
    // Middle of the label's left edge in the marker's coordinates; call reposition() after
    // changing it.
    QPointF anchor;
    // Set together with anchor_at_press from a left press to the release; empty means that no drag
    // runs, and moves are ignored.
    std::optional<QPointF> press_scene_pos;
    std::optional<QPointF> anchor_at_press;
    bool moved = false;
    // True while an edit waits for its window to become active again.
    bool keep_editing = false;
    // Label state at the start of the edit, handed to the marker when the edit ends.
    QVariantMap state_before;

  protected:
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent*) override { hover(); }
    void hoverMoveEvent(QGraphicsSceneHoverEvent*) override { hover(); }
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;

  private:
    void hover();
};

class GuideLine : public QGraphicsPathItem {
  public:
    explicit GuideLine(QGraphicsItem* parent);
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
};

} // namespace velqa
