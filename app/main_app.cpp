#include "app/main_app.h"

#include "app/app_warm_ups.h"
#include "app/application_holds.h"
#include "app/capture_companions.h"
#include "app/capture_triggers.h"
#include "app/clipboard_entries.h"
#include "app/clipboard_hand_over.h"
#include "app/hotkey_wiring.h"
#include "app/instance_channel.h"
#include "app/orderly_quit.h"
#include "app/owned_thread.h"
#include "app/pin_wiring.h"
#include "app/screen_annotation_entry.h"
#include "app/settings_effects.h"
#include "app/settings_window.h"
#include "app/start_at_sign_in.h"
#include "app/startup_warmups.h"
#include "app/theme_icon.h"
#include "app/translation_entry.h"
#include "app/tray_icon.h"
#include "app/update_wiring.h"
#include "app/welcome_wiring.h"
#include "clipboard/manage/manage_dialog.h"
#include "core/background_tasks.h"
#include "core/crash_handler.h"
#include "core/environment.h"
#include "core/global_constants.h"
#include "core/job_holds.h"
#include "core/logger.h"
#include "core/window_helpers.h"
#include "gif/gif_record_window.h"
#include "input/shortcut_manager.h"
#include "platform/base/user_folders.h"
#include "platform/elevation.h"
#include "platform/integration.h"
#include "recognition/recognize_thread.h"
#include "save/image_delivery.h"
#include "settings/appearance_settings.h"
#include "settings/startup_notices.h"
#include "settings/tool_settings_manager.h"
#include "settings_dialog/settings_dialog.h"
#include "translation_ui/translation_manager.h"
#include "ui/i18n.h"
#include "ui/kit/motion.h"
#include "ui/kit/standard_dialog.h"
#include "ui/kit_settings.h"
#include "ui/svg_icons.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QScreen>
#include <QThreadPool>
#include <QTimer>

#include <memory>
#include <optional>
#include <utility>

namespace velqa {

namespace {

const char* const MAIN_APP_CONTEXT = "MainApp";
const QString LANGUAGE_NOT_SET = QStringLiteral("__NOT_SET__");
const QString LANGUAGE_PATH = QStringLiteral("app/language");
const QString TRAY_ICON_RESOURCE = QStringLiteral("svg/托盘.svg");
constexpr int WARM_UP_THREAD_WAIT_MS = 2000;
constexpr double BACKGROUND_TASK_WAIT_S = 3.0;
// Each running text recognition gets this long to end at exit.
constexpr int RECOGNITION_WAIT_MS = 3000;
constexpr double CLIPBOARD_WAIT_S = 3.0;
// The notification identity's thread writes an icon and a menu entry.
constexpr int IDENTITY_THREAD_WAIT_MS = 2000;
const QString APP_USER_MODEL_ID = QStringLiteral("velqa.app");

} // namespace

QString unusable_key_file_message(const QString& key_file)
{
    return tr("The key file %1 cannot be used, so API keys stay in settings.ini as plain text.\n\n"
              "It must be a regular 32-byte file that only you can read and write. If it is your key, "
              "make it private (chmod 600). If it is a link or damaged, delete it: a new key is made at the "
              "next start, and API keys saved with the old one must be entered again.",
              MAIN_APP_CONTEXT)
        .arg(key_file);
}

// Not modal: the start goes on while the notice waits for the user.
static void show_unusable_key_file_notice(const QString& key_file)
{
    auto* box = StandardDialog::showNonModal(nullptr, tr("API keys are not protected", MAIN_APP_CONTEXT),
                                             unusable_key_file_message(key_file), false);
    if (box)
        box->setAttribute(Qt::WA_DeleteOnClose);
}

// ---- construction ---------------------------------------------------------------------------

MainApp::MainApp(std::unique_ptr<QApplication> application, platform::Integration& platform)
    : QObject(nullptr), application_(std::move(application)), context_(*this, *application_, platform, *this),
      identity_thread_(std::make_unique<OwnedThread>())
{
    QGuiApplication::setQuitOnLastWindowClosed(false);
    add_own_end_steps();

    // The wirings that make nothing until they are asked: there for every signal from here on.
    // Each is made over the wirings it calls, all made before it; a later one follows an earlier
    // one's signals.
    CaptureTriggers& capture = wirings_.make<CaptureTriggers>(context_);
    ScreenAnnotationEntry& annotation = wirings_.make<ScreenAnnotationEntry>(context_, capture);
    SettingsWindowWiring& settings_window = wirings_.make<SettingsWindowWiring>(context_);
    ClipboardEntries& clipboard = wirings_.make<ClipboardEntries>(context_, capture, settings_window);

    set_up_services();

    TranslationEntry& translation = wirings_.make<TranslationEntry>(context_, clipboard);
    PinWiring& pins = wirings_.make<PinWiring>(context_, capture);
    HotkeyWiring& hotkeys = wirings_.make<HotkeyWiring>(context_, capture, annotation, clipboard, translation, pins);

    set_working_set_trim_busy_check([&capture] { return capture.is_capturing(); });
    set_failed_save_listener(
        [&capture](const QString& path, const QString& why) { capture.report_failed_save(path, why); });
    pins.install();
    capture.install_hand_offs();
    clipboard.start_monitor();
    translation.listen_to_clipboard();

    CaptureCompanions& companions = wirings_.make<CaptureCompanions>(context_, capture, hotkeys);
    AppTray& tray =
        wirings_.make<AppTray>(context_, capture, annotation, settings_window, clipboard, translation, pins, hotkeys);
    wirings_.make<UpdateWiring>(context_, capture, settings_window, clipboard, companions, tray);
    wirings_.make<WelcomeWiring>(context_, settings_window, hotkeys, companions);
    wirings_.make<AppWarmUps>(context_);
    preload_ = std::make_unique<PreloadManager>(context_.warm_ups, *this);
    // The steps of the start not yet run are dropped, and the one under way (the first-start
    // wizard's modal loop) ends with the loops the end quits.
    context_.ends.add(EndStepId::drop_start, [this] { preload_->abandon(); });
    context_.ends.add(EndStepId::wait_for_warm_up_thread,
                      [this] { preload_->wait_for_thread(WARM_UP_THREAD_WAIT_MS); });

    connect_wirings();
}

// The services the wirings made after this take as they start: the settings and the start at
// sign-in, the theme, the log, the window icon, the language, the scale, the hotkey manager.
void MainApp::set_up_services()
{
    ToolSettingsManager* settings = context_.settings = ToolSettingsManager::instance();
    // The interface language's file is read on a thread of its own while the steps before
    // apply_interface_language run; on a first start the language is the system's.
    {
        const QString stored =
            settings->store_for_path(LANGUAGE_PATH)->value(LANGUAGE_PATH, LANGUAGE_NOT_SET).toString();
        prefetch_language(stored == LANGUAGE_NOT_SET ? system_language_code() : stored);
    }
    settings->upgrade_hotkey_defaults();
    settings->reconcile_autostart(
        QCoreApplication::applicationFilePath(),
        [this](bool check_task) {
            return probe_autostart_state(check_task, [this]() -> std::optional<QString> {
                const AdminTaskInfo info = AdminTask(*context_.platform.elevation()).query();
                return info.exists ? std::optional<QString>(info.command) : std::nullopt;
            });
        },
        [](bool enable) { set_startup_entry(enable); });
    kit_settings_ =
        std::make_unique<StoreKitSettings>([settings](const QString& path) { return settings->store_for_path(path); });
    context_.theme = UIThemeManager::instance()->init(kit_settings_.get(), application_.get());
    motion::install_popup_fade(application_.get());
    configure_logging();
    flush_startup_notices();
    if (const QString key_file = settings->unusable_key_file(); !key_file.isEmpty())
        show_unusable_key_file_notice(key_file);
    connect(application_.get(), &QCoreApplication::aboutToQuit, this, &MainApp::on_about_to_quit);
    context_.icon = app_icon();
    QGuiApplication::setWindowIcon(context_.icon);
    // Before the scale managers read the keys: a first start begins at the system's scale.
    if (const std::optional<int> percent = suggest_initial_scale(kit_settings_.get()))
        log_info({"首次启动，系统推荐界面比例: {percent}%", {{"percent", *percent}}}, "DPI");
    apply_interface_language();
    update_notification_identity();
    AppearanceSettings::instance().attach(settings);
    UIScaleManager::instance()->init(kit_settings_.get());
    DialogScaleManager::instance()->init(kit_settings_.get());
    log_screen_metrics();
    context_.shortcuts = ShortcutManager::instance();
    context_.shortcuts->set_user_paused(settings->global_hotkeys_disabled());
}

// Once every wiring they reach is there.
void MainApp::connect_wirings()
{
    // Every save of the settings window sets its effects going in the wirings they reach.
    connect(&wiring<SettingsWindowWiring>(), &SettingsWindowWiring::applied, this, [this](SettingsDialog& dialog) {
        apply_saved_settings(dialog, *context_.settings, wiring<SettingsWindowWiring>(), wiring<ClipboardEntries>(),
                             wiring<HotkeyWiring>(), wiring<UpdateWiring>());
    });
    // Once every wiring they reach is there: nothing before this switches the theme or the
    // language again.
    connect(context_.theme, &UIThemeManager::theme_changed, this, [this] {
        wiring<AppTray>().refresh();
        if (SettingsDialog* window = wiring<SettingsWindowWiring>().window())
            window->update();
    });
    if (I18nSignals* signals_object = i18n_state().signals_object)
        connect(signals_object, &I18nSignals::language_changed, this, &MainApp::on_language_changed);
}

// The application's own steps of the end: the work still under way in the background is waited
// for (each within its bound) before the services it may use stop; the process's callbacks go
// before the wirings they reach.
void MainApp::add_own_end_steps()
{
    context_.ends.add(EndStepId::clear_working_set_check, [] { set_working_set_trim_busy_check({}); });
    context_.ends.add(EndStepId::wait_for_clipboard_writes, [] {
        if (!wait_for_clipboard_writes(CLIPBOARD_WAIT_S))
            log_warning("Clipboard writes still running at exit", "MainApp");
    });
    context_.ends.add(EndStepId::wait_for_background_tasks, [] {
        if (!wait_for_background_tasks(BACKGROUND_TASK_WAIT_S))
            log_warning("Background tasks still running at exit", "MainApp");
    });
    context_.ends.add(EndStepId::wait_for_recognition, [] { wait_for_recognition_threads(RECOGNITION_WAIT_MS); });
    // Its thread paints with Qt's raster engine and fonts: ended before the application goes.
    context_.ends.add(EndStepId::wait_for_identity_thread, [this] { identity_thread_->join(IDENTITY_THREAD_WAIT_MS); });
    context_.ends.add(EndStepId::join_identity_thread, [this] { identity_thread_->join(-1); });
    // What a task ends from now on would reach an application going away; then the copy still on
    // the clipboard goes to the clipboard manager, while the log still takes a line.
    context_.ends.add(EndStepId::stop_background_results, [] { stop_posting_background_results(); });
    context_.ends.add(EndStepId::hand_clipboard_to_manager,
                      [this] { clipboard_handed_at_end_ = hand_clipboard_to_manager_at_end(); });
    context_.ends.add(EndStepId::clear_process_callbacks, [] {
        set_failed_save_listener({});
        set_working_set_trim_busy_check({});
    });
}

bool MainApp::warming_up() const
{
    return preload_ && preload_->is_busy();
}

void MainApp::on_language_changed()
{
    wiring<AppTray>().refresh();
    update_notification_identity();
    // The file manager's verb carries a translated label.
    wiring<AppWarmUps>().refresh_explorer_verbs();
    // A switch made by the window's own save is rebuilt once that save has ended.
    if (SettingsDialog* window = wiring<SettingsWindowWiring>().window(); window && !window->is_saving())
        wiring<SettingsWindowWiring>().rebuild(std::nullopt);
    // The next request builds the translation windows in the new language.
    if (TranslationManager::has_instance())
        TranslationManager::instance()->close_windows();
    wiring<ClipboardEntries>().reshow_manage_dialog();
}

void MainApp::update_notification_identity()
{
    if (is_packaged_app())
        return;
    // The user's folders (a test sandbox's, under one): the program's own road either way.
    const QString folder = start_menu_programs_dir();
    const QString name = velqa::tr("velqa", MAIN_APP_CONTEXT);
    QStringList legacy{QStringLiteral("velqa")};
    legacy.removeAll(name);
    const QString target = QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
    const QString icons = QDir(platform::local_app_data_dir()).filePath(QStringLiteral("icons/hicolor"));
    const QString drawing = resource_path(TRAY_ICON_RESOURCE);
    identity_thread_->start(QStringLiteral("StartMenuShortcut"), [folder, name, legacy, target, icons, drawing] {
        install_theme_icon(icons, drawing);
        ensure_start_menu_shortcut(folder, name, legacy, target, APP_USER_MODEL_ID);
    });
}

MainApp::~MainApp()
{
    context_.ends.run(EndPhase::tear_down);
    while (!children().isEmpty())
        delete children().constFirst();
    preload_.reset();
    // What the wirings made went with the children above.
    wirings_.clear();
    kit_settings_.reset();
    context_.shortcuts = nullptr;
    // The services are shut down by now, and what the application object's teardown would still
    // do is either done or of no use to a process that ends: the quit drained the pools it owns
    // and stopped the posting of background results (its post routines), the store closed with
    // the clipboard monitor, the log wrote its last line. What is left is destroying the windows
    // that stay (the pins, which go with the process), one wait for the display server each, and
    // for a one-shot start loading the whole font configuration only to release it; the system
    // reclaims all that at the exit. The settings are written here, and the shared pool waited
    // for as that teardown waits for it. The copy on the clipboard went to the clipboard manager
    // at the quit; only one that Qt's clipboard kept goes in that teardown, so then it runs.
    if (clipboard_handed_at_end_ || !QGuiApplication::clipboard()->ownsClipboard()) {
        context_.settings->sync();
        QThreadPool::globalInstance()->waitForDone();
        static_cast<void>(application_.release());
    }
    application_.reset();
}

int MainApp::exec()
{
    const int code = QCoreApplication::exec();
    return code != 0 ? code : context_.one_shot_exit_code;
}

void MainApp::configure_logging()
{
    LoggerConfig config;
    config.enabled = context_.settings->log_enabled();
    config.dir = context_.settings->log_dir();
    config.level = Logger::level_from_setting(context_.settings->log_level());
    config.retention_days = context_.settings->log_retention_days();
    configure_logger(config);
}

void MainApp::apply_interface_language()
{
    QSettings* store = context_.settings->store_for_path(LANGUAGE_PATH);
    // A value with a comma in it (a comment written after it, say) reads as a list: joined
    // again, the log shows what the file holds.
    const QVariant stored = store->value(LANGUAGE_PATH, LANGUAGE_NOT_SET);
    QString code =
        stored.typeId() == QMetaType::QStringList ? stored.toStringList().join(QLatin1Char(',')) : stored.toString();
    if (code == LANGUAGE_NOT_SET) {
        code = system_language_code();
        store->setValue(LANGUAGE_PATH, code);
        log_info({"首次启动，检测到系统语言: {saved_lang}", {{"saved_lang", code}}}, "I18n");
    }
    set_language(code);
    log_info({"语言设置: {lang_name}", {{"lang_name", current_language_name()}}}, "I18n");
}

void MainApp::log_screen_metrics()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    log_debug(QStringLiteral("Device Pixel Ratio: %1").arg(screen->devicePixelRatio()), "DPI");
    log_debug(QStringLiteral("Logical DPI: %1").arg(screen->logicalDotsPerInch()), "DPI");
    log_debug(QStringLiteral("Physical DPI: %1").arg(screen->physicalDotsPerInch()), "DPI");
}

// ---- starts and requests ----------------------------------------------------------------------

void MainApp::start_resident()
{
    QCoreApplication::setQuitLockEnabled(false);
    wiring<HotkeyWiring>().apply_game_mode_setting();
    wiring<UpdateWiring>().install();
    preload_->start_resident();
}

void MainApp::start_once(const InstanceRequest& request)
{
    // A one-shot start answers on the terminal with its outcome alone, one line on the error
    // output when it fails (fail_one_shot); the warnings on the way stay in the log file.
    Logger::instance().set_console_level(LOG_LEVEL_SILENT);
    if (const auto* capture = std::get_if<CaptureRequest>(&request.payload))
        context_.settings->set_save_path_override(capture->save_dir);
    context_.one_shot = true;
    QCoreApplication::setQuitLockEnabled(true);
    application_->installEventFilter(new VisibleWindowHolds(this));
    preload_->start_once(request, [this](const InstanceRequest& job) { handle_request(job); });
}

void MainApp::accept_requests(InstanceInbox& inbox)
{
    // Carried out on a later turn, never inside the channel's receive path.
    inbox.set_handler([this](const InstanceRequest& request) {
        // The timer outlives its call until a later turn deletes it: the request is taken out of it,
        // so that only the job's holds keep its outcome owed, not a timer a quit leaves undeleted.
        auto waiting = std::make_shared<std::optional<InstanceRequest>>(request);
        QTimer::singleShot(0, this, [this, waiting] {
            if (std::optional<InstanceRequest> taken = std::exchange(*waiting, std::nullopt))
                handle_request(*taken);
        });
    });
}

namespace {

QString capture_area_name(const CaptureRequest& capture)
{
    if (capture.area == CaptureArea::full)
        return QStringLiteral("full");
    if (capture.area != CaptureArea::region)
        return QStringLiteral("select");
    return QStringLiteral("region %1,%2,%3,%4")
        .arg(capture.region.x())
        .arg(capture.region.y())
        .arg(capture.region.width())
        .arg(capture.region.height());
}

} // namespace

void MainApp::handle_request(const InstanceRequest& request)
{
    // A start waiting for this job is answered once every hold its work takes is gone.
    context_.answering = request.outcome;
    if (request.outcome)
        request.outcome->mark_started();
    open_job(request.outcome);
    if (const auto* files = std::get_if<QStringList>(&request.payload))
        wiring<PinWiring>().enqueue(*files);
    if (std::holds_alternative<PinClipboardRequest>(request.payload)) {
        log_info("收到钉住剪贴板的请求", "SingleInstance");
        wiring<PinWiring>().pin_clipboard_image();
    }
    if (const auto* capture = std::get_if<CaptureRequest>(&request.payload)) {
        // Said the same for a request this start carries out and for one another start sent.
        log_info({"收到截图请求: 动作 {action}，区域 {area}，延时 {delay} 秒",
                  {{"action", capture->action.isEmpty() ? QStringLiteral("default") : capture->action},
                   {"area", capture_area_name(*capture)},
                   {"delay", capture->delay}}},
                 "SingleInstance");
        if (capture->action == QLatin1String("long_screenshot") && capture->area != CaptureArea::select)
            wiring<CaptureTriggers>().start_long_screenshot(*capture);
        else if (capture->action == QLatin1String("record") && capture->area != CaptureArea::select)
            wiring<CaptureTriggers>().start_region_recording(*capture);
        else
            wiring<CaptureTriggers>().start_capture(*capture);
    }
}

// ---- the end --------------------------------------------------------------------------------------

bool MainApp::close_everything()
{
    // Closing saves what the window still holds; a window that refuses keeps everything open.
    if (SettingsDialog* window = wiring<SettingsWindowWiring>().window(); window && !window->close())
        return false;
    // A recording in progress is finished first; its window's end brings us back here.
    GifRecordWindow* recorder = GifRecordWindow::instance_slot();
    if (recorder && recorder->is_busy()) {
        if (awaited_recorder_ != recorder) {
            awaited_recorder_ = recorder;
            connect(recorder, &GifRecordWindow::closed, application_.get(), [this] { close_everything(); });
        }
        recorder->close_window();
        return false;
    }
    awaited_recorder_.clear();
    context_.closing = true;
    context_.ends.run(EndPhase::close);
    // Neither a window that refuses its close nor a modal loop still running may cancel the end.
    quit_whatever_is_open();
    return true;
}

void MainApp::on_about_to_quit()
{
    context_.ends.run(EndPhase::quit);
    log_info("程序正常退出", "MainApp");
    logger().shutdown();
}

} // namespace velqa
