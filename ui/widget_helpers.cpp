#include "ui/widget_helpers.h"

#include <QApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include <vector>

namespace velqa {

namespace {

// A native window followed by its parents and transient parents, up to the first without one.
std::vector<QWindow*> window_chain(QWindow* window)
{
    std::vector<QWindow*> chain;
    for (QWindow* w = window; w; w = w->parent(QWindow::IncludeTransients))
        chain.push_back(w);
    return chain;
}

bool in_chain(const std::vector<QWindow*>& chain, const QWindow* window)
{
    return std::find(chain.begin(), chain.end(), window) != chain.end();
}

} // namespace

QWidget* find_app_modal_window(QWidget* widget)
{
    std::vector<QWindow*> own;
    if (widget)
        own = window_chain(widget->window()->windowHandle());
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible() || top->windowModality() == Qt::NonModal)
            continue;
        QWindow* handle = top->windowHandle();
        if (!handle || in_chain(own, handle))
            continue;
        if (top->windowModality() == Qt::ApplicationModal)
            return top;
        for (QWindow* w : window_chain(handle))
            if (in_chain(own, w))
                return top;
    }
    return nullptr;
}

void close_active_popups()
{
    QWidget* popup = QApplication::activePopupWidget();
    while (popup) {
        popup->close();
        QWidget* next = QApplication::activePopupWidget();
        if (next == popup)
            return;
        popup = next;
    }
}

QList<QWidget*> layout_widgets(QLayout* layout)
{
    QList<QWidget*> widgets;
    if (!layout)
        return widgets;
    for (int i = 0; i < layout->count(); ++i)
        if (QWidget* w = layout->itemAt(i)->widget())
            widgets << w;
    return widgets;
}

QColor contrast_text_color(const QColor& background)
{
    const double luminance = 0.587 * background.green() + 0.299 * background.red() + 0.114 * background.blue();
    return luminance > 150.0 ? QColor(20, 20, 20) : QColor(255, 255, 255);
}

QRect virtual_desktop_geometry()
{
    QRect united;
    for (const QScreen* screen : QGuiApplication::screens())
        united = united.united(screen->geometry());
    return united;
}

} // namespace velqa
