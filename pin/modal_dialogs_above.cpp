#include "pin/modal_dialogs_above.h"

#include "core/window_helpers.h"
#include "platform/window_system.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace velqa {

ModalDialogsAbove::ModalDialogsAbove(QObject* parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

bool ModalDialogsAbove::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::Expose && type != QEvent::Hide)
        return false;
    auto* window = qobject_cast<QWindow*>(watched);
    if (!window)
        return false;
    std::erase_if(shown_, [](const QPointer<QWindow>& w) { return w.isNull(); });
    const auto pending = std::find(shown_.begin(), shown_.end(), window);
    if (type == QEvent::Show) {
        // The window's own flags stay as they are: changing them would make the platform
        // window anew under the widget.
        if (pending == shown_.end() && window->modality() != Qt::NonModal &&
            !(window->flags() & Qt::WindowStaysOnTopHint))
            shown_.emplace_back(window);
        return false;
    }
    if (pending == shown_.end())
        return false;
    if (type == QEvent::Hide) {
        shown_.erase(pending);
        return false;
    }
    if (!window->isExposed())
        return false;
    shown_.erase(pending);
    lift(window);
    return false;
}

void ModalDialogsAbove::lift(QWindow* dialog)
{
    platform::WindowSystem& windows = window_system();
    set_window_topmost(dialog->winId(), true);
    windows.raise_to_top(dialog->winId());
    // The manager cannot restack the windows that bypass it (toolbars and their panels): each
    // steps down below the dialog, keeping the order they had.
    std::vector<platform::NativeWindow> bypassing;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->windowHandle() && top->windowHandle() != dialog &&
            top->windowFlags().testFlag(Qt::BypassWindowManagerHint))
            bypassing.push_back(top->winId());
    std::vector<platform::NativeWindow> above = {dialog->winId()};
    for (const platform::NativeWindow bypass : windows.stacking_order(bypassing)) {
        windows.place_unmanaged_window_below(bypass, above);
        above.push_back(bypass);
    }
}

} // namespace velqa
