#include "app/main_app.h"

#include "app/pin_wiring.h"
#include "app/tray_menu.h"
#include "core/global_constants.h"
#include "core/logger.h"
#include "core/window_helpers.h"
#include "settings/appearance_settings.h"
#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"
#include "ui/kit/standard_dialog.h"
#include "ui/svg_icons.h"
#include "ui/ui_theme_manager.h"
#include "ui/ui_theme_tokens.h"

#include <QFile>
#include <QMenu>
#include <QPainter>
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

TrayMenuActions tray_actions(MainApp& app)
{
    TrayMenuActions actions;
    actions.screenshot = [&app] { app.take_screenshot(); };
    actions.delayed_screenshot = [&app] { app.take_delayed_screenshot(); };
    actions.screen_recording = [&app] { app.start_screen_recording(); };
    actions.translation = [&app] { app.open_translation(); };
    actions.screen_annotation = [&app] { app.toggle_screen_annotation(); };
    actions.disable_global_hotkeys = [&app](bool on) { app.set_global_hotkeys_disabled(on); };
    actions.pause_hotkeys_in_games = [&app](bool on) { app.set_pause_hotkeys_in_games(on); };
    actions.clipboard = [&app] { app.toggle_clipboard_window(); };
    actions.record_clipboard = [&app](bool on) { app.set_clipboard_recording(on); };
    actions.settings = [&app] { app.show_settings_window(); };
    actions.exit = [&app] { app.close_everything(); };
    add_pin_tray_actions(actions);
    return actions;
}

} // namespace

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

TrayMenuState MainApp::tray_menu_state() const
{
    TrayMenuState state;
    // Only what is registered: a function whose keys are free for other programs shows none.
    state.hotkey_slots = [registered = registered_hotkeys_](const QString& function) {
        const auto it = registered.find(function);
        return it == registered.end() ? QStringList{} : it->second;
    };
    state.global_hotkeys_disabled = settings_->global_hotkeys_disabled();
    state.annotation_active = annotation_active_;
    state.pause_hotkeys_in_games = settings_->pause_hotkeys_in_games();
    state.clipboard_recording = settings_->clipboard_enabled();
    add_pin_tray_state(state);
    const UIThemeTokens& tokens =
        theme_ && theme_->resolved_mode() == 2 ? UIThemeTokens::dark() : UIThemeTokens::light();
    state.style_sheet = tray_menu_style_sheet(tokens, AppearanceSettings::instance().theme_color.name(QColor::HexRgb));
    return state;
}

void MainApp::create_tray_icon()
{
    if (tray_icon_)
        return;
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        log_warning("系统托盘不可用", "Tray");
        // Shown from the next turn so that a missing tray host never holds up the start.
        QTimer::singleShot(0, this, [] {
            StandardDialog::showMessage(nullptr, tr("Error", TRAY_ICON_MAIN_APP_CONTEXT),
                                        tr("System tray not available", TRAY_ICON_MAIN_APP_CONTEXT));
        });
    }
    tray_icon_ = new QSystemTrayIcon(this);
    tray_icon_->setIcon(icon_);
    tray_icon_->setToolTip(tr("velqa - Click to screenshot", TRAY_ICON_MAIN_APP_CONTEXT));
    connect(tray_icon_, &QSystemTrayIcon::activated, this, &MainApp::on_tray_activated);
    connect(tray_icon_, &QSystemTrayIcon::messageClicked, this, &MainApp::on_tray_message_clicked);
    tray_icon_->show();
    // Built once the icon is on its way to the notification area, which docks it meanwhile; no
    // click reaches the icon before this turn ends, so the menu is there for the first one.
    tray_icon_->setContextMenu(create_tray_menu(tray_menu_state(), tray_actions(*this)));
    log_info("托盘图标已显示", "Tray");
}

void MainApp::refresh_tray()
{
    if (!tray_icon_)
        return;
    tray_icon_->setToolTip(tr("velqa - Click to screenshot", TRAY_ICON_MAIN_APP_CONTEXT));
    QMenu* old_menu = tray_icon_->contextMenu();
    tray_icon_->setContextMenu(create_tray_menu(tray_menu_state(), tray_actions(*this)));
    if (old_menu)
        old_menu->deleteLater();
}

void MainApp::on_tray_activated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason == QSystemTrayIcon::Trigger)
        take_screenshot();
}

void MainApp::on_tray_message_clicked()
{
    std::function<void()> action = std::exchange(tray_message_action_, nullptr);
    if (action)
        action();
}

void MainApp::show_tray_message(const QString& text, std::function<void()> on_click)
{
    if (!tray_icon_)
        return;
    tray_message_action_ = std::move(on_click);
    if (!show_tray_balloon(text, TRAY_BALLOON_MS))
        tray_icon_->showMessage(QString(), text, QSystemTrayIcon::NoIcon, TRAY_BALLOON_MS);
}

void MainApp::show_tray_notice(const QString& title, const QString& text, QSystemTrayIcon::MessageIcon icon,
                               std::function<void()> on_click)
{
    if (!tray_icon_)
        return;
    tray_message_action_ = std::move(on_click);
    tray_icon_->showMessage(title, text, icon, TRAY_BALLOON_MS);
}

void MainApp::show_updated_notice()
{
    show_tray_message(tr("Updated to %1", TRAY_ICON_MAIN_APP_CONTEXT).arg(APP_VERSION), {});
}

} // namespace velqa
