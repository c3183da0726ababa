#include "input/hub/input_hub.h"

#include "core/logger.h"
#include "engines/common/include/engine_frame.hpp"
#include "input/hub/input_engine.h"
#include "input/hub/input_layer.h"
#include "platform/input_hooks.h"

#include <stdexcept>

namespace velqa {
namespace {

using input::Engine;
using input::Events;

InputHub* g_hub = nullptr;

constexpr std::pair<const char*, unsigned char> kModifierNames[] = {
    {"ctrl", input::kCtrl}, {"shift", input::kShift}, {"alt", input::kAlt}, {"win", input::kWin}};
constexpr const char* kButtonNames[] = {"left", "middle", "right", "x1", "x2"};

std::string utf8(const QString& text)
{
    return text.toStdString();
}

std::optional<unsigned char> modifier_set(const QStringList& names)
{
    unsigned char bits = 0;
    for (const QString& element : names) {
        for (const QString& raw : element.split(QLatin1Char('+'))) {
            const QString part = raw.trimmed();
            if (part.isEmpty())
                continue;
            bool known = false;
            for (const auto& [name, bit] : kModifierNames) {
                if (part == QLatin1String(name)) {
                    bits |= bit;
                    known = true;
                }
            }
            if (!known)
                return std::nullopt;
        }
    }
    return bits;
}

std::optional<unsigned char> button_index(const QString& name)
{
    for (unsigned char i = 0; i < 5; ++i) {
        if (name == QLatin1String(kButtonNames[i]))
            return i;
    }
    return std::nullopt;
}

QStringList modifier_names(unsigned char bits)
{
    QStringList names;
    for (const auto& [name, bit] : kModifierNames) {
        if (bits & bit)
            names.append(QLatin1String(name));
    }
    return names;
}

QString button_name(int index)
{
    return index >= 0 && index < 5 ? QLatin1String(kButtonNames[index]) : QString();
}

std::optional<input::Binding> convert_binding(const std::pair<QStringList, QString>& binding)
{
    const auto mods = modifier_set(binding.first);
    const auto button = button_index(binding.second);
    if (!mods || !button)
        return std::nullopt;
    return input::Binding{*mods, *button};
}

input::Rect convert_rect(const InputHubRect& r)
{
    return {r.left, r.top, r.right, r.bottom};
}

std::optional<QPoint> to_point(const std::optional<std::pair<int, int>>& p)
{
    if (!p)
        return std::nullopt;
    return QPoint(p->first, p->second);
}

InputHubEvent translate(const input::Event& e)
{
    using input::EventKind;
    InputHubEvent h;
    const QString text = QString::fromStdString(e.text);
    switch (e.kind) {
    case EventKind::gesture_start:
    case EventKind::gesture_finish:
    case EventKind::gesture_cancel:
        h.type = 0;
        h.text = e.kind == EventKind::gesture_start    ? QStringLiteral("start")
                 : e.kind == EventKind::gesture_finish ? QStringLiteral("finish")
                                                       : QStringLiteral("cancel");
        h.serial = e.serial;
        h.x = e.x;
        h.y = e.y;
        break;
    case EventKind::gesture_moved:
        h.type = 1;
        h.serial = e.serial;
        break;
    case EventKind::side_button:
        h.type = 2;
        h.text = button_name(e.button);
        break;
    case EventKind::hotkey:
        h.type = 3;
        h.text = text;
        break;
    case EventKind::captured_chord:
        h.type = 8;
        h.text = modifier_names(e.modifiers).join(QLatin1Char('+'));
        h.value = static_cast<int>(e.vk);
        break;
    case EventKind::wheel:
        h.type = 4;
        h.text = text;
        h.x = e.x;
        h.y = e.y;
        h.value = e.delta;
        h.flag = e.horizontal;
        break;
    case EventKind::key:
        h.type = 5;
        h.text = text;
        h.value = static_cast<int>(e.vk);
        h.flag = e.pressed;
        break;
    case EventKind::foreground:
        h.type = 6;
        h.hwnd = static_cast<quintptr>(e.hwnd);
        break;
    case EventKind::mouse_button:
        h.type = 9;
        h.text = text;
        h.value = e.button;
        h.flag = e.pressed;
        h.x = e.x;
        h.y = e.y;
        break;
    case EventKind::mouse_captured:
        h.type = 11;
        h.text = text;
        h.modifiers = modifier_names(e.modifiers);
        h.value = e.button;
        h.flag = e.pressed;
        h.x = e.x;
        h.y = e.y;
        h.serial = e.serial;
        break;
    case EventKind::pointer_moved:
        h.type = 10;
        h.text = text;
        break;
    case EventKind::failure:
        h.type = 7;
        h.text = text;
        break;
    }
    return h;
}

// The back end: converts Qt arguments and runs each request against the engine under the
// engine lock of the input layer, on the calling thread.
class NativeInputHub : public InputHubNative {
  public:
    explicit NativeInputHub(std::unique_ptr<platform::InputHooks> hooks)
        : layer_(std::make_unique<input::InputLayer>(std::move(hooks)))
    {
    }
    ~NativeInputHub() override { layer_->stop(); }

    template <typename R, typename F> R query(F f)
    {
        R result{};
        layer_->run_job([&](Engine& engine, Events& out) { result = f(engine, out); });
        return result;
    }
    template <typename F> void run(F f)
    {
        layer_->run_job([&](Engine& engine, Events& out) { f(engine, out); });
    }

    std::optional<InputHubEvent> wait_event() override
    {
        auto e = layer_->pop_event();
        if (!e)
            return std::nullopt;
        return translate(*e);
    }
    void stop() override { layer_->stop(); }

    bool configure_gestures(const InputHubBindings& bindings, bool enabled) override
    {
        std::vector<input::Binding> converted;
        for (const auto& b : bindings) {
            const auto c = convert_binding(b);
            if (!c) {
                run([](Engine& e, Events& out) { e.configure_gestures({}, false, out); });
                return false;
            }
            converted.push_back(*c);
        }
        return query<bool>([&](Engine& e, Events& out) { return e.configure_gestures(converted, enabled, out); });
    }
    void set_blocked(bool blocked) override
    {
        run([&](Engine& e, Events& out) { e.set_blocked(blocked, out); });
    }
    void cancel_gesture() override
    {
        run([](Engine& e, Events& out) { e.cancel_gesture(out); });
    }
    std::optional<QPoint> take_position(quint64 id) override
    {
        return to_point(
            query<std::optional<std::pair<int, int>>>([&](Engine& e, Events&) { return e.take_position(id); }));
    }
    bool dragging() override
    {
        return query<bool>([](Engine& e, Events&) { return e.dragging(); });
    }
    bool accepts(quint64 id) override
    {
        return query<bool>([&](Engine& e, Events&) { return e.accepts(id); });
    }
    std::optional<std::pair<QStringList, QString>> gesture_binding(quint64 id) override
    {
        const auto b = query<std::optional<input::Binding>>([&](Engine& e, Events&) { return e.gesture_binding(id); });
        if (!b)
            return std::nullopt;
        return std::make_pair(modifier_names(b->first), button_name(b->second));
    }
    void configure_side_buttons(bool enabled, const QStringList& buttons, bool swallow_all) override
    {
        unsigned char set = 0;
        for (const QString& name : buttons) {
            if (name != QLatin1String("x1") && name != QLatin1String("x2"))
                throw std::invalid_argument("not a side button: " + utf8(buttons.join(QStringLiteral(", "))));
            set |= static_cast<unsigned char>(1u << *button_index(name));
        }
        run([&](Engine& e, Events&) { e.configure_side_buttons(enabled, set, swallow_all); });
    }
    bool bind_hotkey(const QString& id, const QStringList& modifiers, unsigned vk) override
    {
        const auto mods = modifier_set(modifiers);
        if (!mods)
            throw std::invalid_argument("unknown modifier in " + utf8(modifiers.join(QStringLiteral(", "))));
        const std::string key = utf8(id);
        return query<bool>([&](Engine& e, Events&) { return e.bind_hotkey(key, *mods, vk); });
    }
    void unbind_hotkey(const QString& id) override
    {
        const std::string key = utf8(id);
        run([&](Engine& e, Events&) { e.unbind_hotkey(key); });
    }
    void configure_key_capture(bool enabled) override
    {
        run([&](Engine& e, Events&) { e.configure_key_capture(enabled); });
    }
    void watch_wheel(const QString& watcher, const std::optional<InputHubRect>& rect) override
    {
        const std::string name = utf8(watcher);
        std::optional<input::Rect> r;
        if (rect)
            r = convert_rect(*rect);
        run([&](Engine& e, Events&) { e.watch_wheel(name, r); });
    }
    void unwatch_wheel(const QString& watcher) override
    {
        const std::string name = utf8(watcher);
        run([&](Engine& e, Events&) { e.unwatch_wheel(name); });
    }
    void watch_keys(const QString& watcher, const std::vector<unsigned>& vks) override
    {
        const std::string name = utf8(watcher);
        run([&](Engine& e, Events&) { e.watch_keys(name, vks); });
    }
    void unwatch_keys(const QString& watcher) override
    {
        const std::string name = utf8(watcher);
        run([&](Engine& e, Events&) { e.unwatch_keys(name); });
    }
    void watch_mouse(const QString& watcher) override
    {
        const std::string name = utf8(watcher);
        run([&](Engine& e, Events&) { e.watch_mouse(name); });
    }
    void unwatch_mouse(const QString& watcher) override
    {
        const std::string name = utf8(watcher);
        run([&](Engine& e, Events&) { e.unwatch_mouse(name); });
    }
    bool capture_mouse(const QString& watcher, const std::optional<InputHubMouseCapture>& capture) override
    {
        const std::string name = utf8(watcher);
        std::optional<input::MouseCapture> converted;
        if (capture) {
            input::MouseCapture c;
            c.bounds = convert_rect(capture->bounds);
            for (const InputHubRect& r : capture->exclusions)
                c.exclusions.push_back(convert_rect(r));
            for (const auto& b : capture->buttons) {
                const auto binding = convert_binding(b);
                if (!binding)
                    return false;
                c.buttons.push_back(*binding);
            }
            converted = std::move(c);
        }
        run([&](Engine& e, Events&) { e.capture_mouse(name, converted); });
        return true;
    }
    std::optional<QPoint> take_pointer(const QString& watcher) override
    {
        const std::string name = utf8(watcher);
        return to_point(
            query<std::optional<std::pair<int, int>>>([&](Engine& e, Events&) { return e.take_pointer(name); }));
    }
    void watch_foreground(const QString& watcher) override
    {
        const std::string name = utf8(watcher);
        run([&](Engine& e, Events&) { e.watch_foreground(name); });
    }
    void unwatch_foreground(const QString& watcher) override
    {
        const std::string name = utf8(watcher);
        run([&](Engine& e, Events&) { e.unwatch_foreground(name); });
    }
    bool hooks_installed() override { return layer_->hooks_installed(); }
    void set_own_input_tag(quint64 tag) override { layer_->set_own_input_tag(tag); }

  private:
    std::unique_ptr<input::InputLayer> layer_;
};

} // namespace

InputHub* InputHub::instance()
{
    if (!g_hub)
        g_hub = new InputHub(platform::make_input_hooks());
    return g_hub;
}

InputHub* InputHub::existing()
{
    return g_hub;
}

void InputHub::shutdown()
{
    if (!g_hub)
        return;
    InputHub* hub = g_hub;
    g_hub = nullptr;
    hub->stop();
    delete hub;
}

InputHub::InputHub(std::unique_ptr<platform::InputHooks> hooks)
    : native_(std::make_unique<NativeInputHub>(std::move(hooks)))
{
    event_thread_ = std::thread([this] { run_events(); });
}

InputHub::~InputHub()
{
    stop();
    if (g_hub == this)
        g_hub = nullptr;
}

void InputHub::stop()
{
    if (stopped_)
        return;
    stopped_ = true;
    native_->stop();
    if (event_thread_.joinable())
        event_thread_.join();
}

void InputHub::run_events()
{
    engine::set_thread_name("velqa-input-evt");
    while (auto event = native_->wait_event()) {
        try {
            emit_event(*event);
        } catch (const std::exception& e) {
            log_exception(e, LogMessage("InputHub", {}, false), true);
        }
    }
}

void InputHub::emit_event(const InputHubEvent& e)
{
    switch (e.type) {
    case 0:
        emit gesture(e.text, static_cast<int>(static_cast<quint32>(e.serial)), e.x, e.y);
        break;
    case 1:
        emit moved(static_cast<int>(static_cast<quint32>(e.serial)));
        break;
    case 2:
        emit side_button(e.text);
        break;
    case 3:
        emit hotkey(e.text);
        break;
    case 4:
        emit wheel(e.text, e.x, e.y, e.value, e.flag);
        break;
    case 5:
        emit key(e.text, e.value, e.flag);
        break;
    case 6:
        emit foreground(e.hwnd);
        break;
    case 7:
        emit failure(e.text);
        break;
    case 8:
        emit captured(e.text.split(QLatin1Char('+'), Qt::SkipEmptyParts), e.value);
        break;
    case 9:
        emit mouse_button(e.text, button_name(e.value), e.flag, e.x, e.y);
        break;
    case 10:
        emit pointer_moved(e.text);
        break;
    case 11:
        emit mouse_captured(e.text, e.modifiers, button_name(e.value), e.flag, e.x, e.y, e.serial);
        break;
    default:
        break;
    }
}

bool InputHub::configure_gestures(const InputHubBindings& b, bool enabled)
{
    return native_->configure_gestures(b, enabled);
}
void InputHub::set_blocked(bool blocked)
{
    native_->set_blocked(blocked);
}
void InputHub::cancel_gesture()
{
    native_->cancel_gesture();
}
std::optional<QPoint> InputHub::take_position(quint64 id)
{
    return native_->take_position(id);
}
bool InputHub::dragging()
{
    return native_->dragging();
}
bool InputHub::accepts(quint64 id)
{
    return native_->accepts(id);
}
std::optional<std::pair<QStringList, QString>> InputHub::gesture_binding(quint64 id)
{
    return native_->gesture_binding(id);
}
void InputHub::configure_side_buttons(bool enabled, const QStringList& buttons, bool swallow_all)
{
    native_->configure_side_buttons(enabled, buttons, swallow_all);
}
bool InputHub::bind_hotkey(const QString& id, const QStringList& modifiers, unsigned vk)
{
    return native_->bind_hotkey(id, modifiers, vk);
}
void InputHub::unbind_hotkey(const QString& id)
{
    native_->unbind_hotkey(id);
}
void InputHub::configure_key_capture(bool enabled)
{
    native_->configure_key_capture(enabled);
}
void InputHub::watch_wheel(const QString& w, const std::optional<InputHubRect>& rect)
{
    native_->watch_wheel(w, rect);
}
void InputHub::unwatch_wheel(const QString& w)
{
    native_->unwatch_wheel(w);
}
void InputHub::watch_keys(const QString& w, const std::vector<unsigned>& vks)
{
    native_->watch_keys(w, vks);
}
void InputHub::unwatch_keys(const QString& w)
{
    native_->unwatch_keys(w);
}
void InputHub::watch_mouse(const QString& w)
{
    native_->watch_mouse(w);
}
void InputHub::unwatch_mouse(const QString& w)
{
    native_->unwatch_mouse(w);
}
bool InputHub::capture_mouse(const QString& w, const std::optional<InputHubMouseCapture>& c)
{
    return native_->capture_mouse(w, c);
}
std::optional<QPoint> InputHub::take_pointer(const QString& w)
{
    return native_->take_pointer(w);
}
void InputHub::watch_foreground(const QString& w)
{
    native_->watch_foreground(w);
}
void InputHub::unwatch_foreground(const QString& w)
{
    native_->unwatch_foreground(w);
}
bool InputHub::hooks_installed()
{
    return native_->hooks_installed();
}
void InputHub::set_own_input_tag(quint64 tag)
{
    native_->set_own_input_tag(tag);
}

} // namespace velqa
