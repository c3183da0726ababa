#include "canvas/tool_cursor.h"

#include "canvas/canvas_scene.h"
#include "canvas/canvas_view.h"
#include "canvas/items/number_item.h"
#include "canvas/items/numbering.h"
#include "canvas/selection_item.h"
#include "canvas/tools/mosaic_tool.h"
#include "canvas/tools/tool_controller.h"
#include "settings/tool_settings_manager.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionGraphicsItem>

#include <algorithm>
#include <cmath>

namespace velqa {

namespace {

int cursor_size(double width, double factor, double scale)
{
    return std::max(static_cast<int>(width * factor * scale), 4);
}

QCursor number_cursor(int size, const ToolController* style, const QGraphicsScene* scene)
{
    const QColor color = style ? color_with_opacity(style->color, style->opacity) : QColor(Qt::red);
    const int next = next_number_value(scene);
    const double diameter = 2 * clamp_setting_number(size, 6, 72);
    const QString number_style = style ? number_tool_style(*style) : normalize_number_style("solid");
    const int side = static_cast<int>(2 * diameter + 2 * size + 10);
    const double centre = side / 2.0;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(centre, centre);
        NumberItem marker(next, QPointF(0, 0), diameter, color, number_style);
        QStyleOptionGraphicsItem option;
        marker.paint(&painter, &option, nullptr);
    }
    return QCursor(QPixmap::fromImage(image), static_cast<int>(centre), static_cast<int>(centre));
}

} // namespace

QCursor brush_cursor(int size, const QColor& color)
{
    const int a = std::max(4, size);
    const int side = a + 28;
    const double c = side / 2.0;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const int corner = static_cast<int>(c - a / 2.0);
        painter.setPen(QPen(Qt::white, 1));
        painter.setBrush(color);
        painter.drawEllipse(QRect(corner, corner, a, a));
        const double edge = a / 2.0;
        auto ticks = [&](const QPen& pen) {
            painter.setPen(pen);
            painter.drawLine(QPointF(c, c - edge - 4), QPointF(c, c - edge - 10));
            painter.drawLine(QPointF(c, c + edge + 4), QPointF(c, c + edge + 10));
            painter.drawLine(QPointF(c - edge - 4, c), QPointF(c - edge - 10, c));
            painter.drawLine(QPointF(c + edge + 4, c), QPointF(c + edge + 10, c));
        };
        ticks(QPen(QColor(190, 190, 190), 6, Qt::SolidLine, Qt::RoundCap));
        ticks(QPen(color, 4, Qt::SolidLine, Qt::RoundCap));
    }
    return QCursor(QPixmap::fromImage(image), static_cast<int>(c), static_cast<int>(c));
}

ToolCursor::ToolCursor(CanvasView* view) : view_(view), scene_(view ? view->scene() : nullptr) {}

void ToolCursor::detach()
{
    cursor_.reset();
    view_ = nullptr;
    scene_ = nullptr;
}

QCursor ToolCursor::build(const QString& tool_id, double width) const
{
    const ToolController* style = view_->drawing_style();
    const QColor base = style ? style->color : QColor(Qt::red);
    auto with_alpha = [&](int alpha) {
        QColor color = base;
        color.setAlpha(alpha);
        return color;
    };
    if (tool_id == QLatin1String("pen"))
        return brush_cursor(cursor_size(width, 1, scale_), with_alpha(255));
    if (tool_id == QLatin1String("highlighter")) {
        ToolSettings* record = style && style->settings ? style->settings->find_tool_settings("highlighter") : nullptr;
        if (record && record->value("draw_mode").toString() == QLatin1String("rect"))
            return Qt::CrossCursor;
        return brush_cursor(cursor_size(width, 3, scale_), with_alpha(150));
    }
    if (tool_id == QLatin1String("mosaic")) {
        if (style && MosaicTool::draw_mode_setting(*style) == QLatin1String("rect"))
            return Qt::CrossCursor;
        return brush_cursor(cursor_size(width, 1, scale_), QColor(110, 110, 110, 220));
    }
    if (tool_id == QLatin1String("number"))
        return number_cursor(cursor_size(width, 1, scale_), style, scene_);
    if (tool_id == QLatin1String("text"))
        return Qt::IBeamCursor;
    return Qt::CrossCursor;
}

void ToolCursor::set_on_view(const QCursor& cursor) const
{
    view_->setCursor(cursor);
    if (view_->viewport() != view_)
        view_->viewport()->setCursor(cursor);
    if (QApplication::overrideCursor())
        QApplication::changeOverrideCursor(cursor);
}

void ToolCursor::set_tool(const QString& tool_id, bool force)
{
    if (!view_ || !scene_)
        return;
    if (auto* canvas = dynamic_cast<CanvasScene*>(scene_); canvas && canvas->selection_item()) {
        SelectionItem* frame = canvas->selection_item();
        const bool pointer = tool_id == QLatin1String("cursor");
        frame->setAcceptHoverEvents(pointer);
        frame->setAcceptedMouseButtons(pointer ? Qt::LeftButton : Qt::NoButton);
        if (!pointer)
            frame->unsetCursor();
    }
    if (tool_id == QLatin1String("cursor")) {
        cursor_ = QCursor(Qt::CrossCursor);
        tool_id_ = tool_id;
        apply();
        return;
    }
    const ToolController* style = view_->drawing_style();
    const double width = style ? style->width : 2;
    force = force || tool_id == QLatin1String("number");
    if (!force && tool_id == tool_id_ && valid_ && width == width_) {
        if (cursor_)
            apply();
        return;
    }
    cursor_ = build(tool_id, width);
    tool_id_ = tool_id;
    width_ = width;
    valid_ = true;
    if (view_->tool_cursor_allowed())
        set_on_view(*cursor_);
}

void ToolCursor::invalidate_and_rebuild()
{
    valid_ = false;
    set_tool(tool_id_, false);
}

void ToolCursor::color_changed()
{
    if (tool_id_ == QLatin1String("pen") || tool_id_ == QLatin1String("highlighter") ||
        tool_id_ == QLatin1String("number"))
        invalidate_and_rebuild();
}

void ToolCursor::opacity_changed()
{
    if (tool_id_ == QLatin1String("number"))
        invalidate_and_rebuild();
}

void ToolCursor::refresh()
{
    if (!tool_id_.isEmpty() && tool_id_ != QLatin1String("cursor"))
        invalidate_and_rebuild();
}

void ToolCursor::set_scale(double scale)
{
    const double next = std::max(scale, 0.1);
    if (std::abs(next - scale_) < 0.001)
        return;
    scale_ = next;
    refresh();
}

void ToolCursor::apply()
{
    if (!view_ || !cursor_ || !view_->tool_cursor_allowed())
        return;
    set_on_view(*cursor_);
}

} // namespace velqa
