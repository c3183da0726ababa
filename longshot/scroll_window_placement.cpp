/*
 * Checks the window's position twice, both times against the geometry and the captured area in the
 * shared context. on_shown() compares the monitor under the window's centre with the one under the
 * area's centre and may move the window back over the area. The single-shot timer later makes sure
 * that the window is visible and touches some screen, or else centres it on one. stop() cancels
 * only that timer, not a raise already waiting in the event loop.
 */
#include "longshot/scroll_window_placement.h"

#include "core/logger.h"
#include "longshot/floating_toolbar.h"
#include "longshot/preview_panel.h"
#include "longshot/scroll_capture_context.h"
#include "longshot/scroll_preview_card.h"
#include "ui/i18n.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace velqa {

namespace {

constexpr int kPlacementCheckMs = 200;

QString screen_name(const QScreen* screen)
{
    return screen != nullptr ? screen->name() : QStringLiteral("None");
}

void log_placement(const QRect& w, const QScreen* current, const QPoint& capture_centre, const QScreen* expected)
{
    const QPoint centre(w.left() + w.width() / 2, w.top() + w.height() / 2);
    const QScreen* shown_on = current != nullptr ? current : QGuiApplication::primaryScreen();
    const QRect range = shown_on != nullptr ? shown_on->geometry() : QRect();
    log_debug(LogMessage("窗口位置验证:"), kScrollLogTag);
    log_debug(LogMessage("   窗口位置: x={window_x}, y={window_y}", {{"window_x", w.x()}, {"window_y", w.y()}}),
              kScrollLogTag);
    log_debug(LogMessage("   窗口中心: x={cx}, y={cy}", {{"cx", centre.x()}, {"cy", centre.y()}}), kScrollLogTag);
    log_debug(LogMessage("   所在显示器: {current_screen}", {{"current_screen", screen_name(current)}}), kScrollLogTag);
    // right() and bottom() are the last pixel inside, so 1 is added: a monitor 1920 wide from 0
    // logs 0-1920.
    log_debug(LogMessage("   显示器范围: x={x_min}-{x_max}, y={y_min}-{y_max}", {{"x_min", range.left()},
                                                                                 {"x_max", range.right() + 1},
                                                                                 {"y_min", range.top()},
                                                                                 {"y_max", range.bottom() + 1}}),
              kScrollLogTag);
    log_debug(LogMessage("   截图区域中心: x={capture_center_x}, y={capture_center_y}",
                         {{"capture_center_x", capture_centre.x()}, {"capture_center_y", capture_centre.y()}}),
              kScrollLogTag);
    log_debug(LogMessage("   期望显示器: {expected_screen}", {{"expected_screen", screen_name(expected)}}),
              kScrollLogTag);
}

} // namespace

ScrollWindowPlacement::ScrollWindowPlacement(ScrollContext& context, ScrollPreviewCard& preview)
    : context_(context), preview_(preview)
{
    placement_timer_.setSingleShot(true);
    QObject::connect(&placement_timer_, &QTimer::timeout, &context_.window, [this] { on_placement_timer(); });
    // Started here and not in on_shown(), so that a window which was never shown is still found
    // and shown.
    placement_timer_.start(kPlacementCheckMs);
}

void ScrollWindowPlacement::on_shown()
{
    verify_placement();
    // Runs from the event loop after on_shown() has returned, so the toolbar and the card are
    // raised after any move and raise of the window in verify_placement().
    QTimer::singleShot(0, &context_.window, [this] { raise_all(); });
}

void ScrollWindowPlacement::stop()
{
    placement_timer_.stop();
}

void ScrollWindowPlacement::on_placement_timer()
{
    QWidget& window = context_.window;
    if (!window.isVisible()) {
        log_debug(LogMessage("[WARN] 检测到窗口不可见，强制显示"), kScrollLogTag);
        window.show();
        window.raise();
        window.activateWindow();
    }
    // Any overlap passes, even a few pixels: on a single screen 1920 wide from 0, a window at
    // x=1900 stays and one at x=1920 is moved.
    for (const QScreen* s : QGuiApplication::screens())
        if (s->geometry().intersects(window.geometry())) {
            log_debug(LogMessage("[OK] 窗口位置验证通过"), kScrollLogTag);
            return;
        }
    // The area's monitor is preferred, then the primary one if the area's centre lies on none;
    // with no monitor at all the window stays put.
    const QScreen* target = QGuiApplication::screenAt(context_.capture_rect.center());
    if (target == nullptr)
        target = QGuiApplication::primaryScreen();
    if (target == nullptr)
        return;
    const QRect s = target->geometry();
    // Positions are global, so the monitor's own origin is added: 1920 wide from x=1920 with a
    // window of 800 gives 1920 + 560 = 2480.
    const QPoint at(s.left() + (s.width() - window.width()) / 2, s.top() + (s.height() - window.height()) / 2);
    log_debug(LogMessage("[FIX] 强制移动窗口到显示器 {target_screen} 中央: x={new_x}, y={new_y}",
                         {{"target_screen", target->name()}, {"new_x", at.x()}, {"new_y", at.y()}}),
              kScrollLogTag);
    window.move(at);
    window.raise();
    window.activateWindow();
    window.setWindowTitle(tr("Long screenshot - window position corrected", "ScrollCaptureWindow"));
}

void ScrollWindowPlacement::raise_all()
{
    // The window goes first so that the toolbar and the card end up above it.
    context_.window.raise();
    if (context_.toolbar != nullptr)
        context_.toolbar->raise();
    if (PreviewPanel* panel = preview_.panel())
        panel->raise();
}

// A window shown on another monitor than the one holding the captured area goes back over it.
void ScrollWindowPlacement::verify_placement()
{
    QWidget& window = context_.window;
    const QRect w = window.geometry();
    const QPoint centre(w.left() + w.width() / 2, w.top() + w.height() / 2);
    const QScreen* current = QGuiApplication::screenAt(centre);
    const QRect& capture = context_.capture_rect;
    const QScreen* expected = QGuiApplication::screenAt(capture.center());
    log_placement(w, current, capture.center(), expected);
    if (expected == nullptr || expected == current) {
        log_debug(LogMessage("[OK] 窗口位置正确"), kScrollLogTag);
        return;
    }
    log_debug(LogMessage("[WARN] 警告: 窗口显示在显示器 {screen_name}，但截图区域在不同的显示器",
                         {{"screen_name", screen_name(current)}}),
              kScrollLogTag);
    // The window's corner sits one border width outside the area's: with a border of 3, an area at
    // (500, 300) would put it at (497, 297).
    const QPoint target(capture.left() - kScrollBorder, capture.top() - kScrollBorder);
    // The whole window has to fit on that monitor. An area flush with its left or top edge fails
    // this by the border, and the window stays where it is.
    if (!expected->geometry().contains(QRect(target, w.size()))) {
        log_debug(LogMessage("[WARN] 无法移动窗口到目标位置，可能会超出显示器边界"), kScrollLogTag);
        return;
    }
    log_debug(LogMessage("[FIX] 尝试移动窗口到正确位置: x={relative_x}, y={relative_y}",
                         {{"relative_x", target.x()}, {"relative_y", target.y()}}),
              kScrollLogTag);
    window.move(target);
    window.raise();
    window.activateWindow();
}

} // namespace velqa
