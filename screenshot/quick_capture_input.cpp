/*
 * Relays quick capture's calls to the hub and the hub's signals back, sorting modifier lists on
 * the way. The first configure_gestures that is not stopped attaches the hub; before it, queries
 * answer false or empty and cancelling does nothing. The hub is held weakly, so each operation
 * looks it up again and copes with null. stop() is final, as nothing clears its flag.
 */
#include "screenshot/quick_capture_input.h"

#include "input/hub/input_hub.h"

#include <algorithm>

namespace velqa {

QuickCaptureInput::QuickCaptureInput(QObject* parent, InputHub* hub) : QObject(parent), hub_(hub) {}

InputHub* QuickCaptureInput::attach()
{
    if (attached_)
        return hub_.data();
    attached_ = true;
    if (!hub_)
        hub_ = InputHub::instance();
    connections_ = {
        connect(hub_.data(), &InputHub::gesture, this, &QuickCaptureInput::event, Qt::DirectConnection),
        connect(hub_.data(), &InputHub::moved, this, &QuickCaptureInput::moved, Qt::DirectConnection),
        connect(hub_.data(), &InputHub::failure, this, &QuickCaptureInput::failure, Qt::DirectConnection),
    };
    // A block asked for before attaching was only stored, so it is passed on here, before
    // configure_gestures hands over the bindings.
    if (blocked_)
        hub_->set_blocked(true);
    return hub_.data();
}

bool QuickCaptureInput::accepts(int gesture_id)
{
    InputHub* hub = attached();
    return !stopped_ && hub && hub->accepts(static_cast<quint64>(gesture_id));
}

void QuickCaptureInput::cancel_gesture()
{
    if (InputHub* hub = attached(); !stopped_ && hub)
        hub->cancel_gesture();
}

void QuickCaptureInput::set_blocked(bool blocked)
{
    if (stopped_)
        return;
    blocked_ = blocked;
    if (InputHub* hub = attached())
        hub->set_blocked(blocked);
}

std::optional<QPoint> QuickCaptureInput::take_position(int gesture_id)
{
    InputHub* hub = attached();
    if (stopped_ || !hub)
        return std::nullopt;
    return hub->take_position(static_cast<quint64>(gesture_id));
}

std::optional<std::pair<QStringList, QString>> QuickCaptureInput::gesture_binding(int gesture_id)
{
    InputHub* hub = attached();
    if (stopped_ || !hub)
        return std::nullopt;
    auto binding = hub->gesture_binding(static_cast<quint64>(gesture_id));
    if (binding)
        std::sort(binding->first.begin(), binding->first.end());
    return binding;
}

bool QuickCaptureInput::configure_gestures(const GestureList& gestures, bool enabled)
{
    if (stopped_)
        return false;
    InputHub* hub = attach();
    if (!hub)
        return false;
    // Sorted as in gesture_binding, so the order in the settings does not matter: {"shift",
    // "ctrl"} and {"ctrl", "shift"} both become {"ctrl", "shift"}.
    GestureList sorted = gestures;
    for (auto& gesture : sorted)
        std::sort(gesture.first.begin(), gesture.first.end());
    const bool accepted = hub->configure_gestures(sorted, enabled);
    if (!accepted && enabled)
        emit failure(QStringLiteral("Quick capture requires one or two modifiers"));
    return accepted;
}

void QuickCaptureInput::stop()
{
    if (stopped_)
        return;
    stopped_ = true;
    // Calls the hub directly, because configure_gestures refuses once stopped_ is set. It uses
    // attached(), not attach(), so stopping never creates the hub.
    if (InputHub* hub = attached())
        hub->configure_gestures({}, false);
    for (const QMetaObject::Connection& connection : connections_)
        disconnect(connection);
    connections_.clear();
}

} // namespace velqa
