#pragma once
// The kit's motion: durations that respect the user's animation preference, the standard
// easing curve, and the application-wide fade-in of menus, drop-down lists and popups that ask
// for it ("motionPopupFade"). GUI thread only.

#include "platform/animation_preference.h"

#include <QEasingCurve>
#include <QObject>
#include <QPointer>

#include <memory>

class QApplication;
class QWidget;

namespace velqa::motion {

inline constexpr int kShortDuration = 83;
inline constexpr int kMediumDuration = 167;

bool animations_enabled();
// duration, or 0 when the user switched animations off.
int effective_duration(int duration);
QEasingCurve fluent_easing();
// Replaces the integration's preference (tests; null restores the integration's).
void use_animation_preference(std::unique_ptr<platform::AnimationPreference> preference);

class PopupFade : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

void install_popup_fade(QApplication* application);
void start_popup_fade(const QPointer<QWidget>& widget, int duration);

} // namespace velqa::motion
