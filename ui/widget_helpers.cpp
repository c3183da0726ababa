/*
 * Answers questions about windows, layouts, colours and screens that Qt does not answer in one
 * call. Modal blocking is worked out by comparing chains of native windows, and text colours are
 * chosen by brightness or by contrast ratio. The functions keep no state between calls.
 */
#include "ui/widget_helpers.h"

#include <QApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include <vector>

#include <algorithm>
#include <cmath>

namespace velqa {

namespace {

// A native window followed by its parents and transient parents, up to the first without one.
std::vector<QWindow*> window_chain(QWindow* window)
{
    // Stays empty for a null window, as with a widget whose native window has not been created
    // yet.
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
    // While this is empty, only an application-modal window can be found, because the window-modal
    // test below needs a common member.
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
        // A window-modal dialog counts as blocking when its chain meets the widget's anywhere, so
        // a dialog also blocks other windows that share its parent.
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
        // A popup may refuse to close and stay active; without this test the loop would never end.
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

// Each channel is made linear before weighting, since sRGB values are not proportional to light.
// Black gives 0 and white 1.
double relative_luminance(const QColor& colour)
{
    const auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

// The lighter colour is always the numerator, so the order of arguments does not matter: white and
// black give 1.05 / 0.05 = 21.
double contrast_ratio(const QColor& a, const QColor& b)
{
    const double la = relative_luminance(a);
    const double lb = relative_luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Works on the raw 0 to 255 channels and can disagree with readable_text_color. Pure green gives
// 0.587 * 255 = 149.7, just under the limit, hence white text, while the contrast ratio favours
// dark.
QColor contrast_text_color(const QColor& background)
{
    const double luminance = 0.587 * background.green() + 0.299 * background.red() + 0.114 * background.blue();
    return luminance > 150.0 ? QColor(20, 20, 20) : QColor(255, 255, 255);
}

QColor readable_text_color(const QColor& background)
{
    // Whichever of the two reads better by the contrast ratio readable text is measured by: a
    // light accent such as the default turquoise takes dark text, a deep one white.
    const QColor dark(20, 20, 20);
    const QColor light(255, 255, 255);
    // A tie goes to white.
    return contrast_ratio(dark, background) > contrast_ratio(light, background) ? dark : light;
}

QRect virtual_desktop_geometry()
{
    QRect united;
    for (const QScreen* screen : QGuiApplication::screens())
        united = united.united(screen->geometry());
    // Screens placed left of or above the primary one give the rectangle a negative origin.
    return united;
}

} // namespace velqa
