#pragma once
// The wizard's last page: start at sign-in, background updates, the main window at start, a
// desktop shortcut and pausing hotkeys in games. save() writes them, switches updating at
// once and leaves the sign-in entry and the shortcut to the "WelcomeFinish" thread.
// GUI thread, except create_desktop_shortcut and the startup services, which that thread runs.

#include "welcome/captioned_illustration.h"

#include <functional>

namespace velqa {

class ToolSettingsManager;

// What the finish step needs of the application core, which lives above the wizard.
struct WelcomeStartupServices {
    // "standard", "elevated" or another state of the process's token.
    std::function<QString()> elevation_state;
    // Registers or removes the start at sign-in (start, run as admin, admin was on, treat as
    // elevated). Runs on the "WelcomeFinish" thread.
    std::function<void(bool, bool, bool, bool)> apply_startup_mode;
};
void set_welcome_startup_services(WelcomeStartupServices services);
WelcomeStartupServices welcome_startup_services();

// The desktop shortcut: "Velqa" plus this system's shortcut suffix on the user's desktop (the
// sandbox's "Desktop" folder under the test sandbox). False, logged silently, on failure.
bool create_desktop_shortcut();
QString desktop_shortcut_path();

class FinishIllus : public CaptionedIllustration {
    Q_OBJECT
  public:
    using CaptionedIllustration::CaptionedIllustration;
    void build_content() override;

  protected:
    QString caption_text() const override;
};

class FinishPage : public BasePage {
    Q_OBJECT
  public:
    FinishPage(ToolSettingsManager& settings, QWidget* parent = nullptr);
    void retranslate() override;
    void save() override;
    IllustrationArea* create_illustration() override;
    void build_controls(QVBoxLayout* layout) override;

    WelcomeToggleSwitch* auto_update_switch = nullptr;
    QLabel* startup_update_title = nullptr;
    QLabel* auto_update_label = nullptr;
    WelcomeToggleSwitch* autostart_switch = nullptr;
    WelcomeToggleSwitch* show_main_window_switch = nullptr;
    WelcomeToggleSwitch* shortcut_switch = nullptr;
    WelcomeToggleSwitch* game_pause_switch = nullptr;
    QLabel* autostart_label = nullptr;
    QLabel* autostart_description = nullptr;

    // Called on the "WelcomeFinish" thread once its work has ended (tests wait for it).
    std::function<void()> finish_thread_done;

  private:
    void build_startup_row(QVBoxLayout* layout);
    void set_tooltips();

    ToolSettingsManager& settings_;
    QLabel* main_window_title_ = nullptr;
    QLabel* main_window_description_ = nullptr;
    QLabel* shortcut_title_ = nullptr;
    QLabel* shortcut_description_ = nullptr;
    QLabel* games_title_ = nullptr;
    QLabel* games_description_ = nullptr;
};

} // namespace velqa
