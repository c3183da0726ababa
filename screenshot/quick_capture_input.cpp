#include "screenshot/quick_capture_input.h"

#include "input/hub/input_hub.h"

#include <algorithm>

namespace velqa {

QuickCaptureInput::QuickCaptureInput(QObject* parent, InputHub* hub)
    : QObject(parent), hub_(hub ? hub : InputHub::instance())
{
    connections_ = {
        connect(hub_.data(), &InputHub::gesture, this, &QuickCaptureInput::event, Qt::DirectConnection),
        connect(hub_.data(), &InputHub::moved, this, &QuickCaptureInput::moved, Qt::DirectConnection),
        connect(hub_.data(), &InputHub::failure, this, &QuickCaptureInput::failure, Qt::DirectConnection),
    };
}

bool QuickCaptureInput::accepts(int gesture_id)
{
    return !stopped_ && hub_ && hub_->accepts(static_cast<quint64>(gesture_id));
}

void QuickCaptureInput::cancel_gesture()
{
    if (!stopped_ && hub_)
        hub_->cancel_gesture();
}

void QuickCaptureInput::set_blocked(bool blocked)
{
    if (!stopped_ && hub_)
        hub_->set_blocked(blocked);
}

std::optional<QPoint> QuickCaptureInput::take_position(int gesture_id)
{
    if (stopped_ || !hub_)
        return std::nullopt;
    return hub_->take_position(static_cast<quint64>(gesture_id));
}

std::optional<std::pair<QStringList, QString>> QuickCaptureInput::gesture_binding(int gesture_id)
{
    if (stopped_ || !hub_)
        return std::nullopt;
    auto binding = hub_->gesture_binding(static_cast<quint64>(gesture_id));
    if (binding)
        std::sort(binding->first.begin(), binding->first.end());
    return binding;
}

bool QuickCaptureInput::configure_gestures(const GestureList& gestures, bool enabled)
{
    if (stopped_ || !hub_)
        return false;
    GestureList sorted = gestures;
    for (auto& gesture : sorted)
        std::sort(gesture.first.begin(), gesture.first.end());
    const bool accepted = hub_->configure_gestures(sorted, enabled);
    if (!accepted && enabled)
        emit failure(QStringLiteral("Quick capture requires one or two modifiers"));
    return accepted;
}

void QuickCaptureInput::stop()
{
    if (stopped_)
        return;
    stopped_ = true;
    if (hub_)
        hub_->configure_gestures({}, false);
    for (const QMetaObject::Connection& connection : connections_)
        disconnect(connection);
    connections_.clear();
}

} // namespace velqa
