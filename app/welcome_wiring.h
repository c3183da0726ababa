#pragma once
// The welcome wizard's two entries: the first start, and the request from the settings window.
// Both run it modally with every global hotkey unregistered, so that the chords the user presses
// while choosing new ones reach the wizard and no capture starts. GUI thread.

#include <QObject>

namespace velqa {

class AppContext;
class CaptureCompanions;
class HotkeyWiring;
class SettingsWindowWiring;

class WelcomeWiring : public QObject {
  public:
    // The settings window's request runs the wizard from now on.
    WelcomeWiring(AppContext& app, SettingsWindowWiring& settings_window, HotkeyWiring& hotkeys,
                  CaptureCompanions& companions);

    void run_first_start_wizard();
    // From the settings window: quick capture stays off too, and the window comes back after.
    void run_welcome_wizard();

  private:
    AppContext& app_;
    SettingsWindowWiring& settings_window_;
    HotkeyWiring& hotkeys_;
    CaptureCompanions& companions_;
};

} // namespace velqa
