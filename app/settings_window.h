#pragma once
// The application's settings window: made once (at start when the user wants it warm, or on
// first use), opened from the tray and the clipboard window, rebuilt for a new language or dialog
// scale at the page the user had. It calls no other wiring: its saves (which MainApp hands to the
// effects of app/settings_effects) and its request for the wizard are its signals. GUI thread.

#include <QObject>
#include <QPointer>

#include <optional>

class QWidget;

namespace velqa {

class AppContext;
class SettingsDialog;

class SettingsWindowWiring : public QObject {
    Q_OBJECT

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

  signals:
    // A save of the window has written the store.
    void applied(velqa::SettingsDialog& dialog);
    // The window's "run the wizard again".
    void wizard_requested();

  private:
    void on_admin_mode_enabled();

    AppContext& app_;
    QPointer<SettingsDialog> window_;
    QPointer<QWidget> rebuild_waits_for_; // a dialog of the window that a rebuild waits for
};

} // namespace velqa
