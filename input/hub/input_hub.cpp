#include "input/hub/input_hub.h"

#include "core/logger.h"
#include "input/hub/input_engine.h"
#include "input/hub/input_layer.h"
#include "platform/base/thread_names.h"
#include "platform/input_hooks.h"
#include "platform/integration.h"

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

// Runs a request against the engine under the input layer's engine lock, on the calling thread.
template <typename R, typename F> R query(input::InputLayer& layer, F f)
{
    R result{};
    layer.run_job([&](Engine& engine, Events& out) { result = f(engine, out); });
    return result;
}

template <typename F> void run(input::InputLayer& layer, F f)
{
    layer.run_job([&](Engine& engine, Events& out) { f(engine, out); });
}

QString gesture_phase(input::EventKind kind)
{
    switch (kind) {
    case input::EventKind::gesture_start:
        return QStringLiteral("start");
    case input::EventKind::gesture_finish:
        return QStringLiteral("finish");
    default:
        return QStringLiteral("cancel");
    }
}

// Signals carry the gesture id as an int: the low 32 bits of the serial.
int gesture_id(quint64 serial)
{
    return static_cast<int>(static_cast<quint32>(serial));
}

} // namespace

InputHub* InputHub::instance()
{
    if (!g_hub)
        g_hub = new InputHub(platform::integration().input_hooks());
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

InputHub::InputHub(std::shared_ptr<platform::InputHooks> hooks)
    : layer_(std::make_unique<input::InputLayer>(std::move(hooks)))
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
    layer_->stop();
    if (event_thread_.joinable())
        event_thread_.join();
}

void InputHub::run_events()
{
    platform::set_current_thread_name(QStringLiteral("velqa-input-evt"));
    while (const auto event = layer_->pop_event()) {
        try {
            emit_event(*event);
        } catch (const std::exception& e) {
            log_exception(e, LogMessage("InputHub", {}, false), true);
        }
    }
}

void InputHub::emit_event(const input::Event& e)
{
    using input::EventKind;
    const QString text = QString::fromStdString(e.text);
    switch (e.kind) {
    case EventKind::gesture_start:
    case EventKind::gesture_finish:
    case EventKind::gesture_cancel:
        emit gesture(gesture_phase(e.kind), gesture_id(e.serial), e.x, e.y);
        break;
    case EventKind::gesture_moved:
        emit moved(gesture_id(e.serial));
        break;
    case EventKind::side_button:
        emit side_button(button_name(e.button));
        break;
    case EventKind::hotkey:
        emit hotkey(text);
        break;
    case EventKind::captured_chord:
        emit captured(modifier_names(e.modifiers), static_cast<int>(e.vk));
        break;
    case EventKind::wheel:
        emit wheel(text, e.x, e.y, e.delta, e.horizontal);
        break;
    case EventKind::key:
        emit key(text, static_cast<int>(e.vk), e.pressed);
        break;
    case EventKind::foreground:
        emit foreground(static_cast<quintptr>(e.hwnd));
        break;
    case EventKind::mouse_button:
        emit mouse_button(text, button_name(e.button), e.pressed, e.x, e.y);
        break;
    case EventKind::mouse_captured:
        emit mouse_captured(text, modifier_names(e.modifiers), button_name(e.button), e.pressed, e.x, e.y, e.serial);
        break;
    case EventKind::pointer_moved:
        emit pointer_moved(text);
        break;
    case EventKind::failure:
        emit failure(text);
        break;
    }
}

bool InputHub::configure_gestures(const InputHubBindings& bindings, bool enabled)
{
    std::vector<input::Binding> converted;
    for (const auto& b : bindings) {
        const auto c = convert_binding(b);
        if (!c) {
            run(*layer_, [](Engine& e, Events& out) { e.configure_gestures({}, false, out); });
            return false;
        }
        converted.push_back(*c);
    }
    return query<bool>(*layer_, [&](Engine& e, Events& out) { return e.configure_gestures(converted, enabled, out); });
}

void InputHub::set_blocked(bool blocked)
{
    run(*layer_, [&](Engine& e, Events& out) { e.set_blocked(blocked, out); });
}

void InputHub::cancel_gesture()
{
    run(*layer_, [](Engine& e, Events& out) { e.cancel_gesture(out); });
}

std::optional<QPoint> InputHub::take_position(quint64 id)
{
    return to_point(
        query<std::optional<std::pair<int, int>>>(*layer_, [&](Engine& e, Events&) { return e.take_position(id); }));
}

bool InputHub::dragging()
{
    return query<bool>(*layer_, [](Engine& e, Events&) { return e.dragging(); });
}

bool InputHub::accepts(quint64 id)
{
    return query<bool>(*layer_, [&](Engine& e, Events&) { return e.accepts(id); });
}

std::optional<std::pair<QStringList, QString>> InputHub::gesture_binding(quint64 id)
{
    const auto b =
        query<std::optional<input::Binding>>(*layer_, [&](Engine& e, Events&) { return e.gesture_binding(id); });
    if (!b)
        return std::nullopt;
    return std::make_pair(modifier_names(b->first), button_name(b->second));
}

void InputHub::configure_side_buttons(bool enabled, const QStringList& buttons, bool swallow_all)
{
    unsigned char set = 0;
    for (const QString& name : buttons) {
        if (name != QLatin1String("x1") && name != QLatin1String("x2"))
            throw std::invalid_argument("not a side button: " + utf8(buttons.join(QStringLiteral(", "))));
        set |= static_cast<unsigned char>(1u << *button_index(name));
    }
    run(*layer_, [&](Engine& e, Events&) { e.configure_side_buttons(enabled, set, swallow_all); });
}

bool InputHub::bind_hotkey(const QString& id, const QStringList& modifiers, unsigned vk)
{
    const auto mods = modifier_set(modifiers);
    if (!mods)
        throw std::invalid_argument("unknown modifier in " + utf8(modifiers.join(QStringLiteral(", "))));
    const std::string key = utf8(id);
    return query<bool>(*layer_, [&](Engine& e, Events&) { return e.bind_hotkey(key, *mods, vk); });
}

void InputHub::unbind_hotkey(const QString& id)
{
    const std::string key = utf8(id);
    run(*layer_, [&](Engine& e, Events&) { e.unbind_hotkey(key); });
}

void InputHub::configure_key_capture(bool enabled)
{
    run(*layer_, [&](Engine& e, Events&) { e.configure_key_capture(enabled); });
}

void InputHub::watch_wheel(const QString& watcher, const std::optional<InputHubRect>& rect)
{
    const std::string name = utf8(watcher);
    std::optional<input::Rect> r;
    if (rect)
        r = convert_rect(*rect);
    run(*layer_, [&](Engine& e, Events&) { e.watch_wheel(name, r); });
}

void InputHub::unwatch_wheel(const QString& watcher)
{
    const std::string name = utf8(watcher);
    run(*layer_, [&](Engine& e, Events&) { e.unwatch_wheel(name); });
}

void InputHub::watch_keys(const QString& watcher, const std::vector<unsigned>& vks)
{
    const std::string name = utf8(watcher);
    run(*layer_, [&](Engine& e, Events&) { e.watch_keys(name, vks); });
}

void InputHub::unwatch_keys(const QString& watcher)
{
    const std::string name = utf8(watcher);
    run(*layer_, [&](Engine& e, Events&) { e.unwatch_keys(name); });
}

void InputHub::watch_mouse(const QString& watcher)
{
    const std::string name = utf8(watcher);
    run(*layer_, [&](Engine& e, Events&) { e.watch_mouse(name); });
}

void InputHub::unwatch_mouse(const QString& watcher)
{
    const std::string name = utf8(watcher);
    run(*layer_, [&](Engine& e, Events&) { e.unwatch_mouse(name); });
}

bool InputHub::capture_mouse(const QString& watcher, const std::optional<InputHubMouseCapture>& capture)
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
    run(*layer_, [&](Engine& e, Events&) { e.capture_mouse(name, converted); });
    return true;
}

std::optional<QPoint> InputHub::take_pointer(const QString& watcher)
{
    const std::string name = utf8(watcher);
    return to_point(
        query<std::optional<std::pair<int, int>>>(*layer_, [&](Engine& e, Events&) { return e.take_pointer(name); }));
}

void InputHub::watch_foreground(const QString& watcher)
{
    const std::string name = utf8(watcher);
    run(*layer_, [&](Engine& e, Events&) { e.watch_foreground(name); });
}

void InputHub::unwatch_foreground(const QString& watcher)
{
    const std::string name = utf8(watcher);
    run(*layer_, [&](Engine& e, Events&) { e.unwatch_foreground(name); });
}

bool InputHub::hooks_installed()
{
    return layer_->hooks_installed();
}

void InputHub::set_own_input_tag(quint64 tag)
{
    layer_->set_own_input_tag(tag);
}

} // namespace velqa
