#pragma once
// The application controller of the application role: owns the Qt application object and the
// long-lived services of the process, turns hotkeys, tray commands and forwarded requests into
// actions, and is the UpdateHost through which the process is closed in order.
// Constructed once by velqa::run on the main thread; everything here runs on the GUI thread.

#include "annotation/screen_annotation.h"
#include "app/command_line.h"
#include "app/startup_warmups.h"
#include "clipboard/clipboard_item.h"
#include "update/update_host.h"

#include <QEventLoopLocker>
#include <QIcon>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QSystemTrayIcon>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QApplication;
class QTimer;
class QWidget;

namespace velqa {

namespace clipboard {
class ClipboardManager;
class ClipboardWindow;
} // namespace clipboard
namespace platform {
class Integration;
}

class DisplayChangeWatcher;
class AppCaptureHandOffs;
class ClipboardMonitor;
class GameModeMonitor;
class SettingsDialog;
class SmartTranslationController;
class InstanceInbox;
class PinRequestQueue;
class QuickCaptureController;
class QuickCaptureHost;
class EditorSurface;
class EditorWarmUp;
class ScreenshotWindow;
class SystemCursor;
class ShortcutManager;
class StoreKitSettings;
class ToolSettingsManager;
class UIThemeManager;
struct TrayMenuState;

// An accepted capture until its grab; the lock keeps a one-shot start alive meanwhile.
struct PendingCapture {
    CaptureRequest request;
    std::shared_ptr<QEventLoopLocker> keep_alive;
};

// One registration failure: the function's label ("Screenshot", "Clipboard (3)") and the text.
using HotkeyFailure = std::pair<QString, QString>;

// A global-hotkey function: its settings key and the action its bindings run.
struct GlobalHotkeyBinding {
    QString function;
    QString display_name; // English source text
    std::function<void()> action;
};

struct GlobalHotkeyResult {
    std::vector<HotkeyFailure> failures;
    // Per function, its four slot texts with the ones not registered left empty.
    std::map<QString, QStringList> registered;
};

// Registers the four slots of every function in order through the manager, logging each, and
// returns what was and what could not be registered. A function without an action is not
// registered at all: its keys stay free for other programs. slot_texts gives the four binding
// texts of a function.
GlobalHotkeyResult bind_global_hotkeys(ShortcutManager& shortcuts, const std::vector<GlobalHotkeyBinding>& bindings,
                                       const std::function<QStringList(const QString&)>& slot_texts);
// The text of the failure dialog.
QString hotkey_failure_message(const std::vector<HotkeyFailure>& failures);
QIcon app_icon();
// What the user reads when the credential key file refuses to protect API keys.
QString unusable_key_file_message(const QString& key_file);

// The exit code of a one-shot start whose job failed (the reason went to the standard error).
inline constexpr int ONE_SHOT_FAILED_EXIT_CODE = 1;
// The exit code of a one-shot start whose request could not be carried out at all: the same as
// for a command line refused before the start.
inline constexpr int ONE_SHOT_REFUSED_EXIT_CODE = INVALID_ARGUMENTS_EXIT_CODE;

class AutoUpdater;
class GifRecordWindow;
class ScreenshotCountdown;
class UpdateController;
struct ReleaseInfo;

class MainApp : public QObject, public UpdateHost, private PreloadHost {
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
    void start_long_screenshot(const CaptureRequest& capture);
    void start_region_recording(const CaptureRequest& capture);

    // Capture triggers.
    void start_capture(const CaptureRequest& request);
    void take_screenshot();
    void take_delayed_screenshot();
    void start_screen_recording();
    bool is_capturing() const;
    // An application-modal window (other than excluded's own) is brought to the front: true.
    bool defer_to_modal_window(QWidget* excluded);
    void grab_pending_capture();
    void capture_without_editor(const CaptureRequest& request);
    void show_screenshot_window(const QImage& image, const QRectF& geometry,
                                const std::shared_ptr<SystemCursor>& cursor, const QString& action = {});
    void on_session_ended();
    ScreenshotWindow* screenshot_window() const;
    // A quick capture that failed: the tray's warning, or the one-shot's reason and exit code.
    void report_quick_capture_failure(const QString& title, const QString& text);

    // Screen annotation: the hotkey and the tray row switch it; made on the first request.
    void toggle_screen_annotation();
    // The translation window, empty for typing (the tray row).
    void open_translation();
    void on_annotation_mode_changed(ScreenAnnotation::Mode mode);
    ScreenAnnotation* screen_annotation() const { return screen_annotation_; }

    // Pins: the editor's and the requests' pins, the clipboard image, the tray's pins submenu.
    void install_pin_wiring();
    void pin_files(const QStringList& paths);
    void pin_clipboard_image();
    void update_notification_identity();

    // Clipboard history: monitoring on or off (true when that state holds afterwards), and the
    // tray's "Record Clipboard", which also saves the choice.
    bool set_clipboard_monitoring_enabled(bool enable) override;
    void set_clipboard_recording(bool on);
    // The hotkey and the tray row: shows the history window, or closes it when it is shown.
    void toggle_clipboard_window();
    // Each recorded item to the history window while it exists.
    void forward_clipboard_item(const velqa::clipboard::ClipboardItem& item);

  signals:
    // Every item the clipboard history records, on the GUI thread.
    void clipboard_item_received(const velqa::clipboard::ClipboardItem& item);

  public:
    // The settings window: made hidden once, opened from the tray, at the clipboard page from
    // the clipboard window, rebuilt for a new language or dialog scale; its saves reach here.
    void preload_settings_window() override;
    void show_settings_window() override;
    void open_clipboard_settings();
    void rebuild_settings_window(std::optional<bool> reopen);
    // After a language or dialog-scale change: a visible manage dialog is made anew and shown.
    void reshow_manage_dialog();
    void apply_saved_settings(SettingsDialog* dialog);
    // Installs the live clipboard look and subscribes the saves' effects (app/settings_effects.cpp).
    void connect_settings_effects(SettingsDialog* dialog);
    void on_admin_mode_enabled();
    SettingsDialog* settings_window() const;

    // Global hotkeys and the game-mode pause.
    void update_hotkey(bool show_errors);
    void show_hotkey_failures(const std::vector<HotkeyFailure>& failures);
    void set_global_hotkeys_disabled(bool disabled);
    void set_pause_hotkeys_in_games(bool on);
    void apply_game_mode_setting();
    void on_game_mode_changed(bool game_in_front);

    // Tray.
    void create_tray_icon();
    void refresh_tray();
    void on_tray_activated(QSystemTrayIcon::ActivationReason reason);
    void on_tray_message_clicked();
    void show_tray_message(const QString& text, std::function<void()> on_click);
    void show_tray_notice(const QString& title, const QString& text, QSystemTrayIcon::MessageIcon icon,
                          std::function<void()> on_click);
    void show_updated_notice();
    // A release downloaded in the background: told once no capture runs (retried every 30 s).
    void notify_update_ready(const ReleaseInfo& release);
    // Tells the user once when the installation the last run handed over failed; its result may
    // still be on its way for polls_left more looks.
    void report_handoff_result(int polls_left);
    QSystemTrayIcon* tray_icon() const { return tray_icon_; }
    TrayMenuState tray_menu_state() const;

    // UpdateHost
    QString update_blocker() override;
    UpdatePreparation prepare_for_update() override;
    void abort_update_preparation() override;
    bool release_for_update() override;

    // The one orderly end of the resident process: the tray's Exit, the update hand-over and a
    // request from the session to end (logout, interrupt, hang-up) all close through it. True
    // when everything is closed and the application has been told to quit.
    bool close_everything();

    void on_about_to_quit();

    // The welcome wizard on request from the settings window (welcome_wiring.cpp): hotkeys and
    // quick capture stay off while it runs.
    void run_welcome_wizard();

  private:
    // PreloadHost
    QObject* preload_context() override { return this; }
    PreloadChoices preload_choices() override;
    void apply_ocr_settings() override;
    std::function<void()> runtime_placement_job() override;
    std::function<void()> ocr_preload_job() override;
    bool resume_prepared_update(std::function<void(UpdateInstallOutcome)> done) override;
    std::function<void()> admin_task_repair_job() override;
    void refresh_explorer_verbs() override;
    void clean_drag_temp_folder() override;
    void install_hotkeys() override;
    void install_tray() override;
    void warm_capture_engine(const QString& engine) override;
    void create_element_finder_pool() override;
    void prepare_editor_window() override;
    bool warm_up_editor() override;
    void build_throwaway_toolbar() override;
    void run_first_start_wizard() override;
    void finish_first_start() override;
    void mark_has_run_before() override;
    void schedule_working_set_trim(int delay_ms) override;
    void start_auto_updater() override;

    // The update controller and the automatic updater, published as application properties.
    void install_updates();

    // Quick capture, the countdown and the display change watcher (capture_companions.cpp).
    void install_capture_companions();
    void apply_quick_capture();
    void set_quick_capture_suspended(bool suspended);
    void stop_capture_companions();
    void start_countdown(int seconds, std::function<void()> then);
    void fail_one_shot(const QString& reason, int exit_code = ONE_SHOT_FAILED_EXIT_CODE);
    void quick_save_area_once(const QRect& rect);
    void tell_one_shot_saved(const QString& path);
    // A copy's or pin's save in the background wrote nothing (path empty: no name could be had).
    void report_failed_save(const QString& path, const QString& why = {});

    // The clipboard history's store while monitoring has opened it; null otherwise.
    clipboard::ClipboardManager* open_clipboard_store() const;
    void close_clipboard_history();
    // What still stands in the way of a hand-over that has begun (its refusal text); empty
    // once the clipboard capture is paused, the settings window closed and the settings written.
    QString hold_everything_for_update();
    void configure_logging();
    void apply_interface_language();
    void log_screen_metrics();

    std::unique_ptr<QApplication> application_;
    platform::Integration& platform_;
    ToolSettingsManager* settings_ = nullptr;
    std::unique_ptr<StoreKitSettings> kit_settings_;
    UIThemeManager* theme_ = nullptr;
    ShortcutManager* shortcuts_ = nullptr;
    GameModeMonitor* game_mode_ = nullptr;
    SmartTranslationController* smart_translation_ = nullptr;
    QIcon icon_; // rendered once: the window icon and the tray icon
    QSystemTrayIcon* tray_icon_ = nullptr;
    bool preparing_update_ = false;
    // Tells of a background download once no capture runs (made on the first wait).
    QTimer* update_ready_retry_ = nullptr;
    // The busy recorder the close-everything step waits for.
    QPointer<GifRecordWindow> awaited_recorder_;
    UpdateController* update_controller_ = nullptr;
    AutoUpdater* auto_updater_ = nullptr;
    // A one-shot start ends with its job: its failures go to the standard error and the exit code.
    bool one_shot_ = false;
    int one_shot_exit_code_ = 0;
    std::function<void()> tray_message_action_;
    PinRequestQueue* pin_queue_ = nullptr;
    std::map<QString, QStringList> registered_hotkeys_; // per function, as bind_global_hotkeys left them
    std::unique_ptr<PreloadManager> preload_;
    std::optional<PendingCapture> pending_capture_;
    QPointer<ScreenshotCountdown> countdown_;
    QPointer<ScreenshotWindow> screenshot_window_;
    // The window every capture editor lies in, built once by the warm-ups; null before that.
    std::unique_ptr<EditorSurface> editor_surface_;
    // The throwaway session the warm-ups run in parts; null between them.
    std::unique_ptr<EditorWarmUp> editor_warm_up_;
    ScreenAnnotation* screen_annotation_ = nullptr; // a child, from the first request on
    bool annotation_active_ = false;
    DisplayChangeWatcher* display_watcher_ = nullptr;
    std::unique_ptr<QuickCaptureHost> quick_capture_host_;
    QuickCaptureController* quick_capture_ = nullptr;
    std::unique_ptr<AppCaptureHandOffs> capture_hand_offs_;
    std::unique_ptr<ClipboardMonitor> clipboard_monitor_;
    QPointer<clipboard::ClipboardWindow> clipboard_window_;
    QPointer<SettingsDialog> settings_window_;
    QPointer<QWidget> settings_rebuild_waits_for_; // a dialog of the window that a rebuild waits for
};

} // namespace velqa
