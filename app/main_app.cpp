#include "app/main_app.h"

#include "app/application_holds.h"
#include "app/capture_hand_offs.h"
#include "app/clipboard_monitor.h"
#include "app/elevation.h"
#include "app/explorer_menu.h"
#include "app/game_mode_monitor.h"
#include "app/instance_channel.h"
#include "app/ocr_startup.h"
#include "app/orderly_quit.h"
#include "app/pin_request_queue.h"
#include "app/theme_icon.h"
#include "capture/capture_service.h"
#include "capture/msaa_element_finder.h"
#include "clipboard/history/clipboard_window.h"
#include "core/background_tasks.h"
#include "core/crash_handler.h"
#include "core/environment.h"
#include "core/global_constants.h"
#include "core/logger.h"
#include "core/window_helpers.h"
#include "gif/gif_composer.h"
#include "gif/gif_record_window.h"
#include "input/hub/input_hub.h"
#include "input/shortcut_manager.h"
#include "longshot/scroll_capture_window.h"
#include "pin/pin_manager.h"
#include "platform/elevation.h"
#include "platform/integration.h"
#include "recognition/recognize_thread.h"
#include "save/image_delivery.h"
#include "screenshot/capture_hand_over.h"
#include "screenshot/editor_surface.h"
#include "screenshot/editor_warm_up.h"
#include "screenshot/quick_capture_host.h"
#include "screenshot/screenshot_countdown.h"
#include "screenshot/screenshot_window.h"
#include "settings/action_tables.h"
#include "settings/appearance_settings.h"
#include "settings/startup_notices.h"
#include "settings/tool_settings_manager.h"
#include "settings_dialog/settings_dialog.h"
#include "translation_ui/smart_translation_controller.h"
#include "translation_ui/translation_manager.h"
#include "ui/drag_out_mime_data.h"
#include "ui/i18n.h"
#include "ui/kit/motion.h"
#include "ui/kit/standard_dialog.h"
#include "ui/kit_settings.h"
#include "ui/svg_icons.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <thread>

namespace velqa {

namespace {

const char* const MAIN_APP_CONTEXT = "MainApp";
const QString LANGUAGE_NOT_SET = QStringLiteral("__NOT_SET__");
const QString LANGUAGE_PATH = QStringLiteral("app/language");
const QString TRAY_ICON_RESOURCE = QStringLiteral("svg/托盘.svg");
constexpr int ICON_SIZE = 64;
constexpr int TRAY_MESSAGE_MS = 10000;
constexpr int HOTKEY_DEFAULTS_VERSION = 2;
constexpr int WARM_UP_THREAD_WAIT_MS = 2000;
constexpr double BACKGROUND_TASK_WAIT_S = 3.0;
// Each running text recognition gets this long to end at exit.
constexpr int RECOGNITION_WAIT_MS = 3000;
constexpr double CLIPBOARD_WAIT_S = 3.0;
const QString APP_USER_MODEL_ID = QStringLiteral("velqa.app");

// Runs one shut-down step; a failure is a silent log entry and the next step still runs.
template <typename Step> void guarded_step(const char* context, Step&& step)
{
    try {
        step();
    } catch (const std::exception& e) {
        log_exception(e, context, true);
    }
}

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

// ---- hotkey helpers -------------------------------------------------------------------------

GlobalHotkeyResult bind_global_hotkeys(ShortcutManager& shortcuts, const std::vector<GlobalHotkeyBinding>& bindings,
                                       const std::function<QStringList(const QString&)>& slot_texts)
{
    GlobalHotkeyResult result;
    for (const GlobalHotkeyBinding& binding : bindings) {
        if (!binding.action)
            continue;
        const QStringList texts = slot_texts(binding.function);
        QStringList& registered = result.registered[binding.function];
        for (int index = 0; index < texts.size(); ++index) {
            registered << QString();
            const QString& text = texts[index];
            if (text.isEmpty())
                continue;
            const int slot = index + 1;
            const LogMessage::Arg function{QStringLiteral("function"), binding.function};
            if (shortcuts.register_hotkey(text, binding.action)) {
                registered.last() = text;
                log_info({"全局热键已注册: {function} 第 {slot} 个 = {hotkey}",
                          {function, {"slot", slot}, {"hotkey", text}}},
                         "Hotkey");
                continue;
            }
            log_warning(
                {"全局热键注册失败: {function} 第 {slot} 个 = {hotkey}", {function, {"slot", slot}, {"hotkey", text}}},
                "Hotkey");
            const QString name = tr(binding.display_name, MAIN_APP_CONTEXT);
            result.failures.emplace_back(slot == 1 ? name : QStringLiteral("%1 (%2)").arg(name).arg(slot), text);
        }
    }
    return result;
}

QString hotkey_failure_message(const std::vector<HotkeyFailure>& failures)
{
    QStringList lines;
    for (const auto& [label, text] : failures)
        lines << QStringLiteral("• %1: %2").arg(label, text);
    return tr("The following hotkeys failed to register:", MAIN_APP_CONTEXT) + QStringLiteral("\n\n") +
           lines.join(QLatin1Char('\n')) + QStringLiteral("\n\n") +
           tr("The hotkey may be occupied by other programs. Please try a different combination.", MAIN_APP_CONTEXT);
}

// ---- construction ---------------------------------------------------------------------------

MainApp::MainApp(std::unique_ptr<QApplication> application, platform::Integration& platform)
    : QObject(nullptr), application_(std::move(application)), platform_(platform)
{
    QGuiApplication::setQuitOnLastWindowClosed(false);

    settings_ = ToolSettingsManager::instance();
    // The interface language's file is read on a thread of its own while the steps before
    // apply_interface_language run; on a first start the language is the system's.
    {
        const QString stored =
            settings_->store_for_path(LANGUAGE_PATH)->value(LANGUAGE_PATH, LANGUAGE_NOT_SET).toString();
        prefetch_language(stored == LANGUAGE_NOT_SET ? system_language_code() : stored);
    }
    settings_->upgrade_hotkey_defaults();
    settings_->reconcile_autostart(
        QCoreApplication::applicationFilePath(),
        [this](bool check_task) {
            return probe_autostart_state(check_task, [this]() -> std::optional<QString> {
                const AdminTaskInfo info = AdminTask(*platform_.elevation()).query();
                return info.exists ? std::optional<QString>(info.command) : std::nullopt;
            });
        },
        [](bool enable) { set_startup_entry(enable); });

    kit_settings_ = std::make_unique<StoreKitSettings>(
        [settings = settings_](const QString& path) { return settings->store_for_path(path); });
    theme_ = UIThemeManager::instance()->init(kit_settings_.get(), application_.get());
    connect(theme_, &UIThemeManager::theme_changed, this, [this] {
        refresh_tray();
        if (settings_window_)
            settings_window_->update();
    });
    motion::install_popup_fade(application_.get());

    configure_logging();
    flush_startup_notices();
    if (const QString key_file = settings_->unusable_key_file(); !key_file.isEmpty())
        show_unusable_key_file_notice(key_file);

    connect(application_.get(), &QCoreApplication::aboutToQuit, this, &MainApp::on_about_to_quit);
    icon_ = app_icon();
    QGuiApplication::setWindowIcon(icon_);
    // Before the scale managers read the keys: a first start begins at the system's scale.
    if (const std::optional<int> percent = suggest_initial_scale(kit_settings_.get()))
        log_info({"首次启动，系统推荐界面比例: {percent}%", {{"percent", *percent}}}, "DPI");

    apply_interface_language();
    update_notification_identity();
    if (I18nSignals* signals_object = i18n_state().signals_object)
        connect(signals_object, &I18nSignals::language_changed, this, [this] {
            refresh_tray();
            update_notification_identity();
            // The file manager's verb carries a translated label.
            refresh_explorer_verbs();
            // A switch made by the window's own save is rebuilt once that save has ended.
            if (settings_window_ && !settings_window_->is_saving())
                rebuild_settings_window(std::nullopt);
            // The next request builds the translation windows in the new language.
            if (TranslationManager::has_instance())
                TranslationManager::instance()->close_windows();
            reshow_manage_dialog();
        });
    AppearanceSettings::instance().attach(settings_);
    UIScaleManager::instance()->init(kit_settings_.get());
    DialogScaleManager::instance()->init(kit_settings_.get());
    log_screen_metrics();

    shortcuts_ = ShortcutManager::instance();
    shortcuts_->set_user_paused(settings_->global_hotkeys_disabled());

    game_mode_ = new GameModeMonitor(this);
    smart_translation_ = new SmartTranslationController(this);
    // While the clipboard history records, the copy of a selection arrives as its next item;
    // otherwise the controller reads the clipboard itself.
    smart_translation_->monitoring_check = [this] { return clipboard_monitor_ && clipboard_monitor_->is_running(); };
    connect(game_mode_, &GameModeMonitor::changed, this, &MainApp::on_game_mode_changed);

    pin_queue_ = new PinRequestQueue(
        [this](const QStringList& batch) {
            log_info({"收到钉图请求: {count} 个文件 {files}",
                      {{"count", batch.size()}, {"files", pin_batch_summary(batch)}}},
                     "SingleInstance");
            pin_files(batch);
        },
        300, this);

    set_working_set_trim_busy_check([this] { return is_capturing(); });
    set_failed_save_listener([this](const QString& path, const QString& why) { report_failed_save(path, why); });
    install_pin_wiring();
    capture_hand_offs_ = std::make_unique<AppCaptureHandOffs>(settings_);

    // The receiver runs on the listener's thread: it only queues the item to the GUI thread.
    clipboard_monitor_ =
        std::make_unique<ClipboardMonitor>(platform_.clipboard(), [this](const clipboard::ClipboardItem& item) {
            QMetaObject::invokeMethod(
                this, [this, item] { emit clipboard_item_received(item); }, Qt::QueuedConnection);
        });
    connect(this, &MainApp::clipboard_item_received, this, &MainApp::forward_clipboard_item);
    connect(this, &MainApp::clipboard_item_received, smart_translation_, [this](const clipboard::ClipboardItem& item) {
        smart_translation_->on_clipboard_item(clipboard::stored_content_type(item), item.content);
    });

    PreloadHost& host = *this;
    preload_ = std::make_unique<PreloadManager>(host);
    install_capture_companions();
}

void MainApp::update_notification_identity()
{
    if (is_packaged_app() || !test_sandbox_variable().isEmpty())
        return;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    const QString name = tr("velqa", MAIN_APP_CONTEXT);
    QStringList legacy{QStringLiteral("velqa")};
    legacy.removeAll(name);
    const QString target = QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
    const QString icons =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/icons/hicolor");
    const QString drawing = resource_path(TRAY_ICON_RESOURCE);
    std::thread([folder, name, legacy, target, icons, drawing] {
        run_guarded_thread_body(QStringLiteral("StartMenuShortcut"), [&] {
            install_theme_icon(icons, drawing);
            ensure_start_menu_shortcut(folder, name, legacy, target, APP_USER_MODEL_ID);
        });
    }).detach();
}

MainApp::~MainApp()
{
    if (screenshot_window_)
        screenshot_window_->disconnect(this);
    editor_warm_up_.reset();
    editor_surface_.reset();
    delete clipboard_window_;
    delete settings_window_;
    clipboard_monitor_.reset();
    set_failed_save_listener({});
    set_pin_receiver({});
    capture_hand_offs_.reset();
    set_working_set_trim_busy_check({});
    while (!children().isEmpty())
        delete children().constFirst();
    tray_icon_ = nullptr;
    game_mode_ = nullptr;
    pin_queue_ = nullptr;
    display_watcher_ = nullptr;
    quick_capture_ = nullptr;
    preload_.reset();
    quick_capture_host_.reset();
    tray_message_action_ = nullptr;
    kit_settings_.reset();
    shortcuts_ = nullptr;
    // A one-shot start has done its job and shut its services down by now. Taking the
    // application object down would first load the whole font configuration only to release it
    // (its font database ends that way even when no text was ever drawn); the process ends
    // instead, and the system reclaims the rest. A clipboard it still owns goes to the
    // clipboard manager in that teardown, so then it runs.
    if (one_shot_ && !QGuiApplication::clipboard()->ownsClipboard())
        static_cast<void>(application_.release());
    application_.reset();
}

int MainApp::exec()
{
    const int code = QCoreApplication::exec();
    return code != 0 ? code : one_shot_exit_code_;
}

void MainApp::configure_logging()
{
    LoggerConfig config;
    config.enabled = settings_->log_enabled();
    config.dir = settings_->log_dir();
    config.level = Logger::level_from_setting(settings_->log_level());
    config.retention_days = settings_->log_retention_days();
    configure_logger(config);
}

void MainApp::apply_interface_language()
{
    QSettings* store = settings_->store_for_path(LANGUAGE_PATH);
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
    apply_game_mode_setting();
    install_updates();
    preload_->start_resident();
}

void MainApp::start_once(const InstanceRequest& request)
{
    // A one-shot start answers on the terminal with its outcome alone, one line on the error
    // output when it fails (fail_one_shot); the warnings on the way stay in the log file.
    Logger::instance().set_console_level(LOG_LEVEL_SILENT);
    if (const auto* capture = std::get_if<CaptureRequest>(&request.payload))
        settings_->set_save_path_override(capture->save_dir);
    one_shot_ = true;
    QCoreApplication::setQuitLockEnabled(true);
    application_->installEventFilter(new VisibleWindowHolds(this));
    preload_->start_once(request);
}

void MainApp::fail_one_shot(const QString& reason, int exit_code)
{
    if (!one_shot_)
        return;
    // The error output says it once; the log file keeps it beside the lines before it, below the
    // level the console repeats.
    log_info(reason, "MainApp");
    std::fprintf(stderr, "velqa: %s\n", reason.toLocal8Bit().constData());
    one_shot_exit_code_ = exit_code;
}

void MainApp::accept_requests(InstanceInbox& inbox)
{
    // Carried out on a later turn, never inside the channel's receive path.
    inbox.set_handler([this](const InstanceRequest& request) {
        QTimer::singleShot(0, this, [this, request] { handle_request(request); });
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
    if (const auto* files = std::get_if<QStringList>(&request.payload))
        pin_queue_->enqueue(*files);
    if (std::holds_alternative<PinClipboardRequest>(request.payload)) {
        log_info("收到钉住剪贴板的请求", "SingleInstance");
        pin_clipboard_image();
    }
    if (const auto* capture = std::get_if<CaptureRequest>(&request.payload)) {
        // Said the same for a request this start carries out and for one another start sent.
        log_info({"收到截图请求: 动作 {action}，区域 {area}，延时 {delay} 秒",
                  {{"action", capture->action.isEmpty() ? QStringLiteral("default") : capture->action},
                   {"area", capture_area_name(*capture)},
                   {"delay", capture->delay}}},
                 "SingleInstance");
        if (capture->action == QLatin1String("long_screenshot") && capture->area != CaptureArea::select)
            start_long_screenshot(*capture);
        else if (capture->action == QLatin1String("record") && capture->area != CaptureArea::select)
            start_region_recording(*capture);
        else
            start_capture(*capture);
    }
}

// Until the capture editor hands its selection over, the long screenshot takes the given region,
// or the screen under the pointer for a full-screen request.
void MainApp::start_long_screenshot(const CaptureRequest& capture)
{
    if (capture.action != QLatin1String("long_screenshot") || capture.area == CaptureArea::select)
        return;
    QRect region = capture.region;
    if (capture.area == CaptureArea::full)
        if (const QScreen* screen = QGuiApplication::screenAt(QCursor::pos()))
            region = screen->geometry();
    QTimer::singleShot(capture.delay * 1000, this, [this, region] { open_scroll_capture(region, settings_); });
}

// A recording of a given region (or the screen under the pointer) needs no editor: the recorder
// opens on it at once, after the request's delay.
void MainApp::start_region_recording(const CaptureRequest& capture)
{
    QRect region = capture.region;
    if (capture.area == CaptureArea::full)
        if (const QScreen* screen = QGuiApplication::screenAt(QCursor::pos()))
            region = screen->geometry();
    QTimer::singleShot(capture.delay * 1000, this, [region] {
        if (!open_gif_recorder(region))
            log_debug("GIF 录制窗口忙，忽略新的录制请求", "MainApp");
    });
}

// ---- hotkeys and game mode --------------------------------------------------------------------

void MainApp::update_hotkey(bool show_errors)
{
    shortcuts_->unregister_all();
    shortcuts_->set_user_paused(settings_->global_hotkeys_disabled());
    const std::vector<GlobalHotkeyBinding> bindings = {
        {QStringLiteral("screenshot"), QStringLiteral("Screenshot"), [this] { take_screenshot(); }},
        {QStringLiteral("translation"), QStringLiteral("Translation"), smart_translation_->hotkey()},
        {QStringLiteral("clipboard"), QStringLiteral("Clipboard"), [this] { toggle_clipboard_window(); }},
        {QStringLiteral("pin_clipboard"), QStringLiteral("Pin Clipboard Image"), [this] { pin_clipboard_image(); }},
        {QStringLiteral("screen_annotation"), QStringLiteral("Screen Annotation"),
         [this] { toggle_screen_annotation(); }},
    };
    GlobalHotkeyResult result = bind_global_hotkeys(
        *shortcuts_, bindings, [this](const QString& function) { return settings_->global_hotkeys(function); });
    registered_hotkeys_ = std::move(result.registered);
    apply_quick_capture();
    refresh_tray();
    if (show_errors && !result.failures.empty())
        show_hotkey_failures(result.failures);
}

void MainApp::show_hotkey_failures(const std::vector<HotkeyFailure>& failures)
{
    QStringList entries;
    for (const auto& [label, text] : failures)
        entries << QStringLiteral("('%1', '%2')").arg(label, text);
    log_debug({"显示热键错误提示: {failed_hotkeys}",
               {{"failed_hotkeys", QStringLiteral("[") + entries.join(QStringLiteral(", ")) + QStringLiteral("]")}}},
              "Hotkey");
    StandardDialog::showMessage(nullptr, tr("Hotkey Registration Failed", MAIN_APP_CONTEXT),
                                hotkey_failure_message(failures));
}

void MainApp::set_global_hotkeys_disabled(bool disabled)
{
    settings_->set_value(QStringLiteral("global_hotkeys_disabled"), disabled);
    shortcuts_->set_user_paused(disabled);
    if (disabled) {
        log_info("全局热键已临时禁用（已释放注册）", "Hotkey");
        return;
    }
    log_info("全局热键已启用", "Hotkey");
    if (!shortcuts_->has_hotkeys())
        update_hotkey(true);
}

void MainApp::set_pause_hotkeys_in_games(bool on)
{
    settings_->set_value(QStringLiteral("pause_hotkeys_in_games"), on);
    log_info(on ? "已开启玩游戏时暂停热键" : "已关闭玩游戏时暂停热键", "Hotkey");
    apply_game_mode_setting();
}

void MainApp::apply_game_mode_setting()
{
    if (settings_->pause_hotkeys_in_games())
        game_mode_->start();
    else
        game_mode_->stop();
}

void MainApp::on_game_mode_changed(bool game_in_front)
{
    log_info(game_in_front ? "游戏在前台，暂停全局热键" : "游戏已不在前台，恢复全局热键", "Hotkey");
    shortcuts_->set_game_paused(game_in_front);
}

// ---- warm-ups -----------------------------------------------------------------------------------

PreloadChoices MainApp::preload_choices()
{
    PreloadChoices choices;
    choices.run_as_admin = settings_->run_as_admin();
    choices.has_run_before = settings_->has_run_before();
    choices.preload_screenshot = settings_->preload_screenshot();
    choices.preload_toolbar = settings_->preload_toolbar();
    const QString engine = settings_->capture_engine().toLower();
    choices.capture_engine =
        engine == QStringLiteral("mss") || engine == QStringLiteral("hdr") ? engine : QStringLiteral("auto");
    const QString mode = settings_->smart_selection_mode().toLower();
    choices.smart_selection_mode = mode == QStringLiteral("element") ? mode : QStringLiteral("window");
    choices.preload_ocr = settings_->preload_ocr();
    choices.preload_clipboard = settings_->preload_clipboard();
    choices.clipboard_enabled = settings_->clipboard_enabled();
    choices.carries_onnx_runtime = carries_onnx_runtime();
    choices.preload_settings = settings_->preload_settings();
    choices.open_settings_at_start = settings_->should_open_settings_at_start();
    return choices;
}

void MainApp::apply_ocr_settings()
{
    velqa::apply_ocr_settings(*settings_);
}

std::function<void()> MainApp::runtime_placement_job()
{
    return place_carried_runtime_job;
}

std::function<void()> MainApp::ocr_preload_job()
{
    return velqa::preload_ocr_job;
}

std::function<void()> MainApp::admin_task_repair_job()
{
    return [] { repair_admin_task(); };
}

void MainApp::refresh_explorer_verbs()
{
    refresh_explorer_menu(settings_->explorer_context_menu());
}

void MainApp::clean_drag_temp_folder()
{
    clean_drag_temp_dir(drag_out_temp_dir(), 0);
}

void MainApp::install_hotkeys()
{
    guarded_step("启动时显示主界面", [this] { update_hotkey(false); });
}

void MainApp::install_tray()
{
    guarded_step("启动时显示主界面", [this] { create_tray_icon(); });
}

void MainApp::warm_capture_engine(const QString& engine)
{
    CaptureService::warm_up(engine);
}

void MainApp::create_element_finder_pool()
{
    MSAAWorkerPool::instance();
}

void MainApp::finish_first_start()
{
    apply_game_mode_setting();
    update_hotkey(false);
    create_tray_icon();
}

void MainApp::mark_has_run_before()
{
    settings_->mark_has_run_before();
}

void MainApp::schedule_working_set_trim(int delay_ms)
{
    velqa::schedule_working_set_trim(delay_ms);
}

// ---- update hand-over and exit --------------------------------------------------------------------

namespace {

bool export_running()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](QWidget* window) {
        const auto* dialog = qobject_cast<ComposerProgressDialog*>(window);
        return dialog && dialog->is_exporting();
    });
}

} // namespace

clipboard::ClipboardManager* MainApp::open_clipboard_store() const
{
    clipboard::ClipboardManager* manager = clipboard_monitor_ ? clipboard_monitor_->manager() : nullptr;
    return manager && manager->is_available() ? manager : nullptr;
}

QString MainApp::update_blocker()
{
    clipboard::ClipboardManager* store = open_clipboard_store();
    if (background_tasks_running() || is_capturing() || (store && store->capture_in_progress()))
        return tr("Finish capturing or saving before updating. The download has been kept.", MAIN_APP_CONTEXT);
    if (GifRecordWindow::instance_slot() || current_scroll_capture())
        return tr("Finish recording or scrolling and close that window before updating. The download has been kept.",
                  MAIN_APP_CONTEXT);
    if (export_running())
        return tr("Finish exporting before updating. The download has been kept.", MAIN_APP_CONTEXT);
    if (preload_ && preload_->is_busy())
        return tr("Wait for application initialization to finish before updating.", MAIN_APP_CONTEXT);
    return {};
}

UpdatePreparation MainApp::prepare_for_update()
{
    try {
        const QString reason = update_blocker();
        if (!reason.isEmpty())
            return {false, reason};
        if (!begin_update_preparation())
            return {false, tr("Finish saving before updating.", MAIN_APP_CONTEXT)};
        preparing_update_ = true;
        set_quick_capture_suspended(true);
        if (const QString refusal = hold_everything_for_update(); !refusal.isEmpty()) {
            abort_update_preparation();
            return {false, refusal};
        }
        return {true, {}};
    } catch (const std::exception& e) {
        abort_update_preparation();
        return {false, QString::fromUtf8(e.what())};
    }
}

QString MainApp::hold_everything_for_update()
{
    const QString saving = tr("Finish saving before updating.", MAIN_APP_CONTEXT);
    // The clipboard history records nothing more until the hand-over ends either way.
    if (clipboard::ClipboardManager* store = open_clipboard_store(); store && !store->try_suspend_capture())
        return saving;
    if (settings_window_ && settings_window_->is_saving())
        return saving;
    if (settings_window_ && !settings_window_->close())
        return tr("Update cancelled because the settings window was not closed.", MAIN_APP_CONTEXT);
    settings_->store()->sync();
    if (settings_->store()->status() != QSettings::NoError)
        return tr("Settings could not be saved. Update cancelled.", MAIN_APP_CONTEXT);
    return {};
}

void MainApp::abort_update_preparation()
{
    end_update_preparation();
    if (clipboard::ClipboardManager* store = open_clipboard_store())
        store->resume_capture();
    if (std::exchange(preparing_update_, false))
        set_quick_capture_suspended(false);
}

bool MainApp::release_for_update()
{
    return close_everything();
}

// Each step on its own: a window that fails to close still leaves the listener stopped.
void MainApp::close_clipboard_history()
{
    guarded_step("关闭剪贴板窗口", [this] {
        if (clipboard_window_)
            clipboard_window_->close();
    });
    guarded_step("停止剪贴板监听", [this] {
        if (clipboard::ClipboardManager* store = open_clipboard_store())
            store->stop_monitoring();
    });
}

bool MainApp::close_everything()
{
    // Closing saves what the window still holds; a window that refuses keeps everything open.
    if (settings_window_ && !settings_window_->close())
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
    if (countdown_)
        delete countdown_.data();
    pending_capture_.reset();
    guarded_step("停止快速截图", [this] { stop_capture_companions(); });
    if (screen_annotation_)
        screen_annotation_->stop();
    guarded_step("销毁截图窗口", [this] {
        if (screenshot_window_)
            screenshot_window_->close_session();
    });
    screenshot_window_.clear();
    close_clipboard_history();
    preload_->wait_for_thread(WARM_UP_THREAD_WAIT_MS);
    shortcuts_->unregister_all();
    // Pins release their canvases and cancel their recognitions before the exit waits.
    PinManager::instance()->close_all();
    // Neither a window that refuses its close nor a modal loop still running may cancel the end.
    quit_whatever_is_open();
    return true;
}

void MainApp::open_translation()
{
    if (preparing_update_)
        return;
    TranslationManager::instance()->translate_text(QString(), std::nullopt, settings_->translation_options());
}

void MainApp::on_about_to_quit()
{
    set_working_set_trim_busy_check({});
    guarded_step("等待后台任务", [] {
        if (!wait_for_background_tasks(BACKGROUND_TASK_WAIT_S))
            log_warning("Background tasks still running at exit", "MainApp");
    });
    guarded_step("等待剪贴板写入", [] {
        if (!wait_for_clipboard_writes(CLIPBOARD_WAIT_S))
            log_warning("Clipboard writes still running at exit", "MainApp");
    });
    guarded_step("清理翻译线程", [] { TranslationManager::shutdown(); });
    guarded_step("等待文字识别线程", [] { wait_for_recognition_threads(RECOGNITION_WAIT_MS); });
    // Results of tasks that end from now on would reach an application that is going away.
    stop_posting_background_results();
    guarded_step("停止前台窗口监听", [this] { game_mode_->stop(); });
    guarded_step("停止快速截图", [this] { stop_capture_companions(); });
    guarded_step("释放输入钩子", [] { InputHub::shutdown(); });
    guarded_step("关闭 HDR 捕获会话", [] { CaptureService::shutdown_hdr(); });
    log_info("程序正常退出", "MainApp");
    logger().shutdown();
}

} // namespace velqa
