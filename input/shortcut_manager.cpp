#include "input/shortcut_manager.h"

#include "core/logger.h"
#include "input/hotkey_text.h"
#include "input/hub/input_hub.h"
#include "input/shortcut_handler.h"
#include "input/shortcut_matching.h"
#include "platform/global_hotkeys.h"
#include "platform/integration.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QWidget>

#include <stdexcept>

namespace velqa {
namespace {

ShortcutManager* g_manager = nullptr;

QString hotkey_text_for_log(int modifiers, int virtual_key)
{
    return format_hotkey(modifiers, virtual_key).value_or(QString::number(virtual_key));
}

InputHubAccess default_hub_access()
{
    return {&InputHub::instance, &InputHub::existing};
}

} // namespace

QString hotkey_hook_id(int id)
{
    return QStringLiteral("hotkey-%1").arg(id);
}

bool is_side_button_hotkey(const QString& text)
{
    return is_mouse_side_button_text(text.trimmed().toLower());
}

std::optional<QString> hotkey_identity(const QString& text)
{
    const QString t = text.trimmed().toLower();
    if (t.isEmpty() || t.endsWith(QLatin1Char('+')))
        return std::nullopt;
    if (is_mouse_side_button_text(t))
        return QStringLiteral("mouse:") + t;
    try {
        const HotkeyChord chord = parse_hotkey(t);
        return QStringLiteral("keyboard:%1:%2").arg(chord.modifiers | kModNoRepeat).arg(chord.virtual_key);
    } catch (const std::invalid_argument&) {
        return QStringLiteral("invalid:") + t;
    }
}

bool HotkeyEventFilter::nativeEventFilter(const QByteArray& event_type, void* message, qintptr* result)
{
    const std::optional<int> id = manager_.platform_hotkey_of(event_type, message);
    if (!id || !manager_.trigger_hotkey(*id))
        return false;
    if (result)
        *result = 0;
    return true;
}

ShortcutManager* ShortcutManager::instance()
{
    if (!g_manager)
        g_manager = new ShortcutManager(platform::integration().global_hotkeys(), default_hub_access());
    return g_manager;
}

ShortcutManager::ShortcutManager(std::shared_ptr<platform::GlobalHotkeys> hotkeys, InputHubAccess hub_access,
                                 bool install_filters)
    : platform_hotkeys_(std::move(hotkeys)), hub_access_(std::move(hub_access)), native_filter_(*this)
{
    if (install_filters && QCoreApplication::instance()) {
        QCoreApplication::instance()->installEventFilter(this);
        QCoreApplication::instance()->installNativeEventFilter(&native_filter_);
        filters_installed_ = true;
        log_debug("ShortcutManager 已安装（KeyPress + WM_HOTKEY）", "Shortcut");
    }
}

ShortcutManager::~ShortcutManager()
{
    for (auto& [id, entry] : hotkeys_) {
        if (entry.registered)
            platform_hotkeys_->unregister_hotkey(id);
    }
    if (filters_installed_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(&native_filter_);
    if (g_manager == this)
        g_manager = nullptr;
}

std::optional<int> ShortcutManager::platform_hotkey_of(const QByteArray& event_type, void* message)
{
    return platform_hotkeys_->hotkey_of_native_event(event_type, message);
}

// ---- registration ----

bool ShortcutManager::register_hotkey(const QString& text, std::function<void()> callback)
{
    const int kind = classify_hotkey(text);
    if (kind == HotkeyKind::MouseSideButton)
        return register_mouse_hotkey(text.trimmed().toLower(), std::move(callback));
    if (kind != HotkeyKind::KeyChord && kind != HotkeyKind::SystemCombination)
        return false;
    const HotkeyChord chord = parse_hotkey(text);
    const int modifiers = chord.modifiers | kModNoRepeat;
    if (chords_.count({modifiers, chord.virtual_key}))
        return false;
    const int id = next_hotkey_id_++;
    chords_.insert({modifiers, chord.virtual_key});
    hotkeys_[id] = HotkeyEntry{modifiers, chord.virtual_key, kind, std::move(callback), false, false};
    sync_registrations();
    if (global_hotkeys_paused())
        return true;
    const HotkeyEntry& entry = hotkeys_[id];
    return entry.registered || hook_bound_ids_.contains(hotkey_hook_id(id));
}

void ShortcutManager::sync_registrations()
{
    const bool paused = global_hotkeys_paused();
    for (auto& [id, entry] : hotkeys_) {
        if (paused && entry.registered) {
            platform_hotkeys_->unregister_hotkey(id);
            entry.registered = false;
        } else if (!paused && !entry.registered) {
            entry.registered =
                platform_hotkeys_->register_hotkey(id, unsigned(entry.modifiers), unsigned(entry.virtual_key)) ==
                platform::HotkeyResult::registered;
        }
    }
    sync_hook_takeover();
    if (paused)
        return;
    const bool take_over = platform_hotkeys_->hook_can_take_over();
    for (auto& [id, entry] : hotkeys_) {
        if (entry.kind != HotkeyKind::KeyChord)
            continue;
        const bool taken_over = !entry.registered && hook_bound_ids_.contains(hotkey_hook_id(id));
        const bool held = !entry.registered && !take_over;
        const QString hotkey = hotkey_text_for_log(entry.modifiers, entry.virtual_key);
        if (taken_over && !entry.takeover_reported)
            log_warning({"全局热键被其他程序占用，改由钩子接管: {hotkey}", {{"hotkey", hotkey}}}, "Hotkey");
        else if (held && !entry.takeover_reported)
            log_warning({"全局热键被其他程序占用: {hotkey}", {{"hotkey", hotkey}}}, "Hotkey");
        entry.takeover_reported = taken_over || held;
    }
}

void ShortcutManager::sync_hook_takeover()
{
    try {
        std::map<QString, std::pair<int, int>> wanted;
        // Where the hook cannot take a chord from the program that holds it (X11), binding it
        // there would only run the callback beside that program's own action.
        if (!global_hotkeys_paused() && platform_hotkeys_->hook_can_take_over()) {
            for (const auto& [id, entry] : hotkeys_) {
                if (entry.kind == HotkeyKind::SystemCombination || !entry.registered)
                    wanted[hotkey_hook_id(id)] = {entry.modifiers, entry.virtual_key};
            }
        }
        InputHub* hub = wanted.empty() ? hub_access_.existing() : hub_access_.instance();
        if (!hub)
            return;
        if (hub != hotkey_hub_) {
            connect(hub, &InputHub::hotkey, this, &ShortcutManager::on_hook_hotkey, Qt::QueuedConnection);
            hotkey_hub_ = hub;
            hook_bound_ids_.clear();
        }
        for (const QString& id : QSet<QString>(hook_bound_ids_)) {
            if (!wanted.count(id))
                hub->unbind_hotkey(id);
        }
        QSet<QString> bound;
        for (const auto& [id, chord] : wanted) {
            if (hub->bind_hotkey(id, hotkey_modifier_names(chord.first), unsigned(chord.second)))
                bound.insert(id);
        }
        hook_bound_ids_ = bound;
    } catch (const std::exception& e) {
        log_error({"系统组合键接管设置失败: {e}", {{"e", QString::fromUtf8(e.what())}}}, "Hotkey");
    }
}

void ShortcutManager::unregister_all()
{
    for (auto& [id, entry] : hotkeys_) {
        if (entry.registered)
            platform_hotkeys_->unregister_hotkey(id);
        chords_.erase({entry.modifiers, entry.virtual_key});
    }
    hotkeys_.clear();
    // Ids start again once nothing is registered: they never run into the probe's id.
    next_hotkey_id_ = 1;
    for (const QString& token : mouse_hotkey_tokens_)
        tokens_.remove(token);
    mouse_hotkeys_.clear();
    mouse_hotkey_tokens_.clear();
    sync_side_buttons();
    sync_hook_takeover();
}

void ShortcutManager::set_paused(bool& flag, bool value)
{
    const bool old = global_hotkeys_paused();
    flag = value;
    const bool now = global_hotkeys_paused();
    if (now == old)
        return;
    sync_registrations();
    sync_side_buttons();
    emit global_hotkeys_paused_changed(now);
}

void ShortcutManager::set_user_paused(bool paused)
{
    set_paused(paused_by_user_, paused);
}
void ShortcutManager::set_game_paused(bool paused)
{
    set_paused(paused_by_game_, paused);
}

std::optional<HotkeyEntry> ShortcutManager::hotkey_entry(int id) const
{
    const auto it = hotkeys_.find(id);
    if (it == hotkeys_.end())
        return std::nullopt;
    return it->second;
}

// ---- triggering ----

void ShortcutManager::run_callback(const std::function<void()>& callback, const QString& context_text,
                                   std::initializer_list<std::pair<QString, QVariant>> args)
{
    try {
        if (!callback)
            throw std::bad_function_call();
        callback();
    } catch (const std::exception& e) {
        log_exception(e, LogMessage(context_text, args), true);
    }
}

bool ShortcutManager::trigger_hotkey(int id)
{
    const auto it = hotkeys_.find(id);
    if (it == hotkeys_.end())
        return false;
    const std::function<void()> callback = it->second.callback;
    if (global_hotkeys_paused()) {
        log_debug({"系统热键已临时禁用，忽略回调 (id={hotkey_id})", {{"hotkey_id", id}}}, "Shortcut");
        return true;
    }
    if (!dispatch_hotkey(id, callback))
        run_callback(callback, QStringLiteral("热键回调 id={hotkey_id}"), {{"hotkey_id", id}});
    return true;
}

void ShortcutManager::on_hook_hotkey(const QString& name)
{
    if (global_hotkeys_paused())
        return;
    for (const auto& [id, entry] : hotkeys_) {
        if (hotkey_hook_id(id) != name)
            continue;
        const std::function<void()> callback = entry.callback;
        if (!dispatch_hotkey(id, callback))
            run_callback(callback, QStringLiteral("系统组合键回调 name={name}"), {{"name", name}});
        return;
    }
}

bool ShortcutManager::offer_to_candidates(const char* operation, const std::function<bool(ShortcutHandler*)>& call)
{
    for (QWidget* window : candidate_windows()) {
        if (try_handlers(window, operation, call))
            return true;
    }
    return false;
}

bool ShortcutManager::dispatch_hotkey(int id, const std::function<void()>& callback)
{
    return offer_to_candidates("handle_hotkey", [&](ShortcutHandler* handler) {
        const QString name = handler->name(); // the call may end the handler
        if (!handler->handle_hotkey(id, callback))
            return false;
        log_debug({"系统热键被 {handler_name} 拦截 (id={hotkey_id})", {{"handler_name", name}, {"hotkey_id", id}}},
                  "Shortcut");
        return true;
    });
}

namespace {

// Whether the system's hotkey service would give this program the chord; owned_by_us answers
// for a chord the caller already holds. A chord this program cannot use answers false.
bool probe_hotkey(platform::GlobalHotkeys& service, const QString& text,
                  const std::function<bool(int modifiers, int virtual_key)>& owned_by_us)
{
    if (is_side_button_hotkey(text))
        return true;
    try {
        const HotkeyChord chord = parse_hotkey(text);
        const int modifiers = chord.modifiers | kModNoRepeat;
        if (owned_by_us(modifiers, chord.virtual_key))
            return true;
        const auto result =
            service.register_hotkey(ShortcutManager::kProbeHotkeyId, unsigned(modifiers), unsigned(chord.virtual_key));
        if (result != platform::HotkeyResult::registered)
            return false;
        service.unregister_hotkey(ShortcutManager::kProbeHotkeyId);
        return true;
    } catch (const std::invalid_argument&) {
        return false;
    } catch (const std::exception& e) {
        log_exception(e, LogMessage("检查快捷键可用性"), true);
        return false;
    }
}

} // namespace

bool ShortcutManager::is_hotkey_available_here(const QString& text)
{
    return probe_hotkey(*platform_hotkeys_, text, [this](int modifiers, int virtual_key) {
        return chords_.count({modifiers, virtual_key}) > 0;
    });
}

bool ShortcutManager::is_hotkey_available(const QString& text)
{
    if (g_manager)
        return g_manager->is_hotkey_available_here(text);
    // Without the manager nothing of ours is registered: the service alone answers.
    return probe_hotkey(*platform::integration().global_hotkeys(), text, [](int, int) { return false; });
}

// ---- handlers ----

void ShortcutManager::register_handler(ShortcutHandler* handler)
{
    const auto same = [handler](const std::shared_ptr<Registration>& r) { return r->handler == handler; };
    if (!handler || std::any_of(handlers_.begin(), handlers_.end(), same))
        return;
    handlers_.push_back(std::make_shared<Registration>(Registration{handler}));
    log_debug({"注册 handler: {handler_name}，当前共 {handler_count} 个",
               {{"handler_name", handler->name()}, {"handler_count", int(handlers_.size())}}},
              "Shortcut");
}

void ShortcutManager::unregister_handler(ShortcutHandler* handler)
{
    const auto it = std::find_if(handlers_.begin(), handlers_.end(),
                                 [handler](const std::shared_ptr<Registration>& r) { return r->handler == handler; });
    if (it == handlers_.end())
        return;
    (*it)->live = false;
    handlers_.erase(it);
    log_debug({"注销 handler: {handler_name}", {{"handler_name", handler->name()}}}, "Shortcut");
}

bool ShortcutManager::walk_handlers(const char* operation, const std::function<bool(ShortcutHandler*)>& wanted,
                                    const std::function<bool(ShortcutHandler*)>& call)
{
    const std::vector<std::shared_ptr<Registration>> snapshot = handlers_;
    for (const std::shared_ptr<Registration>& registration : snapshot) {
        if (!registration->live)
            continue;
        ShortcutHandler* handler = registration->handler;
        // Taken now: once the handler is asked, its registration may end before the log needs it.
        const QString name = handler->name();
        try {
            if (!wanted(handler) || !registration->live)
                continue;
            if (call(handler))
                return true;
        } catch (const std::exception& e) {
            log_exception(
                e, LogMessage(QStringLiteral("ShortcutManager: %1.%2").arg(name, QString::fromLatin1(operation))),
                true);
        }
    }
    return false;
}

bool ShortcutManager::try_handlers(QWidget* window, const char* operation,
                                   const std::function<bool(ShortcutHandler*)>& call)
{
    if (!window)
        return false;
    const auto owns = [window](ShortcutHandler* handler) {
        return handler->owns_widget(window) && handler->is_active();
    };
    return walk_handlers(operation, owns, [&](ShortcutHandler* handler) {
        // Restored on the way out, also past an exception: a nested dispatch ends with the outer window.
        struct Restore {
            QWidget*& slot;
            QWidget* previous;
            ~Restore() { slot = previous; }
        } restore{dispatch_widget_, std::exchange(dispatch_widget_, window)};
        return call(handler);
    });
}

QList<QWidget*> ShortcutManager::candidate_windows() const
{
    if (candidate_windows_source)
        return candidate_windows_source();
    QList<QWidget*> windows;
    if (QWidget* active = QApplication::activeWindow())
        windows.append(active->window());
    if (QWidget* under = QApplication::widgetAt(QCursor::pos())) {
        if (!windows.contains(under->window()))
            windows.append(under->window());
    }
    return windows;
}

bool ShortcutManager::eventFilter(QObject* watched, QEvent* event)
{
    try {
        switch (event->type()) {
        case QEvent::KeyPress:
            return filter_key(watched, event);
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton)
                return filter_inapp_mouse(watched, event);
            return false;
        default:
            return false;
        }
    } catch (const std::exception& e) {
        log_exception(e, LogMessage("ShortcutManager.eventFilter"), true);
        return false;
    }
}

bool ShortcutManager::filter_key(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (leave_key_to_text_input(key, watched))
        return false;
    return try_handlers(widget->window(), "handle_key", [key](ShortcutHandler* handler) {
        const QString name = handler->name(); // the key may close the handler's window
        const int key_code = event_key(key);
        if (!handler->handle_key(key))
            return false;
        log_debug({"按键被 {handler_name} 消费 (key=0x{key_hex:X})", {{"handler_name", name}, {"key_hex", key_code}}},
                  "Shortcut");
        return true;
    });
}

bool ShortcutManager::filter_inapp_mouse(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    if (widget->property("_captures_inapp_mouse_shortcut").toBool())
        return false;
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        middle_press_consumed_ = try_handlers(widget->window(), "handle_mouse", [mouse](ShortcutHandler* handler) {
            const QString name = handler->name(); // the click may close the handler's window
            const int button = int(mouse->button());
            if (!handler->handle_mouse(mouse))
                return false;
            log_debug({"鼠标键被 {handler_name} 消费 (button={button})", {{"handler_name", name}, {"button", button}}},
                      "Shortcut");
            return true;
        });
    }
    return middle_press_consumed_;
}

// ---- side buttons and capture ----

bool ShortcutManager::register_mouse_hotkey(const QString& token, std::function<void()> callback)
{
    if (tokens_.contains(token))
        return false;
    mouse_hotkeys_.insert(token, std::move(callback));
    if (!mouse_hotkey_tokens_.contains(token))
        mouse_hotkey_tokens_.append(token);
    tokens_.insert(token);
    sync_side_buttons();
    return true;
}

void ShortcutManager::sync_side_buttons()
{
    try {
        const bool enabled = (!mouse_hotkeys_.isEmpty() && !global_hotkeys_paused()) || side_button_capture_count_ > 0;
        InputHub* hub = enabled ? hub_access_.instance() : hub_access_.existing();
        if (!hub)
            return;
        if (hub != side_button_hub_) {
            connect(hub, &InputHub::side_button, this, &ShortcutManager::on_side_button, Qt::QueuedConnection);
            side_button_hub_ = hub;
        }
        QStringList buttons;
        for (const QString& token : mouse_hotkey_tokens_)
            buttons.append(token == QLatin1String("mouseback") ? QStringLiteral("x1") : QStringLiteral("x2"));
        hub->configure_side_buttons(enabled, buttons, side_button_capture_count_ > 0);
    } catch (const std::exception& e) {
        log_error({"鼠标侧键监听设置失败: {e}", {{"e", QString::fromUtf8(e.what())}}}, "Hotkey");
    }
}

void ShortcutManager::sync_key_capture()
{
    try {
        InputHub* hub = key_capture_count_ > 0 ? hub_access_.instance() : hub_access_.existing();
        if (!hub)
            return;
        if (hub != capture_hub_) {
            connect(hub, &InputHub::captured, this, &ShortcutManager::on_captured_key, Qt::QueuedConnection);
            capture_hub_ = hub;
        }
        hub->configure_key_capture(key_capture_count_ > 0);
    } catch (const std::exception& e) {
        log_error({"录入按键截获设置失败: {e}", {{"e", QString::fromUtf8(e.what())}}}, "Hotkey");
    }
}

void ShortcutManager::begin_side_button_capture()
{
    ++side_button_capture_count_;
    sync_side_buttons();
}

void ShortcutManager::end_side_button_capture()
{
    if (side_button_capture_count_ < 1)
        return;
    --side_button_capture_count_;
    sync_side_buttons();
}

void ShortcutManager::begin_key_capture()
{
    ++key_capture_count_;
    sync_key_capture();
}

void ShortcutManager::end_key_capture()
{
    if (key_capture_count_ < 1)
        return;
    --key_capture_count_;
    sync_key_capture();
}

void ShortcutManager::on_side_button(const QString& button)
{
    if (button == QLatin1String("x1"))
        trigger_mouse_hotkey(QStringLiteral("mouseback"));
    else if (button == QLatin1String("x2"))
        trigger_mouse_hotkey(QStringLiteral("mouseforward"));
}

void ShortcutManager::trigger_mouse_hotkey(const QString& token)
{
    if (global_hotkeys_paused() && side_button_capture_count_ == 0) {
        log_debug({"系统热键已临时禁用，忽略鼠标侧键回调 (token={token})", {{"token", token}}}, "Shortcut");
        return;
    }
    std::function<void()> callback;
    if (!global_hotkeys_paused())
        callback = mouse_hotkeys_.value(token);
    if (dispatch_mouse_hotkey(token, callback) || !callback)
        return;
    run_callback(callback, QStringLiteral("鼠标侧键热键回调 token={token}"), {{"token", token}});
}

bool ShortcutManager::dispatch_mouse_hotkey(const QString& token, const std::function<void()>& callback)
{
    return offer_to_candidates("handle_mouse_hotkey", [&](ShortcutHandler* handler) {
        const QString name = handler->name(); // the call may end the handler
        if (!handler->handle_mouse_hotkey(token, callback))
            return false;
        log_debug({"鼠标侧键热键被 {handler_name} 拦截 (token={token})", {{"handler_name", name}, {"token", token}}},
                  "Shortcut");
        return true;
    });
}

void ShortcutManager::on_captured_key(const QStringList& modifiers, int vk)
{
    const std::optional<QString> text = format_hotkey(hotkey_modifier_bits(modifiers), vk);
    if (!text)
        return;
    walk_handlers(
        "handle_captured_key", [](ShortcutHandler* handler) { return handler->is_active(); },
        [&text](ShortcutHandler* handler) { return handler->handle_captured_key(*text); });
}

} // namespace velqa
