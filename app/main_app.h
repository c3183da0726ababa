#pragma once
// The application controller of the application role: owns the Qt application object, the
// context its wirings share and the wirings themselves (the hotkeys, the tray, the capture
// triggers and their companions, the clipboard history, screen annotation, pins, translation, the
// settings window, updates, the wizard and the warm-ups), and is the order in which they are made
// and ended: the start, the one orderly end of the process and the tear-down after the event
// loop. A tray row or a hotkey is a line in its wiring's table, not a member here.
// Constructed once by velqa::run on the main thread; everything here runs on the GUI thread.

#include "app/app_context.h"
#include "app/wiring_list.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QApplication;

namespace velqa {

class AppTray;
class AppWarmUps;
class CaptureCompanions;
class CaptureTriggers;
class ClipboardEntries;
class GifRecordWindow;
class HotkeyWiring;
class InstanceInbox;
class OwnedThread;
class PinWiring;
class PreloadManager;
class ScreenAnnotationEntry;
class SettingsWindowWiring;
class StoreKitSettings;
class TranslationEntry;
class UpdateWiring;
class WelcomeWiring;
struct InstanceRequest;

// What the user reads when the credential key file refuses to protect API keys.
QString unusable_key_file_message(const QString& key_file);

class MainApp : public QObject, private AppFrame {
    Q_OBJECT

  public:
    // Takes over the application object, which it deletes last. platform is the process's
    // integration (installed by the caller), which outlives this object.
    MainApp(std::unique_ptr<QApplication> application, platform::Integration& platform);
    ~MainApp() override;

    int exec();

    void start_resident();
    void start_once(const InstanceRequest& request);
    void accept_requests(InstanceInbox& inbox);
    void handle_request(const InstanceRequest& request) override;

    // The one orderly end of the resident process: the tray's Exit, the update hand-over and a
    // request from the session to end (logout, interrupt, hang-up) all close through it. True
    // when everything is closed and the application has been told to quit.
    bool close_everything() override;
    bool warming_up() const override;

    // The shared services and a wiring, for a test that drives it as the program does
    // (app.wiring<CaptureTriggers>()); there for each of the wirings.
    AppContext& context() { return context_; }
    template <typename Wiring> Wiring& wiring() { return wirings_.get<Wiring>(); }

  private:
    void add_own_end_steps();
    void set_up_services();
    void connect_wirings();
    void on_about_to_quit();
    void on_language_changed();
    void configure_logging();
    void apply_interface_language();
    void log_screen_metrics();
    void update_notification_identity();

    std::unique_ptr<QApplication> application_;
    AppContext context_;
    // The quit gave the clipboard's copy to the clipboard manager (or nothing needed giving), so
    // the application object's teardown need not run for it.
    bool clipboard_handed_at_end_ = false;
    // Writes the notification identity (its icon, its menu entry); joined by a step of the end.
    std::unique_ptr<OwnedThread> identity_thread_;
    std::unique_ptr<StoreKitSettings> kit_settings_;
    // The wirings, in the order they are made, each over the ones before it that it calls. Each
    // registers what it warms at the start and stops at the end where it is made; they go in the
    // reverse of their making.
    WiringList<CaptureTriggers, ScreenAnnotationEntry, SettingsWindowWiring, ClipboardEntries, TranslationEntry,
               PinWiring, HotkeyWiring, CaptureCompanions, AppTray, UpdateWiring, WelcomeWiring, AppWarmUps>
        wirings_;
    std::unique_ptr<PreloadManager> preload_;
    // The busy recorder the close-everything step waits for.
    QPointer<GifRecordWindow> awaited_recorder_;
};

} // namespace velqa
