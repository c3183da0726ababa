#pragma once
// How a program window takes shortcuts from the shortcut manager. Not a QObject; a handler is
// unregistered before it is destroyed, and may be destroyed right after, also from inside a call
// the manager is making to it: the manager never touches a handler once it is unregistered.
// GUI thread only.

#include <QString>

#include <functional>

class QInputEvent;
class QWidget;

namespace velqa {

class ShortcutHandler {
  public:
    virtual ~ShortcutHandler() = default;
    virtual bool owns_widget(QWidget* window) = 0;
    virtual bool is_active() = 0;
    virtual bool handle_key(QInputEvent* event) = 0;
    virtual bool handle_mouse(QInputEvent*) { return false; }
    virtual bool handle_hotkey(int, const std::function<void()>&) { return false; }
    virtual bool handle_mouse_hotkey(const QString&, const std::function<void()>&) { return false; }
    virtual bool handle_captured_key(const QString&) { return false; }
    virtual QString name() = 0;
};

} // namespace velqa
