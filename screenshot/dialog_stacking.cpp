#include "screenshot/dialog_stacking.h"

#include "platform/integration.h"
#include "platform/window_system.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace velqa {

namespace {

constexpr int SETTLE_INTERVAL_MS = 25;
constexpr int SETTLE_TICKS = 60;
constexpr qint64 RECLAIM_MS = 1500;
constexpr int RECLAIM_INTERVAL_MS = 50;

bool belongs_to(const QWindow* window, const QWindow* owner)
{
    for (const QWindow* w = window; w; w = w->transientParent())
        if (w == owner)
            return true;
    return false;
}

} // namespace

DialogStacking::DialogStacking(QWidget* editor) : QObject(editor), editor_(editor)
{
    settle_.setInterval(SETTLE_INTERVAL_MS);
    connect(&settle_, &QTimer::timeout, this, [this] {
        step_below();
        if (--settle_left_ <= 0)
            settle_.stop();
    });
    reclaim_.setInterval(RECLAIM_INTERVAL_MS);
    connect(&reclaim_, &QTimer::timeout, this, [this] {
        if (!reclaims_keyboard())
            reclaim_.stop();
        else if (QGuiApplication::focusWindow() != editor_->window()->windowHandle())
            take_keyboard();
    });
    qApp->installEventFilter(this);
}

bool DialogStacking::keeps_in_front(const QWindow* window) const
{
    const QWindow* own = editor_->window()->windowHandle();
    if (!window || !own || window == own || !window->isTopLevel())
        return false;
    const Qt::WindowFlags flags = window->flags();
    // Popups and tooltips bypass the manager too and are mapped above the editor already.
    if (flags.testFlag(Qt::X11BypassWindowManagerHint) || flags.testFlag(Qt::WindowTransparentForInput))
        return false;
    const Qt::WindowType type = window->type();
    if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen || type == Qt::Desktop)
        return false;
    return type == Qt::Dialog || type == Qt::Sheet || belongs_to(window->transientParent(), own);
}

bool DialogStacking::has_open_window() const
{
    return std::any_of(open_.begin(), open_.end(), [](const QPointer<QWindow>& w) { return !w.isNull(); });
}

bool DialogStacking::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::FocusIn && watched == editor_->window()->windowHandle()) {
        give_keyboard_back_to_modal();
        return false;
    }
    if (type == QEvent::Close) {
        // A closing dialog comes here before it is hidden (a cancelled one too).
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->isWindow())
            closing(widget->windowHandle());
        return false;
    }
    if (type != QEvent::Show && type != QEvent::Hide && type != QEvent::Expose)
        return false;
    auto* window = qobject_cast<QWindow*>(watched);
    if (!window || !keeps_in_front(window))
        return false;
    if (type == QEvent::Show) {
        came_back_.invalidate();
        reclaim_.stop();
        opened(window);
    } else if (type == QEvent::Hide)
        closed(window);
    else if (window->isExposed()) {
        step_below();
        hand_keyboard_to(window);
    }
    return false;
}

void DialogStacking::opened(QWindow* window)
{
    if (std::find(open_.begin(), open_.end(), window) == open_.end())
        open_.emplace_back(window);
    if (std::find(awaiting_keyboard_.begin(), awaiting_keyboard_.end(), window) == awaiting_keyboard_.end())
        awaiting_keyboard_.emplace_back(window);
    step_below();
    settle_left_ = SETTLE_TICKS;
    settle_.start();
}

void DialogStacking::closed(QWindow* window)
{
    open_.erase(std::remove_if(open_.begin(), open_.end(),
                               [window](const QPointer<QWindow>& w) { return w.isNull() || w == window; }),
                open_.end());
    if (open_.empty()) {
        settle_.stop();
        // After the event: the closing window hands its modality back first.
        QTimer::singleShot(0, this, &DialogStacking::come_back);
    }
}

void DialogStacking::closing(QWindow* window)
{
    if (!window || !window->isVisible() || !keeps_in_front(window) || !editor_->isVisible())
        return;
    const bool last = std::all_of(open_.begin(), open_.end(),
                                  [window](const QPointer<QWindow>& w) { return w.isNull() || w == window; });
    const std::shared_ptr<platform::WindowSystem> windows = platform::integration().window_system();
    if (!last || windows->keyboard_focus_window() != window->winId())
        return;
    // The keyboard goes back while the dialog is still mapped: unmapping it with the keyboard
    // makes the server revert the focus, and the window manager's answer to its focused window
    // going away can land after the editor took the keyboard back, taking it to the manager's own
    // window; a key typed in between is lost. The focus is asked once more so that the server has
    // moved it before the dialog's unmapping reaches it.
    windows->give_keyboard_focus(editor_->window()->winId());
    windows->keyboard_focus_window();
}

void DialogStacking::step_below()
{
    if (!editor_->isVisible() || !editor_->window()->windowHandle())
        return;
    std::vector<platform::NativeWindow> above;
    for (const QPointer<QWindow>& window : open_)
        if (window && window->isVisible())
            above.push_back(window->winId());
    if (!above.empty())
        platform::integration().window_system()->place_unmanaged_window_below(editor_->window()->winId(), above);
}

void DialogStacking::come_back()
{
    if (has_open_window() || !editor_->isVisible() || QApplication::activeModalWidget())
        return;
    editor_->window()->raise();
    came_back_.start();
    take_keyboard();
    reclaim_.start();
}

void DialogStacking::hand_keyboard_to(QWindow* window)
{
    const auto it = std::find(awaiting_keyboard_.begin(), awaiting_keyboard_.end(), window);
    if (it == awaiting_keyboard_.end())
        return;
    awaiting_keyboard_.erase(it);
    awaiting_keyboard_.erase(std::remove(awaiting_keyboard_.begin(), awaiting_keyboard_.end(), nullptr),
                             awaiting_keyboard_.end());
    // The editor took the keyboard without the window manager, which then need not give it to a
    // dialog shown over it: a busy machine's late events can make the dialog look older than the
    // editor's focus. The dialog is given the keyboard once, when it is first shown.
    if (QGuiApplication::focusWindow() != window)
        give_keyboard(window);
}

QWindow* DialogStacking::blocking_window() const
{
    QWindow* modal = QGuiApplication::modalWindow();
    if (!modal || !modal->isVisible() || !keeps_in_front(modal))
        return nullptr;
    return modal->modality() == Qt::ApplicationModal || belongs_to(modal, editor_->window()->windowHandle()) ? modal
                                                                                                             : nullptr;
}

void DialogStacking::give_keyboard_back_to_modal()
{
    // The editor was activated while a modal dialog blocks it: late, on a busy machine, or by
    // anything that activates it. Qt passes the keyboard on to an application-modal dialog but
    // not to a window-modal one, and the manager does not step in for a window it does not
    // keep, so the keys would stay with a window that ignores them.
    if (QWindow* modal = blocking_window())
        give_keyboard(modal);
}

void DialogStacking::give_keyboard(QWindow* window)
{
    if (window->flags().testFlag(Qt::WindowDoesNotAcceptFocus))
        return;
    // At once, whatever the manager's last focus change was stamped with; and through the
    // manager too, which then knows the window it keeps has the keyboard.
    platform::integration().window_system()->give_keyboard_focus(window->winId());
    window->requestActivate();
}

void focus_inside(QWidget* editor)
{
    QWidget* inside = editor->focusWidget();
    (inside && editor->isAncestorOf(inside) ? inside : editor)->setFocus(Qt::ActiveWindowFocusReason);
}

void DialogStacking::take_keyboard()
{
    // At once, whatever the manager's last focus change was stamped with.
    platform::integration().window_system()->give_keyboard_focus(editor_->window()->winId());
    editor_->activateWindow();
    focus_inside(editor_);
}

bool DialogStacking::reclaims_keyboard() const
{
    return came_back_.isValid() && came_back_.elapsed() < RECLAIM_MS && !has_open_window() && editor_->isVisible() &&
           !QApplication::activeModalWidget() && !QApplication::activePopupWidget();
}

} // namespace velqa
