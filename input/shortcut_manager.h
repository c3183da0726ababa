#pragma once
// The process-wide owner of the global hotkeys (system hotkey service, hook take-over where the
// platform allows it, pause by the user or by game mode), the side-button hotkeys, key capture
// for the hotkey editors, and the in-app shortcut dispatch to the windows' handlers.
// GUI thread only.

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

class QWidget;

namespace velqa {

class InputHub;
class ShortcutHandler;
class ShortcutManager;

namespace platform {
class GlobalHotkeys;
}

struct HotkeyEntry {
    int modifiers = 0;
    int virtual_key = 0;
    int kind = 0;
    std::function<void()> callback;
    bool registered = false;
    bool takeover_reported = false;
};

QString hotkey_hook_id(int id);
std::optional<QString> hotkey_identity(const QString& text);
bool is_side_button_hotkey(const QString& text);

class HotkeyEventFilter : public QAbstractNativeEventFilter {
  public:
    explicit HotkeyEventFilter(ShortcutManager& manager) : manager_(manager) {}
    ~HotkeyEventFilter() override = default;
    bool nativeEventFilter(const QByteArray& event_type, void* message, qintptr* result) override;

  private:
    ShortcutManager& manager_;
};

// Where the manager finds the input hub; tests hand in their own.
struct InputHubAccess {
    std::function<InputHub*()> instance; // creates the hub
    std::function<InputHub*()> existing; // never creates it
};

class ShortcutManager : public QObject {
    Q_OBJECT
  public:
    // The probe's registration id: outside the range the registry hands out (1 upwards).
    static constexpr int kProbeHotkeyId = -1;

    static ShortcutManager* instance();
    ShortcutManager(std::shared_ptr<platform::GlobalHotkeys> hotkeys, InputHubAccess hub_access,
                    bool install_filters = true);
    ~ShortcutManager() override;

    bool register_hotkey(const QString& text, std::function<void()> callback);
    void unregister_all();
    void set_user_paused(bool paused);
    void set_game_paused(bool paused);
    bool global_hotkeys_paused() const { return paused_by_user_ || paused_by_game_; }
    bool has_hotkeys() const { return !hotkeys_.empty() || !mouse_hotkeys_.isEmpty(); }
    std::optional<HotkeyEntry> hotkey_entry(int id) const;
    bool dispatch_hotkey(int id, const std::function<void()>& callback);
    bool trigger_hotkey(int id);
    bool is_hotkey_available_here(const QString& text);
    static bool is_hotkey_available(const QString& text);
    std::optional<int> platform_hotkey_of(const QByteArray& event_type, void* message);

    // Handlers and in-app dispatch
    void register_handler(ShortcutHandler* handler);
    void unregister_handler(ShortcutHandler* handler);
    bool try_handlers(QWidget* window, const char* operation, const std::function<bool(ShortcutHandler*)>& call);
    QList<QWidget*> candidate_windows() const;
    QWidget* dispatch_widget() const { return dispatch_widget_; }
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Side buttons and capture
    bool register_mouse_hotkey(const QString& token, std::function<void()> callback);
    void begin_side_button_capture();
    void end_side_button_capture();
    void begin_key_capture();
    void end_key_capture();
    bool dispatch_mouse_hotkey(const QString& token, const std::function<void()>& callback);

    // Where candidate windows come from; tests set their own.
    std::function<QList<QWidget*>()> candidate_windows_source;

  signals:
    void global_hotkeys_paused_changed(bool paused);

  private:
    void set_paused(bool& flag, bool value);
    // Offers to the handlers of the windows in front and under the cursor, in that order.
    bool offer_to_candidates(const char* operation, const std::function<bool(ShortcutHandler*)>& call);
    void sync_registrations();
    void sync_hook_takeover();
    void sync_side_buttons();
    void sync_key_capture();
    void on_hook_hotkey(const QString& name);
    void on_side_button(const QString& button);
    void on_captured_key(const QStringList& modifiers, int vk);
    void trigger_mouse_hotkey(const QString& token);
    void run_callback(const std::function<void()>& callback, const QString& context_text,
                      std::initializer_list<std::pair<QString, QVariant>> args);
    bool filter_key(QObject* watched, QEvent* event);
    bool filter_inapp_mouse(QObject* watched, QEvent* event);

    // One registration: live from register_handler to unregister_handler. A dispatch walks a copy
    // of these and touches a handler only while its registration lives, since the owner may free
    // a handler as soon as it has unregistered it, also from inside the call that offers it a key
    // or from a nested dispatch under that call (a modal dialog's loop).
    struct Registration {
        ShortcutHandler* handler = nullptr;
        bool live = true;
    };
    // Offers to each live registered handler accepted by wanted, in registration order, until
    // call accepts; an exception of a handler is logged with the operation's name.
    bool walk_handlers(const char* operation, const std::function<bool(ShortcutHandler*)>& wanted,
                       const std::function<bool(ShortcutHandler*)>& call);

    std::shared_ptr<platform::GlobalHotkeys> platform_hotkeys_;
    InputHubAccess hub_access_;
    std::vector<std::shared_ptr<Registration>> handlers_;
    std::map<int, HotkeyEntry> hotkeys_;
    int next_hotkey_id_ = 1;
    bool paused_by_user_ = false;
    bool paused_by_game_ = false;
    std::set<std::pair<int, int>> chords_;
    QHash<QString, std::function<void()>> mouse_hotkeys_;
    QStringList mouse_hotkey_tokens_;
    QSet<QString> tokens_;
    int side_button_capture_count_ = 0;
    QPointer<InputHub> side_button_hub_;
    int key_capture_count_ = 0;
    QPointer<InputHub> capture_hub_;
    QSet<QString> hook_bound_ids_;
    QPointer<InputHub> hotkey_hub_;
    bool middle_press_consumed_ = false;
    QWidget* dispatch_widget_ = nullptr;
    HotkeyEventFilter native_filter_;
    bool filters_installed_ = false;
};

} // namespace velqa
