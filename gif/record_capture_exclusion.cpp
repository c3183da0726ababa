/*
 * Every path here, from track, the event filter and update_all, ends in update, which reads the
 * setting and the region afresh from the shared context. The state last applied to a window is
 * kept on the window itself as a dynamic property, so the platform is called only when the wanted
 * state differs from it.
 */
#include "gif/record_capture_exclusion.h"

#include "core/logger.h"
#include "core/window_helpers.h"
#include "gif/record_bar_context.h"
#include "settings/tool_settings_manager.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace velqa {

namespace {

const char* const kRecordToolbarTag = "GIF";
const char* const kCaptureExcluded = "capture_excluded";

} // namespace

RecordCaptureExclusion::RecordCaptureExclusion(RecordBarContext& context) : context_(context) {}

void RecordCaptureExclusion::track(QWidget* window)
{
    if (!window)
        return;
    window->setAttribute(Qt::WA_AlwaysShowToolTips);
    window->installEventFilter(this);
    // QPointer turns null when its widget is destroyed; dropping those entries here keeps the list
    // from growing with every short-lived menu or dialog.
    windows_.erase(std::remove(windows_.begin(), windows_.end(), nullptr), windows_.end());
    windows_.emplace_back(window);
    update(window);
}

void RecordCaptureExclusion::update_all()
{
    for (const QPointer<QWidget>& window : windows_)
        if (window)
            update(window);
}

void RecordCaptureExclusion::update(QWidget* window)
{
    // A hidden window is skipped, and its next Show event brings it back here.
    if (!window || !window->isVisible())
        return;
    ToolSettingsManager* settings = context_.settings;
    const bool wanted = settings && settings->recording_hide_toolbar_in_captures() &&
                        window->frameGeometry().intersects(context_.capture_rect);
    // An unset property reads as false, so a new window that may stay in captures costs no
    // platform call.
    if (wanted == window->property(kCaptureExcluded).toBool())
        return;
    // On failure the property keeps its old value, so the next event or update_all tries again.
    if (!set_window_excluded_from_capture(window->winId(), wanted)) {
        log_debug({"录制工具栏未能排除出截图: {error_code}", {{"error_code", QString::number(last_error())}}},
                  kRecordToolbarTag);
        return;
    }
    window->setProperty(kCaptureExcluded, wanted);
}

bool RecordCaptureExclusion::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && widget->isWindow() && (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show))
        update(widget);
    return QObject::eventFilter(watched, event);
}

} // namespace velqa
