/*
 * Holds Escape as a system-wide hotkey while active and hands its presses to a callback.
 * set_active registers the key and, after the first success, installs the object as a native event
 * filter; the filter then recognises the hotkey's message and queues the callback to the context
 * object. Registration comes and goes with activation, while the filter stays installed until
 * destruction.
 */
#include "annotation/annotation_key_grab.h"

#include "platform/global_hotkeys.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <utility>

namespace velqa {

namespace {

constexpr unsigned kVkEscape = 0x1B;

} // namespace

AnnotationKeyGrab::AnnotationKeyGrab(std::shared_ptr<platform::GlobalHotkeys> hotkeys, QObject* context,
                                     std::function<void()> on_escape)
    : hotkeys_(std::move(hotkeys)), context_(context), on_escape_(std::move(on_escape))
{
}

AnnotationKeyGrab::~AnnotationKeyGrab()
{
    set_active(false);
    if (filter_installed_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void AnnotationKeyGrab::set_active(bool on)
{
    if (on == active_ || !hotkeys_ || !hotkeys_->is_available())
        return;
    if (!on) {
        hotkeys_->unregister_hotkey(kEscapeId);
        active_ = false;
        return;
    }
    // A refused registration leaves active_ false, so a later set_active(true) tries again instead
    // of returning early above.
    if (hotkeys_->register_hotkey(kEscapeId, 0, kVkEscape) != platform::HotkeyResult::registered)
        return;
    active_ = true;
    if (!filter_installed_ && QCoreApplication::instance()) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        filter_installed_ = true;
    }
}

bool AnnotationKeyGrab::nativeEventFilter(const QByteArray& event_type, void* message, qintptr* result)
{
    if (!active_ || hotkeys_->hotkey_of_native_event(event_type, message) != kEscapeId)
        return false;
    if (result)
        *result = 0;
    // Out of the native dispatch first: leaving the drawing mode ends this grab.
    if (context_)
        QMetaObject::invokeMethod(context_.data(), on_escape_, Qt::QueuedConnection);
    return true;
}

} // namespace velqa
