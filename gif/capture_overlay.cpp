/*
 * Draws a coloured frame around the capture rectangle in a translucent window that stays on top,
 * and lets the user resize the rectangle by its edges. The window is kMargin larger than the
 * rectangle on each side, so each change of rect_ is followed by a matching setGeometry. While
 * interactive, a press picks an edge, moves recompute the rectangle from its state at the press,
 * and the release announces the result through rect_changed. Otherwise the input region is empty
 * and the pointer reaches whatever lies below.
 */
#include "gif/capture_overlay.h"

#include "platform/integration.h"
#include "platform/window_system.h"

#include <QHash>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <cstdlib>

namespace velqa {

namespace {

const QColor& idle_colour()
{
    static const QColor colour(QStringLiteral("#2196F3"));
    return colour;
}

const QColor& recording_colour()
{
    static const QColor colour(QStringLiteral("#F44336"));
    return colour;
}

const QColor& paused_colour()
{
    static const QColor colour(QStringLiteral("#E5AD32"));
    return colour;
}

// The frame's edge bands, where the pointer grabs an edge: 4 pixels either side of the stroke's
// middle line.
constexpr int kBand = 2 * CaptureOverlay::kMargin + 1;

// With a margin of 4, a 200 x 100 rectangle at (100, 50) gives a 208 x 108 window at (96, 46).
QRect grown(const QRect& rect)
{
    return rect.adjusted(-CaptureOverlay::kMargin, -CaptureOverlay::kMargin, CaptureOverlay::kMargin,
                         CaptureOverlay::kMargin);
}

QPoint rounded(QPointF p)
{
    return {int(std::round(p.x())), int(std::round(p.y()))};
}

} // namespace

CaptureOverlay::CaptureOverlay(const QRect& rect, QWidget* parent)
    : QWidget(parent), rect_(rect), colour_(idle_colour())
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    // Without tracking, Qt sends move events only while a button is held, and the cursor could not
    // change as the pointer hovers over an edge.
    setMouseTracking(true);
    setGeometry(grown(rect_));
}

void CaptureOverlay::set_interactive(bool on)
{
    if (interactive_ == on)
        return;
    interactive_ = on;
    apply_input_region();
    update();
}

// Click-through: an empty input region; interactive: only the edge bands take the pointer, the
// inside stays usable below.
void CaptureOverlay::apply_input_region()
{
    // Before the native window exists there is nothing to set the region on, and winId() would
    // force its creation. showEvent applies the current mode later.
    if (!testAttribute(Qt::WA_WState_Created))
        return;
    ++input_region_writes_;
    platform::integration().window_system()->set_input_region(
        winId(), interactive_ ? platform::border_rects(size(), kBand) : std::vector<QRect>{});
}

void CaptureOverlay::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    apply_input_region();
}

void CaptureOverlay::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The bands are computed from the window size and must follow it. The empty region of the
    // other mode is the same at every size.
    if (interactive_)
        apply_input_region();
}

void CaptureOverlay::set_state_colour(bool active, bool paused)
{
    // Inactive wins over paused: with active false the idle colour is used whatever paused says.
    colour_ = !active ? idle_colour() : paused ? paused_colour() : recording_colour();
    update();
}

// Moves the frame without emitting rect_changed, so the owner can call it without hearing its own
// change back.
void CaptureOverlay::set_rect(const QRect& rect)
{
    rect_ = rect;
    setGeometry(grown(rect_));
    update();
}

void CaptureOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colour_, 3.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    // The stroke covers the window's pixels 2 to 4 from each edge: the rectangle's outermost
    // pixels, which are not recorded, and the two just outside them.
    painter.drawRect(QRectF(3.5, 3.5, width() - 7, height() - 7));
}

QString CaptureOverlay::edge_at(QPoint point, int width, int height)
{
    const int x = point.x(), y = point.y();
    // Each edge is measured from the rectangle's border, kMargin inside the window. With a margin
    // of 4 and a width of 208, x from 0 to 8 is near the left and 200 to 208 near the right.
    const bool near_left = std::abs(x - kMargin) <= kMargin;
    const bool near_right = std::abs(x - (width - kMargin)) <= kMargin;
    const bool near_top = std::abs(y - kMargin) <= kMargin;
    const bool near_bottom = std::abs(y - (height - kMargin)) <= kMargin;
    const bool inner_x = kMargin <= x && x <= width - kMargin;
    const bool inner_y = kMargin <= y && y <= height - kMargin;
    // Corners come before sides because a corner point is near two edges. In a 208 x 108 window
    // (3, 6) gives "tl", while (3, 50) gives "l".
    if (near_top && near_left)
        return QStringLiteral("tl");
    if (near_top && near_right)
        return QStringLiteral("tr");
    if (near_bottom && near_left)
        return QStringLiteral("bl");
    if (near_bottom && near_right)
        return QStringLiteral("br");
    if (near_left && inner_y)
        return QStringLiteral("l");
    if (near_right && inner_y)
        return QStringLiteral("r");
    if (near_top && inner_x)
        return QStringLiteral("t");
    if (near_bottom && inner_x)
        return QStringLiteral("b");
    return {};
}

QRect CaptureOverlay::dragged_rect(const QRect& start, const QString& edge, QPoint delta)
{
    QRect r = start;
    // The letters are tested one by one, so a corner such as "tl" moves two sides and a plain edge
    // only one.
    if (edge.contains(QLatin1Char('l')))
        r.setLeft(r.left() + delta.x());
    if (edge.contains(QLatin1Char('r')))
        r.setRight(r.right() + delta.x());
    if (edge.contains(QLatin1Char('t')))
        r.setTop(r.top() + delta.y());
    if (edge.contains(QLatin1Char('b')))
        r.setBottom(r.bottom() + delta.y());
    // QRect's right() is left() + width - 1, hence the + 1 when measuring the width and the - 1
    // when setting the minimum.
    if (r.right() - r.left() + 1 < kMinimumSide)
        r.setRight(r.left() + kMinimumSide - 1);
    if (r.bottom() - r.top() + 1 < kMinimumSide)
        r.setBottom(r.top() + kMinimumSide - 1);
    return r.normalized();
}

Qt::CursorShape CaptureOverlay::cursor_for_edge(const QString& edge)
{
    static const QHash<QString, Qt::CursorShape> table = {
        {QStringLiteral("t"), Qt::SizeVerCursor},    {QStringLiteral("b"), Qt::SizeVerCursor},
        {QStringLiteral("l"), Qt::SizeHorCursor},    {QStringLiteral("r"), Qt::SizeHorCursor},
        {QStringLiteral("tl"), Qt::SizeFDiagCursor}, {QStringLiteral("br"), Qt::SizeFDiagCursor},
        {QStringLiteral("tr"), Qt::SizeBDiagCursor}, {QStringLiteral("bl"), Qt::SizeBDiagCursor},
    };
    // An empty edge is not in the table and gives the arrow, which also restores the cursor once
    // the pointer leaves an edge.
    return table.value(edge, Qt::ArrowCursor);
}

void CaptureOverlay::mousePressEvent(QMouseEvent* event)
{
    if (!interactive_) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QString edge = edge_at(rounded(event->position()), width(), height());
    if (edge.isEmpty())
        return;
    drag_edge_ = edge;
    // Kept in global coordinates, because dragging the left or top edge moves the window itself
    // and local positions would shift with it.
    press_position_ = rounded(event->globalPosition());
    press_rect_ = rect_;
}

void CaptureOverlay::mouseMoveEvent(QMouseEvent* event)
{
    if (!interactive_) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    if (drag_edge_.isEmpty()) {
        setCursor(cursor_for_edge(edge_at(rounded(event->position()), width(), height())));
        return;
    }
    // Computed from the rectangle at the press, not from the previous move, so rounding does not
    // add up and a side held at its minimum follows the pointer again when it comes back.
    rect_ = dragged_rect(press_rect_, drag_edge_, rounded(event->globalPosition()) - press_position_);
    setGeometry(grown(rect_));
    update();
}

void CaptureOverlay::mouseReleaseEvent(QMouseEvent* event)
{
    if (!drag_edge_.isEmpty()) {
        // Cleared before the signal, so a slot already finds the drag ended. The signal is also
        // sent for a press and release without movement, with the rectangle unchanged.
        drag_edge_.clear();
        emit rect_changed(rect_);
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace velqa
