/*
 * Stands in for the animation preference with a public flag that a test can flip at any time.
 */
#pragma once
#include "platform/animation_preference.h"

namespace velqa::platform {

class FakeAnimationPreference final : public AnimationPreference {
  public:
    explicit FakeAnimationPreference(bool enabled = true) : enabled(enabled) {}
    bool animations_enabled() const override { return enabled; }
    bool enabled;
};

} // namespace velqa::platform
