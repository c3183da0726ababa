#pragma once
// The notification-area icon of the resident process: its menu, built anew whenever something it
// shows may have changed, its click, and the messages it shows (with what a click on one does).
// The rows' actions and the state they show are the table in tray_icon.cpp: a new row is a line
// there and one in app/tray_menu. GUI thread.

#include <QIcon>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>

#include <functional>

namespace velqa {

class AppContext;
struct TrayMenuActions;
struct TrayMenuState;

class AppTray : public QObject {
  public:
    explicit AppTray(AppContext& app);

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

    AppContext& app_;
    QSystemTrayIcon* icon_ = nullptr; // a child of the context's owner
    std::function<void()> message_action_;
};

// The application's icon, drawn from its resource (a placeholder when it cannot be read).
QIcon app_icon();

} // namespace velqa
