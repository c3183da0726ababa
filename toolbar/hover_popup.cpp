/*
 * Places a focus-free tool window next to a panel and hides it after a delay or together with its
 * parent. show_for cancels a pending hide, fits the size, asks popup_position for a spot and shows
 * the window. Entering the popup stops hide_timer and leaving restarts it, so the pointer can
 * cross the gap from the anchor if it arrives before the timer fires.
 */
#include "toolbar/hover_popup.h"

#include "toolbar/frosted_background.h"
#include "toolbar/panel_helpers.h"
#include "ui/ui_scale_manager.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace velqa {

HoverPopup::HoverPopup(QWidget* parent) : QWidget(parent)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("HoverPopup"));
    install_system_frame_remover(this);
    // Virtual, but inside this constructor the call reaches HoverPopup's own version; an override
    // in a subclass does not run yet.
    apply_style();
    hide_timer.setSingleShot(true);
    hide_timer.setInterval(260);
    connect(&hide_timer, &QTimer::timeout, this, &QWidget::hide);
    if (parent != nullptr)
        parent->installEventFilter(this);
}

void HoverPopup::set_extra_style(const QString& text)
{
    extra_style_ = text;
    apply_style();
}

void HoverPopup::apply_style()
{
    setStyleSheet(
        themed_panel_sheet(QStringLiteral("#HoverPopup { background: transparent; border: none; }") + extra_style_));
}

void HoverPopup::show_for(QWidget* panel, QWidget* anchor)
{
    hide_timer.stop();
    // Must precede popup_position, which reads the popup's current width and height.
    adjustSize();
    move(popup_position(panel, anchor));
    show();
    raise();
}

QPoint HoverPopup::popup_position(QWidget* panel, QWidget* anchor) const
{
    const int gap = ui_px(4);
    const int top = panel->mapToGlobal(QPoint(0, 0)).y();
    // With the panel's top at 100, its height 40 and a gap of 4, below is 143; a popup 30 high
    // gets 66 for above.
    const int below = top + panel->height() - 1 + gap;
    const int above = top - height() - gap;
    int preferred = below;
    int alternative = above;
    auto* owner = panel->property("owner_toolbar").value<QWidget*>();
    // A panel that sits above its toolbar opens the popup upwards, so that it does not cover the
    // toolbar.
    if (owner != nullptr && top < owner->mapToGlobal(QPoint(0, 0)).y())
        std::swap(preferred, alternative);

    const QPoint anchor_top_left = anchor->mapToGlobal(QPoint(0, 0));
    QScreen* screen = QGuiApplication::screenAt(anchor_top_left);
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen->availableGeometry();

    // The other side is taken without a fit test; the clamping below then pulls it into the screen
    // area.
    int y = preferred >= area.top() && preferred + height() <= area.bottom() ? preferred : alternative;
    int x = anchor_top_left.x() + anchor->width() / 2 - width() / 2;
    // The outer max wins when the popup is wider than the area, so its left edge stays visible.
    x = std::max(area.left(), std::min(x, area.right() - width()));
    y = std::max(area.top(), std::min(y, area.bottom() - height()));
    return {x, y};
}

bool HoverPopup::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Hide)
        hide();
    // Returning false lets the parent still handle the event.
    return false;
}

void HoverPopup::enterEvent(QEnterEvent* event)
{
    hide_timer.stop();
    QWidget::enterEvent(event);
}

void HoverPopup::leaveEvent(QEvent* event)
{
    hide_timer.start(260);
    QWidget::leaveEvent(event);
}

void HoverPopup::paintEvent(QPaintEvent*)
{
    paint_frosted_background(this);
}

} // namespace velqa
