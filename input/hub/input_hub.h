#pragma once
// The process-wide front of the low-level input layer: hook hotkeys, gestures, side buttons,
// key capture, watchers and the mouse capture, all reported as signals.
// The hub object belongs to the GUI thread; its operations may run on any thread (under the
// engine lock) and its signals are emitted on the hub's own event thread, so GUI receivers get
// them queued.

#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace velqa::platform {
class InputHooks;
}

namespace velqa {

struct InputHubRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct InputHubMouseCapture {
    InputHubRect bounds;
    std::vector<InputHubRect> exclusions;
    std::vector<std::pair<QStringList, QString>> buttons;
};

struct InputHubEvent {
    int type = 0;
    QString text;
    quint64 serial = 0;
    int x = 0;
    int y = 0;
    int value = 0;
    bool flag = false;
    quintptr hwnd = 0;
    QStringList modifiers;
};

using InputHubBindings = std::vector<std::pair<QStringList, QString>>;

class InputHubNative {
  public:
    virtual ~InputHubNative() = default;
    virtual std::optional<InputHubEvent> wait_event() = 0;
    virtual void stop() = 0;
    virtual bool configure_gestures(const InputHubBindings& bindings, bool enabled) = 0;
    virtual void set_blocked(bool blocked) = 0;
    virtual void cancel_gesture() = 0;
    virtual std::optional<QPoint> take_position(quint64 gesture_id) = 0;
    virtual bool dragging() = 0;
    virtual bool accepts(quint64 gesture_id) = 0;
    virtual std::optional<std::pair<QStringList, QString>> gesture_binding(quint64 gesture_id) = 0;
    virtual void configure_side_buttons(bool enabled, const QStringList& buttons, bool swallow_all) = 0;
    virtual bool bind_hotkey(const QString& id, const QStringList& modifiers, unsigned vk) = 0;
    virtual void unbind_hotkey(const QString& id) = 0;
    virtual void configure_key_capture(bool enabled) = 0;
    virtual void watch_wheel(const QString& watcher, const std::optional<InputHubRect>& rect) = 0;
    virtual void unwatch_wheel(const QString& watcher) = 0;
    virtual void watch_keys(const QString& watcher, const std::vector<unsigned>& vks) = 0;
    virtual void unwatch_keys(const QString& watcher) = 0;
    virtual void watch_mouse(const QString& watcher) = 0;
    virtual void unwatch_mouse(const QString& watcher) = 0;
    virtual bool capture_mouse(const QString& watcher, const std::optional<InputHubMouseCapture>& capture) = 0;
    virtual std::optional<QPoint> take_pointer(const QString& watcher) = 0;
    virtual void watch_foreground(const QString& watcher) = 0;
    virtual void unwatch_foreground(const QString& watcher) = 0;
    virtual bool hooks_installed() = 0;
    virtual void set_own_input_tag(quint64 tag) = 0;
};

class InputHub : public QObject {
    Q_OBJECT
  public:
    // The process-wide hub, created on first use with this platform's input hooks.
    static InputHub* instance();
    static InputHub* existing();
    static void shutdown();

    // A hub over the given hooks (tests hand in a double); starts its event thread.
    explicit InputHub(std::unique_ptr<platform::InputHooks> hooks);
    ~InputHub() override;

    bool configure_gestures(const InputHubBindings& bindings, bool enabled);
    void set_blocked(bool blocked);
    void cancel_gesture();
    std::optional<QPoint> take_position(quint64 gesture_id);
    bool dragging();
    bool accepts(quint64 gesture_id);
    std::optional<std::pair<QStringList, QString>> gesture_binding(quint64 gesture_id);
    void configure_side_buttons(bool enabled, const QStringList& buttons, bool swallow_all);
    bool bind_hotkey(const QString& id, const QStringList& modifiers, unsigned vk);
    void unbind_hotkey(const QString& id);
    void configure_key_capture(bool enabled);
    void watch_wheel(const QString& watcher, const std::optional<InputHubRect>& rect);
    void unwatch_wheel(const QString& watcher);
    void watch_keys(const QString& watcher, const std::vector<unsigned>& vks);
    void unwatch_keys(const QString& watcher);
    void watch_mouse(const QString& watcher);
    void unwatch_mouse(const QString& watcher);
    bool capture_mouse(const QString& watcher, const std::optional<InputHubMouseCapture>& capture);
    std::optional<QPoint> take_pointer(const QString& watcher);
    void watch_foreground(const QString& watcher);
    void unwatch_foreground(const QString& watcher);
    bool hooks_installed();
    void set_own_input_tag(quint64 tag);

    void stop();

  signals:
    void gesture(const QString& phase, int gesture_id, int x, int y);
    void moved(int gesture_id);
    void side_button(const QString& name);
    void hotkey(const QString& name);
    void wheel(const QString& watcher, int x, int y, int delta, bool horizontal);
    void key(const QString& watcher, int vk, bool pressed);
    void foreground(quintptr hwnd);
    void failure(const QString& message);
    void captured(const QStringList& modifiers, int vk);
    void mouse_button(const QString& watcher, const QString& button, bool pressed, int x, int y);
    void pointer_moved(const QString& watcher);
    void mouse_captured(const QString& watcher, const QStringList& modifiers, const QString& button, bool pressed,
                        int x, int y, qulonglong timestamp);

  private:
    void run_events();
    void emit_event(const InputHubEvent& event);

    std::unique_ptr<InputHubNative> native_;
    std::thread event_thread_;
    bool stopped_ = false;
};

} // namespace velqa
