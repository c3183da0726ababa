#include "pin/pin_context_menu.h"

#include "input/inapp_binding_text.h"
#include "pin/pin_file_menu.h"
#include "pin/pin_window.h"
#include "settings/appearance_settings.h"
#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"

#include <QAction>
#include <QFontInfo>
#include <QMenu>
#include <QPointer>

#include <functional>

namespace velqa {

namespace {

const char* const CONTEXT = "PinWindow";

QString label_with_shortcut(const QString& label, const QString& shortcut_id)
{
    ToolSettingsManager* settings = ToolSettingsManager::instance();
    const QString binding = settings ? settings->inapp_shortcut(shortcut_id) : QString();
    if (!parse_inapp_key(binding) || is_escape_key_text(binding))
        return label;
    const QString display = inapp_shortcut_display_text(binding);
    return display.isEmpty() ? label : QStringLiteral("%1 (%2)").arg(label, display);
}

QAction* add_menu_action(QMenu* menu, const QString& label, std::function<void()> call)
{
    QAction* action = menu->addAction(label);
    QObject::connect(action, &QAction::triggered, menu, [call = std::move(call)] { call(); });
    return action;
}

QAction* add_checkable_menu_action(QMenu* menu, const QString& label, bool checked, std::function<void()> call)
{
    QAction* action = add_menu_action(menu, label, std::move(call));
    action->setCheckable(true);
    action->setChecked(checked);
    return action;
}

} // namespace

QString pin_menu_label(const QString& label, const QString& shortcut_id)
{
    return label_with_shortcut(label, shortcut_id);
}

PinMenuState pin_menu_state(const PinWindow& window)
{
    PinMenuState state;
    state.toolbar_visible = window.toolbar_visible();
    state.always_on_top = window.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    state.click_through = window.is_click_through();
    state.locked = window.is_locked();
    state.esc_closes =
        !window.drawing_active() && !window.lock_blocks(QStringLiteral("key_close")) && !window.is_click_through();
    return state;
}

QString pin_menu_style_sheet()
{
    const QString fonts = QStringLiteral("\"Microsoft YaHei UI\", \"Segoe UI\", sans-serif");
    const QString accent = AppearanceSettings::instance().theme_color.name(QColor::HexRgb).toUpper();
    return QStringLiteral("QMenu { background-color: white; border: 1px solid #ccc; border-radius: 4px; padding: 4px; "
                          "font-family: %1, \"Yu Gothic UI\", sans-serif; font-size: 9pt; color: #000000; }"
                          "QMenu::item { padding: 6px 12px; border-radius: 3px; color: #000000; "
                          "background-color: transparent; }"
                          "QMenu::item:selected { background-color: %2; color: #ffffff; }"
                          "QMenu::item:disabled { color: #9e9e9e; }"
                          "QMenu::separator { height: 1px; background: #ddd; margin: 4px 6px; }")
        .arg(fonts, accent);
}

void apply_pin_menu_font(QMenu* menu)
{
    QFont font(QStringLiteral("Microsoft YaHei UI"), 9);
    if (!QFontInfo(font).exactMatch())
        font = QFont(QStringLiteral("Segoe UI"), 9);
    menu->setFont(font);
}

void PinContextMenu::add_menu_items(QMenu* menu, const PinMenuState& state) const
{
    PinWindow* window = window_;
    add_menu_action(menu, label_with_shortcut(velqa::tr("Copy", CONTEXT), QStringLiteral("inapp_copy_pin")),
                    [window] { window->copy_image(); });
    add_menu_action(menu, label_with_shortcut(velqa::tr("Reset size", CONTEXT), QStringLiteral("inapp_pin_reset_size")),
                    [window] { window->reset_size(); });
    menu->addSeparator();
    add_checkable_menu_action(
        menu, label_with_shortcut(velqa::tr("Toolbar", CONTEXT), QStringLiteral("inapp_toggle_toolbar")),
        state.toolbar_visible, [window] { window->toggle_toolbar(); });
    add_checkable_menu_action(menu, velqa::tr("Always on top", CONTEXT), state.always_on_top, [window] {
        const bool on = !window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
        window->show();
    });
    add_checkable_menu_action(menu, velqa::tr("Mouse click-through", CONTEXT), state.click_through,
                              [window] { window->toggle_click_through(); });
    add_checkable_menu_action(menu, label_with_shortcut(velqa::tr("Lock", CONTEXT), QStringLiteral("inapp_pin_lock")),
                              state.locked, [window] { window->toggle_lock(); });
    menu->addSeparator();
    QString close = velqa::tr("Close", CONTEXT);
    if (state.esc_closes)
        close += QStringLiteral(" (ESC)");
    add_menu_action(menu, close, [window] { window->close_pin(); });
}

void PinContextMenu::exec(QPoint global)
{
    QPointer<QMenu> menu = new QMenu(window_);
    apply_pin_menu_font(menu);
    menu->setStyleSheet(pin_menu_style_sheet());
    add_file_menu_items(menu, window_, global);
    add_menu_items(menu, pin_menu_state(*window_));
    menu->exec(global);
    delete menu.data();
}

} // namespace velqa
