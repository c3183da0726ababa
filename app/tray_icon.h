#pragma once
// The notification-area icon of the resident process: its menu, built anew whenever something it
// shows may have changed, its click, and the messages it shows (with what a click on one does).
// The rows' actions and the state they show are the table in tray_icon.cpp: a new row is a line
// there and one in app/tray_menu. Made over the wirings its rows reach, it follows their signals
// for a fresh menu and for what it tells the user. GUI thread.

#include <QIcon>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QSystemTrayIcon>

#include <functional>

namespace velqa {

class AppContext;
class CaptureTriggers;
class ClipboardEntries;
class HotkeyWiring;
class PinWiring;
class ScreenAnnotationEntry;
class SettingsWindowWiring;
class TranslationEntry;
struct TrayMenuActions;
struct TrayMenuState;

class AppTray : public QObject {
  public:
    // The rows run the work of the wirings given.
    AppTray(AppContext& app, CaptureTriggers& capture, ScreenAnnotationEntry& annotation,
            SettingsWindowWiring& settings_window, ClipboardEntries& clipboard, TranslationEntry& translation,
            PinWiring& pins, HotkeyWiring& hotkeys);

    // The icon, its tool tip and its menu; once. A missing tray host is told on the next turn.
    void create_icon();
    // The menu (and the tool tip) built anew from what holds now; nothing before the icon exists.
    void refresh();
    // A message beside the icon (the desktop's balloon where it has one); on_click runs when the
    // user clicks it. Nothing without the icon.
    void show_message(const QString& text, std::function<void()> on_click);
    void show_notice(const QString& title, const QString& text, QSystemTrayIcon::MessageIcon icon,
                     std::function<void()> on_click);
    // "Updated to …", after a start that followed an update.
    void show_updated_notice();
    QSystemTrayIcon* icon() const { return icon_; }
    TrayMenuState menu_state() const;
    TrayMenuActions menu_actions() const;

  private:
    void on_activated(QSystemTrayIcon::ActivationReason reason);
    void on_message_clicked();

    // It cannot draw on this desktop: a warning beside the icon, or a toast without one.
    void tell_annotation_unavailable(const QString& text);

    AppContext& app_;
    CaptureTriggers& capture_;
    ScreenAnnotationEntry& annotation_;
    SettingsWindowWiring& settings_window_;
    ClipboardEntries& clipboard_;
    TranslationEntry& translation_;
    HotkeyWiring& hotkeys_;
    QSystemTrayIcon* icon_ = nullptr; // a child of the context's owner
    std::function<void()> message_action_;
    // Messages told before the icon was made (the store says what it could not open while the
    // program starts), shown together once it is.
    QStringList early_messages_;
};

// The application's icon, drawn from its resource (a placeholder when it cannot be read).
QIcon app_icon();

} // namespace velqa
