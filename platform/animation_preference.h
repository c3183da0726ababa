#pragma once
// Whether the user wants interface animations (the counterpart of the client-area animation
// switch). Here: the XSETTINGS value "Gtk/EnableAnimations" of the settings manager on the
// display, read on every call; on when there is no manager, no value or no display.
// GUI thread only (it reads through Qt's own X connection).

#include <memory>

namespace velqa::platform {

class AnimationPreference {
  public:
    virtual ~AnimationPreference() = default;
    virtual bool animations_enabled() const = 0;
};

std::unique_ptr<AnimationPreference> make_animation_preference();

} // namespace velqa::platform
