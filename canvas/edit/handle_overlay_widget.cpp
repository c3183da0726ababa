/*
 * Draws the editing handles of the selected item on a transparent widget laid over the canvas
 * viewport. The handles, their view positions and the hovered one come from the layer editor,
 * reached through the view's smart edit controller on each use because any link in that chain may
 * be null. sync() requests a repaint of the old and new handle areas, and paintEvent() draws them
 * and records in painted_rect_ what a later repaint has to erase. paint_handles() depends only on
 * a painter and an editor, not on the widget.
 */
#include "canvas/edit/handle_overlay_widget.h"

#include "canvas/canvas_view.h"
#include "canvas/edit/layer_editor.h"
#include "canvas/edit/smart_edit_controller.h"
#include "core/logger.h"
#include "ui/kit/fluent_icon.h"
#include "ui/svg_icons.h"
#include "ui/widget_helpers.h"

#include <QFileInfo>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <cmath>

namespace velqa {

namespace {

struct HandleColours {
    QColor pen;
    QColor fill;
};

HandleColours square_colours(bool hovered)
{
    return hovered ? HandleColours{QColor("#00A0FF"), QColor("#007BFF")}
                   : HandleColours{QColor("#007BFF"), QColor("#FFFFFF")};
}

HandleColours circle_colours(bool hovered)
{
    return hovered ? HandleColours{QColor("#00A0FF"), QColor("#007BFF")}
                   : HandleColours{QColor("#007BFF"), QColor(200, 230, 255)};
}

HandleColours diamond_colours(bool hovered)
{
    return hovered ? HandleColours{QColor("#FF6400"), QColor(255, 180, 80)}
                   : HandleColours{QColor("#FF8C00"), QColor("#FFFFFF")};
}

QPen outline_pen(const QColor& colour)
{
    return QPen(QBrush(colour), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

QRectF square_at(QPointF centre, double side)
{
    QRectF r(0, 0, side, side);
    r.moveCenter(centre);
    return r;
}

enum class Group { square, circle, diamond, button, pointer_tip };

// Picks both shape and painting layer. Kinds not named here and not buttons, such as the resize
// corners, ArrowStart and TextScale, end up as squares.
Group group_of(int kind)
{
    if (kind == ArrowControl || kind == ArrowBend)
        return Group::circle;
    if (kind == CornerRadius)
        return Group::diamond;
    if (kind == PointerTip)
        return Group::pointer_tip;
    if (is_button_handle(kind))
        return Group::button;
    return Group::square;
}

void paint_button(QPainter& painter, const EditHandle& handle, QPointF at, bool hovered)
{
    const QColor fill = hovered ? theme_color().lighter(118) : theme_color();
    painter.save();
    painter.setPen(QPen(Qt::white, 1.4));
    painter.setBrush(fill);
    const QRectF square = square_at(at, handle.size);
    painter.drawRect(square);
    // The stroke grows with the button but never drops below 1.4: size 10 gives 1.1 and is raised
    // to 1.4, size 20 gives 2.2.
    QPen glyph(contrast_text_color(fill), std::max(0.11 * handle.size, 1.4));
    glyph.setCapStyle(Qt::RoundCap);
    painter.setPen(glyph);
    painter.setBrush(Qt::NoBrush);
    draw_button_glyph(painter, handle, square.center(), contrast_text_color(fill));
    painter.restore();
}

} // namespace

HandleOverlayWidget::HandleOverlayWidget(CanvasView* view) : QWidget(view->viewport()), view_(view)
{
    // Mouse input passes through to the viewport underneath, so the overlay never takes a press or
    // hover away from the canvas.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(false);
    setGeometry(0, 0, view->viewport()->width(), view->viewport()->height());
    show();
    raise();
}

LayerEditor* HandleOverlayWidget::editor() const
{
    SmartEditController* controller = view_ ? view_->smart_edit() : nullptr;
    return controller ? controller->layer_editor() : nullptr;
}

// Empty without a target or with bounds of no extent, and clipped to the widget. The 3 pixels on
// each side leave room for outlines and antialiasing, which reach beyond the handle's nominal
// edge.
QRect HandleOverlayWidget::handle_area() const
{
    LayerEditor* layers = editor();
    if (!layers || !layers->target())
        return {};
    const QRectF bounds = layers->handles_bounds();
    if (bounds.width() == 0 && bounds.height() == 0)
        return {};
    return bounds.toAlignedRect().adjusted(-3, -3, 3, 3).intersected(rect());
}

void HandleOverlayWidget::sync()
{
    if (!view_)
        return;
    const QRect wanted(0, 0, view_->viewport()->width(), view_->viewport()->height());
    if (geometry() != wanted) {
        setGeometry(wanted);
        // The full update below erases everything drawn so far, so no old area needs to be
        // remembered.
        painted_rect_ = QRect();
        update();
        return;
    }
    // Includes the area painted last time; otherwise handles that moved or vanished would leave
    // their old image behind. This also clears them when the target is gone and handle_area() is
    // empty.
    const QRect area = handle_area().united(painted_rect_);
    if (!area.isEmpty())
        update(area);
}

void HandleOverlayWidget::paintEvent(QPaintEvent* event)
{
    LayerEditor* layers = editor();
    if (layers && layers->target()) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paint_handles(painter, *layers);
    }
    // A repaint may cover just part of the old handles. As long as some of the old rectangle lies
    // outside the repainted region, it stays in painted_rect_ so that the next sync() still erases
    // it; once fully covered, only the current area is kept.
    const QRegion stale = QRegion(painted_rect_).subtracted(event->region());
    painted_rect_ = stale.isEmpty() ? handle_area() : handle_area().united(painted_rect_);
}

void paint_handles(QPainter& painter, LayerEditor& editor)
{
    // Comes first so that the hovered handle, the handle list and the positions read below are up
    // to date.
    editor.refresh();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const std::optional<EditHandle>& hovered = editor.hovered();
    // One pass per group fixes the stacking: later groups cover earlier ones, so buttons lie above
    // resize squares and the pointer tip above everything, whatever the order of handles().
    for (Group group : {Group::square, Group::circle, Group::diamond, Group::button, Group::pointer_tip}) {
        for (const EditHandle& handle : editor.handles()) {
            if (group_of(handle.kind) != group)
                continue;
            const bool hot = hovered && hovered->id == handle.id;
            // The overlay starts at the viewport's origin and has its size, so view positions
            // serve directly as widget coordinates.
            const QPointF at = editor.handle_view_pos(handle);
            const double half = handle.size / 2.0;
            switch (group) {
            case Group::square: {
                const HandleColours c = square_colours(hot);
                painter.setPen(outline_pen(c.pen));
                painter.setBrush(c.fill);
                painter.drawRect(square_at(at, handle.size));
                break;
            }
            case Group::circle:
            case Group::pointer_tip: {
                const HandleColours c = circle_colours(hot);
                painter.setPen(outline_pen(c.pen));
                painter.setBrush(c.fill);
                painter.drawEllipse(at, half, half);
                break;
            }
            case Group::diamond: {
                const HandleColours c = diamond_colours(hot);
                painter.setPen(outline_pen(c.pen));
                painter.setBrush(c.fill);
                const QPointF corners[] = {
                    {at.x(), at.y() - half}, {at.x() + half, at.y()}, {at.x(), at.y() + half}, {at.x() - half, at.y()}};
                painter.drawPolygon(corners, 4, Qt::OddEvenFill);
                break;
            }
            case Group::button:
                paint_button(painter, handle, at, hot);
                break;
            }
        }
    }
    painter.restore();
}

void draw_button_glyph(QPainter& painter, const EditHandle& handle, QPointF centre, const QColor& colour)
{
    const double x = centre.x();
    const double y = centre.y();
    // Half the glyph's basic extent; a button of size 20 gets r = 4.8. Lines use the pen the
    // caller has set, and colour matters just for the filled arrowhead of Rotate.
    const double r = 0.24 * handle.size;
    switch (handle.kind) {
    case NumberIncrement:
        painter.drawLine(QPointF(x - r, y), QPointF(x + r, y));
        painter.drawLine(QPointF(x, y - r), QPointF(x, y + r));
        break;
    case NumberDecrement:
        painter.drawLine(QPointF(x - r, y), QPointF(x + r, y));
        break;
    case DeleteRenumber:
    case Delete:
        painter.drawLine(QPointF(x - r, y - r), QPointF(x + r, y + r));
        painter.drawLine(QPointF(x + r, y - r), QPointF(x - r, y + r));
        break;
    case PointerToggle:
        painter.drawLine(QPointF(x - r, y + r), QPointF(x + r, y - r));
        painter.drawLine(QPointF(x + r, y - r), QPointF(x - 0.1 * r, y - r));
        painter.drawLine(QPointF(x + r, y - r), QPointF(x + r, y + 0.1 * r));
        break;
    case LabelEdit:
        painter.drawLine(QPointF(x, y - 1.15 * r), QPointF(x - 0.95 * r, y + 1.1 * r));
        painter.drawLine(QPointF(x, y - 1.15 * r), QPointF(x + 0.95 * r, y + 1.1 * r));
        painter.drawLine(QPointF(x - 0.5 * r, y + 0.3 * r), QPointF(x + 0.5 * r, y + 0.3 * r));
        break;
    case Rotate: {
        // Qt measures arcs in sixteenths of a degree, counter-clockwise from three o'clock: the
        // start is 1680 / 16 = 105° and the sweep 4800 / 16 = 300°, so the arc ends at 405°, which
        // is 45°.
        painter.drawArc(QRectF(x - r, y - r, 2 * r, 2 * r), 1680, 4800);
        // The same 405° in radians, which puts e on the open end of the arc. The sine is
        // subtracted because y grows downwards. Change this together with the arc's angles, or the
        // arrowhead leaves the line.
        const double theta = 7.0685834705770345;
        const QPointF e(x + r * std::cos(theta), y - r * std::sin(theta));
        const double r2 = 0.95 * r;
        const QPointF along(std::sin(theta), std::cos(theta));
        const QPointF across(std::cos(theta), -std::sin(theta));
        // along points back against the sweep, so the first corner is the tip, 0.5 * r2 ahead of
        // the arc's end, and the other two form the base 0.4 * r2 behind it.
        const QPointF corners[] = {e - 0.5 * r2 * along, e + 0.4 * r2 * along + 0.45 * r2 * across,
                                   e + 0.4 * r2 * along - 0.45 * r2 * across};
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawPolygon(corners, 3, Qt::OddEvenFill);
        painter.restore();
        break;
    }
    default:
        break;
    }
}

QCursor rotate_cursor()
{
    // Built on the first call and kept for the life of the process. That holds for the open-hand
    // fallback as well: an icon file that appears later is not picked up.
    static const QCursor cursor = [] {
        const QString path = resource_path(QStringLiteral("svg/旋转.svg"));
        if (!QFileInfo::exists(path)) {
            log_warning({"旋转光标SVG未找到: {svg_path}，使用默认光标", {{"svg_path", path}}}, "LayerEditor");
            return QCursor(Qt::OpenHandCursor);
        }
        QSvgRenderer renderer(path);
        if (!renderer.isValid()) {
            log_warning({"旋转光标SVG无效，使用默认光标"}, "LayerEditor");
            return QCursor(Qt::OpenHandCursor);
        }
        QPixmap pixmap(23, 23);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        // Ends painting before the pixmap is handed to the cursor.
        painter.end();
        log_debug({"旋转光标已加载: {svg_path}", {{"svg_path", path}}}, "LayerEditor");
        // The hot spot is the middle pixel of the 23 by 23 image, with 11 pixels on either side.
        return QCursor(pixmap, 11, 11);
    }();
    return cursor;
}

} // namespace velqa
