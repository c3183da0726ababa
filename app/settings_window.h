#pragma once
// The application's settings window: made once (at start when the user wants it warm, or on
// first use), opened from the tray and the clipboard window, rebuilt for a new language or dialog
// scale at the page the user had; its saves go to the effects of app/settings_effects. GUI thread.

#include <QObject>
#include <QPointer>

#include <optional>

class QWidget;

namespace velqa {

class AppContext;
class SettingsDialog;

class SettingsWindowWiring : public QObject {
  public:
    explicit SettingsWindowWiring(AppContext& app);

    // Made hidden, once.
    void preload();
    void show();
    // At the clipboard page (the clipboard window's settings button).
    void open_clipboard_page();
    // Made anew at the page the user had, shown when reopen says so (by default: when it was).
    void rebuild(std::optional<bool> reopen);
    SettingsDialog* window() const;
    // The process end.
    void delete_window();

  private:
    void on_admin_mode_enabled();

    AppContext& app_;
    QPointer<SettingsDialog> window_;
    QPointer<QWidget> rebuild_waits_for_; // a dialog of the window that a rebuild waits for
};

} // namespace velqa
