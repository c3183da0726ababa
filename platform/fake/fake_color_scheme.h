#pragma once
// A colour scheme the test sets; set_scheme emits scheme_changed on every call (even with the
// same value), as a desktop may repeat a notification.
#include "platform/color_scheme.h"

namespace velqa::platform {

class FakeColorScheme final : public ColorScheme {
    Q_OBJECT
  public:
    ColorSchemeValue scheme() const override { return scheme_; }
    void set_scheme(ColorSchemeValue scheme)
    {
        scheme_ = scheme;
        emit scheme_changed(scheme);
    }

  private:
    ColorSchemeValue scheme_ = ColorSchemeValue::unknown;
};

} // namespace velqa::platform
