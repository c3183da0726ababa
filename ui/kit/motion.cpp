/*
 * Decides whether and for how long animations run, and fades popup windows in through their
 * opacity. The application-wide filter makes a matching window transparent as it is shown and
 * queues the fade start, which paints the window and raises its opacity to 1, at once when the
 * duration is 0. A replaced preference and the installed filter are held in function-local statics
 * that these functions share.
 */
#include "ui/kit/motion.h"

#include "platform/integration.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QPropertyAnimation>
#include <QWidget>

namespace velqa::motion {
namespace {

const char kFadeName[] = "PopupFade";

std::unique_ptr<platform::AnimationPreference>& preference()
{
    static std::unique_ptr<platform::AnimationPreference> current;
    return current;
}

QPointer<PopupFade>& installed_fade()
{
    static QPointer<PopupFade> fade;
    return fade;
}

bool wants_fade(QWidget* widget)
{
    return qobject_cast<QMenu*>(widget) || widget->inherits("QComboBoxPrivateContainer") ||
           widget->property("motionPopupFade").toBool();
}

} // namespace

bool animations_enabled()
{
    if (const auto& chosen = preference())
        return chosen->animations_enabled();
    return platform::integration().animation_preference()->animations_enabled();
}

int effective_duration(int duration)
{
    return animations_enabled() ? duration : 0;
}

QEasingCurve fluent_easing()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // x runs as t^3 and y as 3t^2 - 2t^3, so at t = 0.5 half the way is covered in an eighth of
    // the time: a fast start and a long settling.
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0, 1), QPointF(1, 1));
    return curve;
}

void use_animation_preference(std::unique_ptr<platform::AnimationPreference> next)
{
    preference() = std::move(next);
}

bool PopupFade::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Show || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    // internalWinId() only reads the id, where winId() would create a native window.
    if (!widget->isWindow() || !widget->internalWinId() || !wants_fade(widget))
        return false;
    // A window shown again during its fade would otherwise have two animations writing its
    // opacity.
    if (auto* running = widget->findChild<QPropertyAnimation*>(QLatin1String(kFadeName), Qt::FindDirectChildrenOnly))
        delete running;
    // Without animations the window stays fully transparent (the X11 counterpart of cloaking
    // it) until the fade start has painted it, so its first, unpainted frame never shows.
    const int duration = effective_duration(kShortDuration);
    widget->setWindowOpacity(0.0);
    QPointer<QWidget> guarded(widget);
    // Queued so that the show completes first; the guarded pointer covers a widget deleted in
    // between.
    QMetaObject::invokeMethod(
        this, [guarded, duration] { start_popup_fade(guarded, duration); }, Qt::QueuedConnection);
    return false;
}

void install_popup_fade(QApplication* application)
{
    QApplication::setEffectEnabled(Qt::UI_AnimateCombo, false);
    QApplication::setEffectEnabled(Qt::UI_AnimateMenu, false);
    QApplication::setEffectEnabled(Qt::UI_FadeMenu, false);
    if (installed_fade() || !application)
        return;
    auto* fade = new PopupFade(application);
    installed_fade() = fade;
    application->installEventFilter(fade);
}

void start_popup_fade(const QPointer<QWidget>& widget, int duration)
{
    if (!widget)
        return;
    if (widget->isVisible())
        widget->repaint();
    // The filter left the opacity at 0, so even without an animation it must be raised here or the
    // window stays invisible.
    if (duration <= 0) {
        widget->setWindowOpacity(1.0);
        return;
    }
    auto* animation = new QPropertyAnimation(widget.data(), "windowOpacity", widget.data());
    animation->setObjectName(QLatin1String(kFadeName));
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(duration);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace velqa::motion
