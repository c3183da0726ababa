/*
 * Gives windows without a system frame their resizing, moving and title bar, and holds back
 * painting until layouts have settled. FramelessWindow and FramelessDialog each fill in a
 * NativeFrame and call its install, which creates a single PaintGate. The gate filters the
 * application's events: layout requests mark the window as pending, and presses near an edge start
 * a resize. Update requests pass through the window's event override, which asks the gate whether
 * to skip them. Both classes hand the remaining work to the same free helpers, and frame.window
 * has to be set before install runs.
 */
#include "ui/kit/frameless_window.h"

#include "platform/integration.h"
#include "platform/window_system.h"
#include "ui/color_text.h"
#include "ui/i18n.h"
#include "ui/kit/kit_style.h"
#include "ui/ui_theme_manager.h"

#include <QApplication>
#include <QBackingStore>
#include <QChildEvent>
#include <QCursor>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWindow>

namespace velqa {

// A 100 by 100 rectangle at the origin with b = 5 has its left border at x 0 to 4 and its right
// one at 95 to 99, so both are five pixels wide. The point (2, 3) satisfies both the top and the
// left test, and answers top left because corners are tried first. Points outside the rectangle
// also count as border, since each side is tested against one limit only. Where the rectangle is
// narrower than two borders, left wins over right and top over bottom.
int frame_hit_test(int x, int y, int left, int top, int right, int bottom, int b)
{
    const bool at_top = y < top + b;
    const bool at_bottom = y >= bottom - b;
    const bool at_left = x < left + b;
    const bool at_right = x >= right - b;
    if (at_top && at_left)
        return kHitTopLeft;
    if (at_top && at_right)
        return kHitTopRight;
    if (at_bottom && at_left)
        return kHitBottomLeft;
    if (at_bottom && at_right)
        return kHitBottomRight;
    if (at_left)
        return kHitLeft;
    if (at_right)
        return kHitRight;
    if (at_top)
        return kHitTop;
    if (at_bottom)
        return kHitBottom;
    return kHitNone;
}

Qt::Edges frame_hit_edges(int hit)
{
    switch (hit) {
    case kHitLeft:
        return Qt::LeftEdge;
    case kHitRight:
        return Qt::RightEdge;
    case kHitTop:
        return Qt::TopEdge;
    case kHitBottom:
        return Qt::BottomEdge;
    case kHitTopLeft:
        return Qt::TopEdge | Qt::LeftEdge;
    case kHitTopRight:
        return Qt::TopEdge | Qt::RightEdge;
    case kHitBottomLeft:
        return Qt::BottomEdge | Qt::LeftEdge;
    case kHitBottomRight:
        return Qt::BottomEdge | Qt::RightEdge;
    // kHitNone and unknown values end up here and give an empty set of edges.
    default:
        return {};
    }
}

namespace {

// The border answer at pos (window coordinates) of a window that is not maximised.
int window_hit_test(const QWidget* window, const QPoint& pos)
{
    if (window->isMaximized())
        return kHitNone;
    // The cast truncates: a ratio of 1.25 gives a border of 6, and 1.5 gives 7.
    const int b = static_cast<int>(5 * window->devicePixelRatioF());
    return frame_hit_test(pos.x(), pos.y(), 0, 0, window->width(), window->height(), b);
}

Qt::CursorShape border_cursor(int hit)
{
    switch (hit) {
    case kHitLeft:
    case kHitRight:
        return Qt::SizeHorCursor;
    case kHitTop:
    case kHitBottom:
        return Qt::SizeVerCursor;
    case kHitTopLeft:
    case kHitBottomRight:
        return Qt::SizeFDiagCursor;
    // This also catches kHitNone, so callers must sort that out first, as set_border_cursor does.
    default:
        return Qt::SizeBDiagCursor;
    }
}

void set_title_bar(QWidget* window, QPointer<TitleBar>& current, TitleBar* bar)
{
    // Setting the current bar again must not delete it. A replaced bar disappears at once but
    // lives until control is back in the event loop, so the call may come from one of its own
    // handlers.
    if (current && current != bar) {
        current->hide();
        current->deleteLater();
    }
    // Assigned before setParent, so that the child event caused by the reparenting already finds
    // this bar as the current one.
    current = bar;
    if (!bar)
        return;
    bar->setParent(window);
    bar->raise();
    bar->resize(window->width(), bar->height());
    // Needed because changing the parent hides a widget.
    bar->show();
}

// A new child is stacked above its siblings, so the bar has to be raised again after each one. The
// child may still be under construction at this moment, so only its address and its widget flag
// are used.
void raise_title_bar_over(QChildEvent* event, TitleBar* bar)
{
    if (event->type() != QEvent::ChildAdded || !bar)
        return;
    if (event->child()->isWidgetType() && event->child() != bar)
        bar->raise();
}

void fit_title_bar(QWidget* window, TitleBar* bar)
{
    if (bar)
        bar->resize(window->width(), bar->height());
}

// Between a new window's show and its first expose the window manager frames and maps it, a wait
// of some milliseconds. The first paint would make the window's surface and, on a translucent
// window, clear all of it, faulting in every page of a fresh shared-memory image: 2 to 3 ms of the
// frame's way to the screen. The surface is made and cleared in the wait instead, from a zero
// timer so that the map request goes out first; the first paint draws the whole window over it
// all the same.
void prepare_surface(QWidget* window)
{
    // A store that already has the window's size may hold a painted frame, which a second clearing
    // would wipe.
    QBackingStore* store = window->backingStore();
    if (!store || window->size().isEmpty() || store->size() == window->size())
        return;
    store->resize(window->size());
    store->beginPaint(QRegion(QRect(QPoint(0, 0), window->size())));
    store->endPaint();
}

// The gate is asked about update requests only; any other event leaves its counters alone. A true
// answer means the caller must report the event as handled and not pass it to its base class.
bool gated_event(QWidget* window, NativeFrame& frame, QEvent* event, bool* handled)
{
    Q_UNUSED(window);
    *handled = event->type() == QEvent::UpdateRequest && frame.gate_update_request();
    return *handled;
}

} // namespace

PaintGate::PaintGate(QWidget* window) : QObject(window), window(window)
{
    // The filter sits on the application because layout requests and presses go to child widgets,
    // where a filter on the window would miss them. It therefore sees other windows' events too,
    // and each handler has to compare widget->window() first.
    qApp->installEventFilter(this);
}

PaintGate::~PaintGate()
{
    // Override cursors are application-wide, so a window destroyed with the pointer on its border
    // would otherwise leave the resize cursor behind.
    set_border_cursor(kHitNone);
}

bool PaintGate::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::LayoutRequest) {
        if (watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            // Hidden widgets do not hold up painting. The request is only noted here and still
            // reaches its widget.
            if (widget->window() == window && widget->isVisible())
                pending = true;
        }
        return false;
    }
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::Leave) {
        if (watched->isWidgetType())
            return handle_border_mouse(static_cast<QWidget*>(watched), event);
    }
    return false;
}

// Returns true, which swallows the event, only for a left press that started a resize. Moves and
// leaves always travel on to their widget.
bool PaintGate::handle_border_mouse(QWidget* widget, QEvent* event)
{
    if (widget->window() != window)
        return false;
    if (event->type() == QEvent::Leave) {
        // Leaving a child usually means entering another part of the same window, where the next
        // move settles the cursor.
        if (widget == window)
            set_border_cursor(kHitNone);
        return false;
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    // Window coordinates, not global ones: they stay right while the window manager's view of
    // the window's position is still arriving.
    const QPoint p = widget->mapTo(window, mouse->position().toPoint());
    const int hit = resizable && resizable() && !window->isFullScreen() ? window_hit_test(window, p) : kHitNone;
    if (event->type() == QEvent::MouseMove) {
        // With a button held a drag is under way, and the cursor stays as it is.
        if (mouse->buttons() == Qt::NoButton)
            set_border_cursor(hit);
        return false;
    }
    if (hit == kHitNone || mouse->button() != Qt::LeftButton || !window->windowHandle())
        return false;
    // Restored before the resize starts, because the window manager may then keep the moves and
    // leaves that would otherwise restore it. If the resize is refused, the result is false and
    // the press goes to the widget below.
    set_border_cursor(kHitNone);
    return window->windowHandle()->startSystemResize(frame_hit_edges(hit));
}

// Keeps at most one override cursor of this gate on Qt's stack. Going from left to top left pops
// one and pushes another, going inside just pops, and moving along the same edge does nothing.
void PaintGate::set_border_cursor(int hit)
{
    if (hit == cursor_hit_)
        return;
    if (cursor_hit_ != kHitNone)
        QGuiApplication::restoreOverrideCursor();
    if (hit != kHitNone)
        QGuiApplication::setOverrideCursor(QCursor(border_cursor(hit)));
    cursor_hit_ = hit;
}

// If layout requests arrive before every update, deferrals climbs from 0 to 8 over eight skipped
// requests; the ninth is let through and resets the count. A request with nothing pending passes
// at once and also resets it.
bool PaintGate::gate_update_request()
{
    if (pending && deferrals < kMaxDeferrals) {
        pending = false;
        ++deferrals;
        // Low priority lets layout requests already posted at normal priority go first. Without
        // this replacement the skipped paint would be lost.
        QCoreApplication::postEvent(window, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
        return true;
    }
    pending = false;
    deferrals = 0;
    return false;
}

void NativeFrame::install()
{
    // One gate per window: a second install (after a change of the window flags) keeps it.
    if (!gate) {
        gate = new PaintGate(window);
        // Reads the flag at each press or move, so it can be changed after install. The closure
        // holds this frame's address, so the frame must stay where it is.
        gate->resizable = [this] { return resizable; };
    }
    // Changing the flags hides a visible window, which then has to be shown again.
    window->setWindowFlags(window->windowFlags() | Qt::FramelessWindowHint);
    // Creates the native window now, so that callers can reach it before the first show, the way
    // showing it would. Not through winId(): that also marks the window native, and Qt then makes
    // every other child of the window's parent native; a pin's border overlay, which lets the
    // pointer through only as a plain child, would then take every press meant for the pin.
    window->createWinId();
}

int NativeFrame::hit_test(const QPoint& pos) const
{
    return resizable ? window_hit_test(window, pos) : kHitNone;
}

TitleBarButton::TitleBarButton(QWidget* parent) : QAbstractButton(parent)
{
    setFixedSize(46, 32);
    setCursor(Qt::ArrowCursor);
}

std::pair<QColor, QColor> TitleBarButton::state_colors() const
{
    if (isDown())
        return {foreground_pressed, background_pressed};
    if (underMouse())
        return {foreground_hover, background_hover};
    return {foreground_normal, background_normal};
}

void TitleBarButton::enterEvent(QEnterEvent*)
{
    // The colours depend on underMouse() at paint time, so entering and leaving each need a
    // repaint.
    update();
}

void TitleBarButton::leaveEvent(QEvent*)
{
    update();
}

void TitleBarButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), state_colors().second);
}

void toggle_maximized(QWidget* window)
{
    if (!window)
        return;
    if (window->isMaximized())
        window->showNormal();
    else
        window->showMaximized();
}

namespace {
const char kTitleBarContext[] = "TitleBar";
} // namespace

TitleBar::TitleBar(QWidget* window) : QWidget(window)
{
    layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addStretch(1);
    setFixedHeight(32);
    minimize_button = new TitleBarButton(this);
    maximize_button = new TitleBarButton(this);
    close_button = new TitleBarButton(this);
    for (TitleBarButton* button : {minimize_button, maximize_button, close_button})
        layout->addWidget(button, 0, Qt::AlignRight);
    connect_caption_buttons();
    // State changes are sent to the window and not to the bar. The window is looked up once, here,
    // so the bar has to be constructed inside the window it will serve.
    if (QWidget* top = this->window())
        top->installEventFilter(this);
}

// The middle button's name depends on the window state, so this runs after state changes as well
// as language changes. All three buttons must exist, even if hidden.
void TitleBar::name_caption_buttons()
{
    minimize_button->setAccessibleName(velqa::tr("Minimize", kTitleBarContext));
    maximize_button->setAccessibleName(window()->isMaximized() ? velqa::tr("Restore", kTitleBarContext)
                                                               : velqa::tr("Maximize", kTitleBarContext));
    close_button->setAccessibleName(velqa::tr("Close", kTitleBarContext));
}

void TitleBar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        name_caption_buttons();
    QWidget::changeEvent(event);
}

// The window is looked up at each click, so the buttons act on whichever window holds the bar by
// then. Replacement buttons need this call again, as the connections belong to the old ones.
void TitleBar::connect_caption_buttons()
{
    connect(minimize_button, &QAbstractButton::clicked, this, [this] { window()->showMinimized(); });
    connect(maximize_button, &QAbstractButton::clicked, this, [this] { toggle_maximized(window()); });
    connect(close_button, &QAbstractButton::clicked, this, [this] { window()->close(); });
    name_caption_buttons();
}

// Labels and empty space drag the window; a button does not.
bool TitleBar::can_drag_at(const QPoint& pos) const
{
    QWidget* child = childAt(pos);
    return !child || !qobject_cast<QAbstractButton*>(child);
}

bool TitleBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window() && event->type() == QEvent::WindowStateChange) {
        update_maximize_button();
        name_caption_buttons();
    }
    return false;
}

void TitleBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && can_drag_at(event->position().toPoint())) {
        if (QWindow* handle = window()->windowHandle())
            handle->startSystemMove();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void TitleBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && double_click_maximizes && can_drag_at(event->position().toPoint())) {
        toggle_maximized(window());
        event->accept();
        return;
    }
    // QWidget's default treats a double click as another press and calls mousePressEvent, so on a
    // bar that does not maximise it can start a move.
    QWidget::mouseDoubleClickEvent(event);
}

FramelessWindow::FramelessWindow(QWidget* parent, WindowSurface surface) : QWidget(parent)
{
    // Has to come before install, which creates the native window.
    if (surface == WindowSurface::translucent)
        setAttribute(Qt::WA_TranslucentBackground);
    frame.window = this;
    frame.install();
    setTitleBar(new TitleBar(this));
}

void FramelessWindow::setTitleBar(TitleBar* bar)
{
    set_title_bar(this, title_bar, bar);
}

bool FramelessWindow::event(QEvent* event)
{
    bool handled = false;
    if (gated_event(this, frame, event, &handled))
        return true;
    return QWidget::event(event);
}

void FramelessWindow::setVisible(bool visible)
{
    QWidget::setVisible(visible);
    // With this as the timer's context, a window deleted in the meantime cancels the call.
    if (visible)
        QTimer::singleShot(0, this, [this] { prepare_surface(this); });
}

void FramelessWindow::childEvent(QChildEvent* event)
{
    QWidget::childEvent(event);
    raise_title_bar_over(event, title_bar);
}

void FramelessWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fit_title_bar(this, title_bar);
}

FramelessDialog::FramelessDialog(QWidget* parent, WindowSurface surface) : QDialog(parent)
{
    if (surface == WindowSurface::translucent)
        setAttribute(Qt::WA_TranslucentBackground);
    frame.window = this;
    frame.install();
    auto* bar = new TitleBar(this);
    // Hidden rather than deleted, since the naming code still uses both pointers.
    bar->minimize_button->hide();
    bar->maximize_button->hide();
    bar->double_click_maximizes = false;
    setTitleBar(bar);
}

void FramelessDialog::setTitleBar(TitleBar* bar)
{
    set_title_bar(this, title_bar, bar);
}

void FramelessDialog::set_stays_on_top()
{
    // Changing the flag hides a visible dialog. install then makes sure that a native window
    // exists again, and keeps the gate.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    frame.install();
}

bool FramelessDialog::event(QEvent* event)
{
    bool handled = false;
    if (gated_event(this, frame, event, &handled))
        return true;
    return QDialog::event(event);
}

void FramelessDialog::setVisible(bool visible)
{
    QDialog::setVisible(visible);
    if (visible)
        QTimer::singleShot(0, this, [this] { prepare_surface(this); });
}

void FramelessDialog::childEvent(QChildEvent* event)
{
    QDialog::childEvent(event);
    raise_title_bar_over(event, title_bar);
}

void FramelessDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    fit_title_bar(this, title_bar);
}

bool frosted_surfaces_available()
{
    return QGuiApplication::platformName() == QLatin1String("offscreen") ||
           platform::integration().window_system()->compositor_running();
}

// The surface is chosen in the initialiser because the base constructor already creates the native
// window. A compositor that starts or stops later does not change this dialog.
FrostedFramelessDialog::FrostedFramelessDialog(QWidget* parent)
    : FramelessDialog(parent, frosted_surfaces_available() ? WindowSurface::translucent : WindowSurface::opaque)
{
    corner_radius = 8;
    connect(UIThemeManager::instance(), &UIThemeManager::theme_changed, this, qOverload<>(&QWidget::update));
}

int FrostedFramelessDialog::surface_radius() const
{
    // Asks the attribute and not the compositor, so the radius always matches the kind of window
    // that was made.
    return testAttribute(Qt::WA_TranslucentBackground) ? corner_radius : 0;
}

void FrostedFramelessDialog::paintEvent(QPaintEvent*)
{
    paint_window_surface(this, surface_radius());
}

} // namespace velqa
