/*
 * Builds the wizard's closing page and turns its switches into stored settings and start-up work.
 * build_startup_row() picks one of two layouts, and the pointers it leaves null tell
 * set_tooltips(), retranslate() and save() which one exists. save() writes the settings on the
 * calling thread, then hands copies of the choices to a background task that applies the start-up
 * mode and writes the desktop shortcut. The start-up callbacks come from a mutex-guarded slot,
 * which has to be filled before save() for them to take effect.
 */
#include "welcome/finish_page.h"

#include "core/background_tasks.h"
#include "core/crash_handler.h"
#include "core/environment.h"
#include "core/logger.h"
#include "platform/base/desktop_entries.h"
#include "platform/integration.h"
#include "settings/tool_settings_manager.h"
#include "ui/kit/plain_label.h"
#include "ui/ui_scale_manager.h"
#include "update/auto_updater.h"
#include "update/updater_cache.h"
#include "welcome/tray_demo.h"
#include "welcome/wizard_theme.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <cerrno>
#include <mutex>

namespace velqa {
namespace {

const QString kThreadName = QStringLiteral("WelcomeFinish");
const QString kAppId = QStringLiteral("velqa.app");

std::mutex& services_mutex()
{
    static std::mutex mutex;
    return mutex;
}

// Hands out the shared object without locking, so a caller must hold services_mutex() for as long
// as it uses the reference. The function-local static exists from the first call on, whatever the
// order of static initialisation.
WelcomeStartupServices& services_slot()
{
    static WelcomeStartupServices services;
    return services;
}

// The emoji belongs to the text that is looked up and is cut from the result; trimmed() then drops
// the space it leaves, so "🎉 一切就绪！" becomes "一切就绪！".
QString title_text()
{
    return welcome_tr("🎉 一切就绪！").remove(QStringLiteral("🎉")).trimmed();
}

QString subtitle_text()
{
    return welcome_tr("你已完成基础设置，截图工具已准备好为你服务。\n随时可以在设置面板调整更多选项。");
}

QString shortcut_description_text()
{
    return normalize_product_name(welcome_tr("完成向导时在桌面创建Velqa快捷方式。"));
}

} // namespace

void set_welcome_startup_services(WelcomeStartupServices services)
{
    const std::lock_guard lock(services_mutex());
    services_slot() = std::move(services);
}

// Returns a copy made under the lock, so the callbacks run without holding the mutex, and a later
// set_welcome_startup_services() does not change what a running save() uses.
WelcomeStartupServices welcome_startup_services()
{
    const std::lock_guard lock(services_mutex());
    return services_slot();
}

// Only composes the path: it neither creates the folder nor checks that it exists.
QString desktop_shortcut_path()
{
    const QString sandbox = test_sandbox_variable();
    const QString folder = sandbox.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)
                                             : QDir(sandbox).filePath(QStringLiteral("Desktop"));
    return QDir(folder).filePath(product_display_name + platform::shortcut_suffix());
}

// Two steps must succeed, writing the entry and then setting its permissions to 0755; a failure of
// either ends in the same log call and returns false.
bool create_desktop_shortcut()
{
    const QString link = desktop_shortcut_path();
    const QString target = QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
    QString error;
    // Cleared first so that an old error number cannot be reported as the cause of this failure.
    errno = 0;
    bool written = platform::write_shortcut_file(link, target, kAppId, &error);
    // Read at once, before another library call can overwrite errno.
    int code = errno;
    // A desktop launcher is only trusted when it is executable.
    if (written &&
        !QFile::setPermissions(link, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                         QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                         QFileDevice::ExeOther)) {
        written = false;
        code = errno;
        error = QStringLiteral("chmod");
    }
    if (written) {
        log_info({"已创建桌面快捷方式: {desktop_lnk}", {{"desktop_lnk", QDir::toNativeSeparators(link)}}},
                 QStringLiteral("page6"));
        return true;
    }
    // The code is printed as eight hex digits; when errno stayed 0, EIO stands in for it, so an
    // EIO of 5 gives "0x00000005", followed by the error text in brackets.
    const QString text = QStringLiteral("Desktop entry failed: 0x%1 (%2)")
                             .arg(quint32(code ? code : EIO), 8, 16, QLatin1Char('0'))
                             .arg(error);
    log_exception_text(text, "创建桌面快捷方式", true);
    return false;
}

void FinishIllus::build_content()
{
    auto* tray = new welcome_demo::TrayDemo(this);
    tray->setFixedHeight(dialog_px(300));
    build_with(tray, QMargins(22, 22, 22, 22), 12);
}

QString FinishIllus::caption_text() const
{
    // Where the tray icon goes to stay in sight, in the words of the system it runs on: the
    // taskbar's hidden icons on Windows, the panel's system tray elsewhere.
    if (platform::integration().capabilities().windows_build_number != 0)
        return welcome_tr("把托盘图标从「^」里拖到任务栏上，就能一直看到它。");
    return welcome_tr("托盘图标在面板的通知区域里；如果它被收起来了，可以在面板的系统托盘设置里让它一直显示。");
}

FinishPage::FinishPage(ToolSettingsManager& settings, QWidget* parent)
    : BasePage(title_text(), subtitle_text(), parent), settings_(settings)
{
    // Called here and not left to the base constructor: while the base is being constructed,
    // virtual calls do not reach this class's overrides, settings_ is not bound yet, and the null
    // initialisers of the widget pointers would still run afterwards and wipe what had been built.
    build_body();
}

IllustrationArea* FinishPage::create_illustration()
{
    return new FinishIllus(this);
}

// Without update support the row is a plain one with a visible description, and
// startup_update_title, auto_update_label and auto_update_switch stay null. With it, both switches
// share one row and autostart_description stays null instead. autostart_label and autostart_switch
// are set in either case.
void FinishPage::build_startup_row(QVBoxLayout* layout)
{
    autostart_switch = new WelcomeToggleSwitch;
    autostart_switch->setChecked(settings_.autostart_enabled());
    if (!updates_supported()) {
        SettingRow plain =
            make_setting_row(welcome_tr("开机自启"), autostart_switch, welcome_tr("开机后在后台静默启动。"));
        autostart_label = plain.title;
        autostart_description = plain.description;
        layout->addWidget(plain.row);
        return;
    }
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("SettingRow"));
    row->setProperty("welcomeSettingRow", true);
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(dialog_px(14), dialog_px(11), dialog_px(12), dialog_px(11));
    column->setSpacing(dialog_px(2));
    startup_update_title = new PlainLabel(welcome_tr("开机自启和更新"), row);
    set_welcome_text_style(startup_update_title, QStringLiteral("primary"), 14, 600);
    column->addWidget(startup_update_title);
    auto* line = new QHBoxLayout;
    line->setSpacing(dialog_px(8));
    autostart_label = new PlainLabel(welcome_tr("开机自启"), row);
    auto_update_label = new PlainLabel(welcome_tr("自动更新"), row);
    set_welcome_text_style(autostart_label, QStringLiteral("primary"), 13, 400);
    set_welcome_text_style(auto_update_label, QStringLiteral("primary"), 13, 400);
    auto_update_switch = new WelcomeToggleSwitch(row);
    auto_update_switch->setObjectName(QStringLiteral("autoUpdateSwitch"));
    auto_update_switch->setChecked(settings_.auto_update());
    line->addWidget(autostart_label);
    line->addStretch();
    line->addWidget(autostart_switch);
    line->addSpacing(dialog_px(24));
    line->addWidget(auto_update_label);
    line->addStretch();
    line->addWidget(auto_update_switch);
    // autostart_switch was created without a parent; nesting the line in the row's layout makes it
    // a child of row, which then owns it.
    column->addLayout(line);
    layout->addWidget(row);
}

// Only the combined row needs tooltips, since it has no room for descriptions; auto_update_switch
// is the sign that this row was built. retranslate() calls this again to renew the texts.
void FinishPage::set_tooltips()
{
    if (!auto_update_switch)
        return;
    autostart_label->setToolTip(welcome_tr("开机后在后台静默启动。"));
    autostart_switch->setToolTip(welcome_tr("开机后在后台静默启动。"));
    auto_update_label->setToolTip(welcome_tr("在后台下载新版本，下次启动时安装。"));
    auto_update_switch->setToolTip(welcome_tr("在后台下载新版本，下次启动时安装。"));
}

void FinishPage::build_controls(QVBoxLayout* layout)
{
    // Has to come before set_tooltips(), which reads the pointers set here.
    build_startup_row(layout);
    set_tooltips();

    show_main_window_switch = new WelcomeToggleSwitch;
    show_main_window_switch->setChecked(settings_.show_main_window());
    SettingRow main_window = make_setting_row(welcome_tr("启动时显示主界面"), show_main_window_switch,
                                              welcome_tr("每次启动时自动打开设置面板。"));
    main_window_title_ = main_window.title;
    main_window_description_ = main_window.description;
    layout->addWidget(main_window.row);

    shortcut_switch = new WelcomeToggleSwitch;
    // Starts switched on whenever the page is built, not from a setting, and save() does not store
    // it: the choice counts for that one save.
    shortcut_switch->setChecked(true);
    SettingRow shortcut = make_setting_row(welcome_tr("快捷方式"), shortcut_switch, shortcut_description_text());
    shortcut_title_ = shortcut.title;
    shortcut_description_ = shortcut.description;
    layout->addWidget(shortcut.row);

    game_pause_switch = new WelcomeToggleSwitch;
    game_pause_switch->setChecked(settings_.pause_hotkeys_in_games());
    SettingRow games =
        make_setting_row(welcome_tr("玩游戏时暂停热键"), game_pause_switch,
                         welcome_tr("游戏在前台时暂停全局快捷键和鼠标快捷键，离开游戏后恢复。托盘菜单里也能切换。"));
    games_title_ = games.title;
    games_description_ = games.description;
    layout->addWidget(games.row);
}

// The widgets are read on the calling thread and the task gets values only, so build_controls()
// must have run before this.
void FinishPage::save()
{
    settings_.set_value(QStringLiteral("welcome_wizard_done"), QStringLiteral("1"));
    settings_.set_value(QStringLiteral("show_main_window"), show_main_window_switch->isChecked());
    settings_.set_value(QStringLiteral("pause_hotkeys_in_games"), game_pause_switch->isChecked());
    // With no update switch on the page, the stored auto_update value is left as it is.
    if (auto_update_switch) {
        const bool on = auto_update_switch->isChecked();
        settings_.set_value(QStringLiteral("auto_update"), on);
        // The running updater is found through a property of the application object. If the
        // property is missing or holds another type, the cast gives null and only the setting
        // changes.
        QObject* holder = qApp ? qApp->property("_auto_updater").value<QObject*>() : nullptr;
        if (auto* updater = qobject_cast<AutoUpdater*>(holder))
            updater->set_enabled(on);
    }
    const bool run_as_admin = settings_.run_as_admin();
    const WelcomeStartupServices services = welcome_startup_services();
    // Without a callback the process counts as "standard", that is, not elevated.
    const QString elevation = services.elevation_state ? services.elevation_state() : QStringLiteral("standard");
    // Running as administrator from a process that is not elevated forces the sign-in entry on,
    // whatever the switch shows: switch off, run_as_admin true and "standard" store true. In the
    // "elevated" state, or with run_as_admin false, the switch alone decides.
    const bool autostart = autostart_switch->isChecked() || (run_as_admin && elevation != QLatin1String("elevated"));
    settings_.set_value(QStringLiteral("autostart_enabled"), autostart);
    // A background task, so that the exit waits for the start-up entry and the shortcut and joins
    // its thread; one that cannot start (an update being prepared) leaves both as they were.
    const std::function<void()> done = finish_thread_done;
    try {
        // The lambda captures copies and not the page, so the task does not depend on the page or
        // its switches still existing. finish_thread_done is copied as well, so it must be set
        // before save() is called.
        run_background_task(
            [autostart, shortcut = shortcut_switch->isChecked(), run_as_admin, apply = services.apply_startup_mode,
             done] {
                run_guarded_thread_body(kThreadName, [&] {
                    // An unset callback skips the start-up entry but not the shortcut.
                    if (apply)
                        apply(autostart, run_as_admin, run_as_admin, false);
                    if (shortcut)
                        create_desktop_shortcut();
                });
                // Stands outside the guarded body, so it is called after that has returned,
                // whether or not a shortcut was asked for.
                if (done)
                    done();
            },
            kThreadName);
    } catch (const std::exception& e) {
        // The task did not start, so its own done() will not come; calling it here, on the thread
        // that called save(), keeps a waiting caller from hanging.
        log_exception(e, LogMessage(kThreadName, {}, false));
        if (done)
            done();
    }
}

// Sets the texts again in place, leaving the switches' positions alone. The null checks cover
// labels that depend on the row layout; the unchecked ones are set by build_controls() in both
// layouts.
void FinishPage::retranslate()
{
    if (title_label)
        title_label->setText(title_text());
    if (subtitle_label)
        subtitle_label->setText(subtitle_text());
    if (startup_update_title)
        startup_update_title->setText(welcome_tr("开机自启和更新"));
    autostart_label->setText(welcome_tr("开机自启"));
    if (autostart_description)
        autostart_description->setText(welcome_tr("开机后在后台静默启动。"));
    if (auto_update_label)
        auto_update_label->setText(welcome_tr("自动更新"));
    set_tooltips();
    main_window_title_->setText(welcome_tr("启动时显示主界面"));
    main_window_description_->setText(welcome_tr("每次启动时自动打开设置面板。"));
    shortcut_title_->setText(welcome_tr("快捷方式"));
    shortcut_description_->setText(shortcut_description_text());
    games_title_->setText(welcome_tr("玩游戏时暂停热键"));
    games_description_->setText(
        welcome_tr("游戏在前台时暂停全局快捷键和鼠标快捷键，离开游戏后恢复。托盘菜单里也能切换。"));
    if (illustration)
        illustration->update_caption();
}

} // namespace velqa
