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

namespace velqa::input {
class InputLayer;
struct Event;
} // namespace velqa::input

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

using InputHubBindings = std::vector<std::pair<QStringList, QString>>;

class InputHub : public QObject {
    Q_OBJECT
  public:
    // The process-wide hub, created on first use with this platform's input hooks.
    static InputHub* instance();
    static InputHub* existing();
    static void shutdown();

    // A hub over the given hooks (tests hand in a double); starts its event thread.
    explicit InputHub(std::shared_ptr<platform::InputHooks> hooks);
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
    // The one place where an event of the input layer becomes a signal.
    void emit_event(const input::Event& event);

    std::unique_ptr<input::InputLayer> layer_;
    std::thread event_thread_;
    bool stopped_ = false;
};

} // namespace velqa
