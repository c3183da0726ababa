#pragma once
// The welcome wizard's two entries: the first start, and the request from the settings window.
// Both run it modally with every global hotkey unregistered, so that the chords the user presses
// while choosing new ones reach the wizard and no capture starts. GUI thread.

namespace velqa {

class AppContext;

class WelcomeWiring {
  public:
    explicit WelcomeWiring(AppContext& app) : app_(app) {}

    void run_first_start_wizard();
    // From the settings window: quick capture stays off too, and the window comes back after.
    void run_welcome_wizard();

  private:
    AppContext& app_;
};

} // namespace velqa
