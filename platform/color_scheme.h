#pragma once
// The desktop's light or dark preference, for the theme's "system" mode.
//
// Here: the desktop portal's "org.freedesktop.appearance" "color-scheme" over the session bus,
// followed through its SettingChanged signal. Without a portal (or with "no preference") the
// answer is unknown, and the theme judges the palette it found before it replaced it.
// Owned by the GUI thread; scheme_changed arrives there.

#include <QObject>

#include <memory>

namespace velqa::platform {

enum class ColorSchemeValue { unknown, light, dark };

class ColorScheme : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    ~ColorScheme() override = default;

    virtual ColorSchemeValue scheme() const = 0;

  signals:
    void scheme_changed(velqa::platform::ColorSchemeValue scheme);
};

std::unique_ptr<ColorScheme> make_color_scheme();

} // namespace velqa::platform
