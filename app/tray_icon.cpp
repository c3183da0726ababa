/*
 * Ties the notification-area icon to the parts of the program its menu reaches. The constructor
 * subscribes to their signals and registers the warm-up steps that later call create_icon(); until
 * then refresh() does nothing. Each build of the menu takes a snapshot from menu_state() and a set
 * of callbacks from menu_actions(), and a change signal replaces the whole menu instead of editing
 * it. Messages pass through show_message() or show_notice(), which share one click action, so the
 * newest message decides what a click does.
 */
#include "app/tray_icon.h"

#include "app/app_context.h"
#include "app/capture_triggers.h"
#include "app/clipboard_entries.h"
#include "app/guarded_step.h"
#include "app/hotkey_wiring.h"
#include "app/pin_wiring.h"
#include "app/screen_annotation_entry.h"
#include "app/settings_window.h"
#include "app/translation_entry.h"
#include "app/tray_menu.h"
#include "core/global_constants.h"
#include "core/logger.h"
#include "core/window_helpers.h"
#include "settings/appearance_settings.h"
#include "settings/settings_file_health.h"
#include "settings/tool_settings_manager.h"
#include "settings_dialog/settings_file_notices.h"
#include "ui/i18n.h"
#include "ui/kit/standard_dialog.h"
#include "ui/kit/toast.h"
#include "ui/svg_icons.h"
#include "ui/ui_theme_manager.h"
#include "ui/ui_theme_tokens.h"

#include <QFile>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QSvgRenderer>
#include <QTimer>

namespace velqa {

namespace {

const char* const TRAY_ICON_MAIN_APP_CONTEXT = "MainApp";
const QString TRAY_ICON_RESOURCE_PATH = QStringLiteral("svg/托盘.svg");
constexpr int TRAY_ICON_ICON_SIZE = 64;
constexpr int TRAY_BALLOON_MS = 10000;

QIcon placeholder_icon()
{
    QPixmap pixmap(TRAY_ICON_ICON_SIZE, TRAY_ICON_ICON_SIZE);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(QStringLiteral("#40E0D0")));
    painter.drawRoundedRect(QRectF(4, 4, 56, 56), 12, 12);
    QFont font;
    font.setPixelSize(38);
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(QColor(QStringLiteral("#10322E")));
    painter.drawText(pixmap.rect(), Qt::AlignCenter, APP_NAME.left(1).toUpper());
    return QIcon(pixmap);
}

} // namespace

// Renders the SVG once into a 64 by 64 pixmap, so the icon holds pixels and no longer needs the
// file. A missing file and one that QSvgRenderer rejects both fall through to the same warning and
// the placeholder.
QIcon app_icon()
{
    const QString path = resource_path(TRAY_ICON_RESOURCE_PATH);
    if (QFile::exists(path)) {
        QSvgRenderer renderer(path);
        if (renderer.isValid()) {
            QPixmap pixmap(TRAY_ICON_ICON_SIZE, TRAY_ICON_ICON_SIZE);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            renderer.render(&painter, QRectF(0, 0, TRAY_ICON_ICON_SIZE, TRAY_ICON_ICON_SIZE));
            painter.end();
            return QIcon(pixmap);
        }
    }
    log_warning({"托盘图标资源不可用，改用占位图标: {icon_path}", {{"icon_path", path}}}, "Tray");
    return placeholder_icon();
}

// ---- tray ---------------------------------------------------------------------------------------

AppTray::AppTray(AppContext& app, CaptureTriggers& capture, ScreenAnnotationEntry& annotation,
                 SettingsWindowWiring& settings_window, ClipboardEntries& clipboard, TranslationEntry& translation,
                 PinWiring& pins, HotkeyWiring& hotkeys)
    : app_(app), capture_(capture), annotation_(annotation), settings_window_(settings_window), clipboard_(clipboard),
      translation_(translation), hotkeys_(hotkeys)
{
    // What the menu shows has changed: it is built anew.
    connect(&annotation, &ScreenAnnotationEntry::active_changed, this, &AppTray::refresh);
    connect(&clipboard, &ClipboardEntries::recording_changed, this, &AppTray::refresh);
    // The tray is the context object of these connections, so the lambdas that capture it are
    // dropped with it.
    connect(&clipboard, &ClipboardEntries::copy_refused, this, [this](const QString& text) { show_message(text, {}); });
    // A settings file kept aside or one that cannot be written is said like a store's fault.
    set_settings_notice_receiver([tray = QPointer<AppTray>(this)](const SettingsFileNotice& notice) {
        if (tray)
            tray->show_message(settings_notice_words(notice), {});
    });
    connect(&pins, &PinWiring::pins_changed, this, &AppTray::refresh);
    connect(&hotkeys, &HotkeyWiring::hotkeys_applied, this, &AppTray::refresh);
    connect(&annotation, &ScreenAnnotationEntry::unavailable, this, &AppTray::tell_annotation_unavailable);
    connect(&capture, &CaptureTriggers::warning, this, [this](const QString& title, const QString& text) {
        show_notice(title, text, QSystemTrayIcon::Warning, {});
    });
    // Both warm-up steps below share this callable, each under its own condition. create_icon()
    // returns early once the icon exists, so a second run would add no second icon.
    const auto create = [this] { guarded_step("启动时显示主界面", [this] { create_icon(); }); };
    app.warm_ups.add(WarmUpStepId::install_tray, create, when_run_before(app));
    app.warm_ups.add(WarmUpStepId::finish_first_start_tray, create, when_first_start(app));
}

// The rows' actions: a new row of the menu is a line here.
TrayMenuActions AppTray::menu_actions() const
{
    // The callbacks capture the wirings by reference and not the tray itself. The wirings
    // therefore have to outlive each menu built from these actions.
    CaptureTriggers& capture = capture_;
    ScreenAnnotationEntry& annotation = annotation_;
    SettingsWindowWiring& settings_window = settings_window_;
    ClipboardEntries& clipboard = clipboard_;
    TranslationEntry& translation = translation_;
    HotkeyWiring& hotkeys = hotkeys_;
    AppFrame& frame = app_.frame;
    TrayMenuActions actions;
    actions.screenshot = [&capture] { capture.take_screenshot(); };
    actions.delayed_screenshot = [&capture] { capture.take_delayed_screenshot(); };
    actions.screen_recording = [&capture] { capture.start_screen_recording(); };
    actions.translation = [&translation] { translation.open_translation(); };
    actions.screen_annotation = [&annotation] { annotation.toggle(); };
    actions.disable_global_hotkeys = [&hotkeys](bool on) { hotkeys.set_global_hotkeys_disabled(on); };
    actions.pause_hotkeys_in_games = [&hotkeys](bool on) { hotkeys.set_pause_hotkeys_in_games(on); };
    actions.clipboard = [&clipboard] { clipboard.toggle_window(); };
    actions.record_clipboard = [&clipboard](bool on) { clipboard.set_recording(on); };
    actions.settings = [&settings_window] { settings_window.show(); };
    actions.exit = [&frame] { frame.close_everything(); };
    add_pin_tray_actions(actions);
    return actions;
}

// What the rows show: a new row's state is a line here.
TrayMenuState AppTray::menu_state() const
{
    // The result is a snapshot: a value that changes later shows in the menu only after refresh()
    // builds a new one.
    TrayMenuState state;
    // Only what is registered: a function whose keys are free for other programs shows none.
    state.hotkey_slots = [registered = hotkeys_.registered()](const QString& function) {
        const auto it = registered.find(function);
        return it == registered.end() ? QStringList{} : it->second;
    };
    // The switches show what the settings hold, whereas the annotation mark comes from the running
    // annotation itself.
    state.global_hotkeys_disabled = app_.settings->global_hotkeys_disabled();
    state.annotation_active = annotation_.active();
    state.pause_hotkeys_in_games = app_.settings->pause_hotkeys_in_games();
    state.clipboard_recording = app_.settings->clipboard_enabled();
    add_pin_tray_state(state);
    // Dark tokens are used only when a theme exists and its resolved mode is 2; without a theme
    // the menu is light.
    const UIThemeTokens& tokens =
        app_.theme && app_.theme->resolved_mode() == 2 ? UIThemeTokens::dark() : UIThemeTokens::light();
    state.style_sheet = tray_menu_style_sheet(tokens, AppearanceSettings::instance().theme_color.name(QColor::HexRgb));
    return state;
}

void AppTray::create_icon()
{
    // The guard makes the call repeatable: a second icon would leave the first one visible and
    // double the signal connections.
    if (icon_)
        return;
    // A missing tray is reported but does not stop the creation. Qt adds a visible icon by itself
    // if a tray appears later, and a non-null icon_ is also what refresh() and the messages depend
    // on.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        log_warning("系统托盘不可用", "Tray");
        // Shown from the next turn so that a missing tray host never holds up the start.
        QTimer::singleShot(0, this, [] {
            StandardDialog::showMessage(nullptr, velqa::tr("Error", TRAY_ICON_MAIN_APP_CONTEXT),
                                        velqa::tr("System tray not available", TRAY_ICON_MAIN_APP_CONTEXT));
        });
    }
    // The context's owner is the parent, so the icon's life follows that object and not this tray.
    icon_ = new QSystemTrayIcon(&app_.owner);
    icon_->setIcon(app_.icon);
    icon_->setToolTip(velqa::tr("velqa - Click to screenshot", TRAY_ICON_MAIN_APP_CONTEXT));
    connect(icon_, &QSystemTrayIcon::activated, this, &AppTray::on_activated);
    connect(icon_, &QSystemTrayIcon::messageClicked, this, &AppTray::on_message_clicked);
    icon_->show();
    // Built once the icon is on its way to the notification area, which docks it meanwhile; no
    // click reaches the icon before this turn ends, so the menu is there for the first one.
    icon_->setContextMenu(create_tray_menu(menu_state(), menu_actions()));
    // From here icon_ is set, so show_message() displays the text instead of queuing it again. Two
    // waiting texts "A" and "B" become one message with a line each, because a second message
    // would replace the first. The click action is that of the last one queued.
    log_info("托盘图标已显示", "Tray");
    if (!early_messages_.isEmpty())
        show_message(early_messages_.join(QLatin1Char('\n')), std::move(message_action_));
    early_messages_.clear();
}

// Replaces the menu as a whole. The tool tip is translated again together with the rows, so both
// are in the same language.
void AppTray::refresh()
{
    if (!icon_)
        return;
    icon_->setToolTip(velqa::tr("velqa - Click to screenshot", TRAY_ICON_MAIN_APP_CONTEXT));
    // The old menu is fetched before it is replaced because QSystemTrayIcon does not own its
    // context menu; without the deletion below each refresh would leak one. The deletion is
    // deferred since a row's own action can cause the refresh, and the menu is then still handling
    // the click.
    QMenu* old_menu = icon_->contextMenu();
    icon_->setContextMenu(create_tray_menu(menu_state(), menu_actions()));
    if (old_menu)
        old_menu->deleteLater();
}

void AppTray::on_activated(QSystemTrayIcon::ActivationReason reason)
{
    // Trigger is the plain click. The other reasons, such as the right click that opens the
    // context menu, must not start a capture.
    if (reason == QSystemTrayIcon::Trigger)
        capture_.take_screenshot();
}

// show_notice() drops its text while there is no icon, so the toast is what keeps this warning
// visible then.
void AppTray::tell_annotation_unavailable(const QString& text)
{
    if (icon_ != nullptr)
        show_notice(velqa::tr("Screen Annotation", "SystemTray"), text, QSystemTrayIcon::Warning, {});
    else
        show_toast(text);
}

void AppTray::on_message_clicked()
{
    // The action is taken out before it runs. It thus runs at most once per message, and an action
    // that shows another message can store a new one without having it cleared afterwards.
    std::function<void()> action = std::exchange(message_action_, nullptr);
    if (action)
        action();
}

// Before the icon exists the text is queued for create_icon() and not lost. Only one click action
// is kept: a later call replaces it even with an empty one, so a click never runs the action of an
// older message.
void AppTray::show_message(const QString& text, std::function<void()> on_click)
{
    if (!icon_) {
        early_messages_.append(text);
        message_action_ = std::move(on_click);
        return;
    }
    message_action_ = std::move(on_click);
    // The balloon is tried first, and Qt's own message is the fallback when show_tray_balloon()
    // returns false. The click action is already stored at this point, so an early click finds it.
    if (!show_tray_balloon(text, TRAY_BALLOON_MS))
        icon_->showMessage(QString(), text, QSystemTrayIcon::NoIcon, TRAY_BALLOON_MS);
}

// Unlike show_message(), this drops the notice when there is no icon, so a caller whose text must
// arrive needs another way. It goes directly to Qt's message because it carries a title and an
// icon kind.
void AppTray::show_notice(const QString& title, const QString& text, QSystemTrayIcon::MessageIcon icon,
                          std::function<void()> on_click)
{
    if (!icon_)
        return;
    message_action_ = std::move(on_click);
    icon_->showMessage(title, text, icon, TRAY_BALLOON_MS);
}

void AppTray::show_updated_notice()
{
    show_message(velqa::tr("Updated to %1", TRAY_ICON_MAIN_APP_CONTEXT).arg(APP_VERSION), {});
}

} // namespace velqa
