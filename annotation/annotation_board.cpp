#include "annotation/annotation_board.h"

#include <QPainter>

namespace velqa {

AnnotationBoard::AnnotationBoard(const QColor& color) : QWidget(nullptr), color_(color)
{
    // Like the layer above it, the board stays out of the window manager's hands, so that its
    // stacking is the program's own.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                   Qt::BypassWindowManagerHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
}

void AnnotationBoard::set_color(const QColor& color)
{
    color_ = color;
    update();
}

void AnnotationBoard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), color_);
}

} // namespace velqa
