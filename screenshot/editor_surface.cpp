#include "screenshot/editor_surface.h"

#include <QBackingStore>
#include <QCloseEvent>
#include <QPaintDevice>
#include <QPainter>

namespace velqa {

EditorSurface::EditorSurface() : QWidget(nullptr)
{
    // Bypassing the window manager keeps the editor above docks and panels too; the editor then
    // takes the keyboard itself when it is activated.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint);
    setAttribute(Qt::WA_TranslucentBackground, false);
    // The editor covers the whole window: filling it first would only be painted over.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

EditorSurface::~EditorSurface()
{
    while (QWidget* child = findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        delete child;
}

void EditorSurface::prepare(const QRect& geometry)
{
    if (!geometry.isValid())
        return;
    setGeometry(geometry);
    winId();
    QBackingStore* store = backingStore();
    if (!store)
        return;
    const QRect area(QPoint(0, 0), geometry.size());
    store->resize(area.size());
    store->beginPaint(area);
    if (QPaintDevice* device = store->paintDevice()) {
        QPainter painter(device);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(area, Qt::black);
    }
    store->endPaint();
}

void EditorSurface::attach(QWidget* content, const QRect& geometry)
{
    content_ = content;
    setGeometry(geometry);
    if (!content)
        return;
    if (content->parentWidget() != this)
        content->setParent(this);
    content->setGeometry(rect());
}

void EditorSurface::show_with(const QWidget* content, bool visible)
{
    if (!content || content != content_)
        return;
    setVisible(visible);
}

void EditorSurface::closeEvent(QCloseEvent* event)
{
    event->ignore();
    if (content_)
        content_->close();
    else
        hide();
}

void EditorSurface::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (content_)
        content_->setGeometry(rect());
}

} // namespace velqa
