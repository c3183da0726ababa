#pragma once
// Escape for the drawing layer while it draws. The layer cannot count on the keyboard focus (the
// window manager may leave it with the window the user was in), so the key is grabbed through
// the system's hotkey service for as long as the layer draws and reaches the layer wherever the
// focus is. GUI thread.

#include <QAbstractNativeEventFilter>

#include <QPointer>

#include <functional>
#include <memory>

namespace velqa {

namespace platform {
class GlobalHotkeys;
}

class AnnotationKeyGrab : public QAbstractNativeEventFilter {
  public:
    // The hotkey id of the grab: outside the ids the shortcut manager hands out (1 upwards) and
    // its probe (-1).
    static constexpr int kEscapeId = -2;

    // on_escape runs on the event loop in the context's thread, never once the context is gone.
    AnnotationKeyGrab(std::shared_ptr<platform::GlobalHotkeys> hotkeys, QObject* context,
                      std::function<void()> on_escape);
    ~AnnotationKeyGrab() override;
    AnnotationKeyGrab(const AnnotationKeyGrab&) = delete;
    AnnotationKeyGrab& operator=(const AnnotationKeyGrab&) = delete;

    // On while the layer draws; a grab another program holds leaves the key to the focus.
    void set_active(bool on);
    bool active() const { return active_; }

    bool nativeEventFilter(const QByteArray& event_type, void* message, qintptr* result) override;

  private:
    std::shared_ptr<platform::GlobalHotkeys> hotkeys_;
    QPointer<QObject> context_;
    std::function<void()> on_escape_;
    bool active_ = false;
    bool filter_installed_ = false;
};

} // namespace velqa
