#include "pin/toolbar/pin_context_menu.h"

#include "input/inapp_binding_text.h"
#include "pin/content/pin_content.h"
#include "pin/pin_commands.h"
#include "pin/pin_context.h"
#include "pin/pin_parts.h"
#include "pin/recognition/pin_ocr_manager.h"
#include "pin/recognition/pin_overlay_translation.h"
#include "pin/recognition/pin_window_translation.h"
#include "pin/toolbar/pin_toolbar_holder.h"
#include "settings/appearance_settings.h"
#include "settings/tool_settings_manager.h"
#include "ui/color_text.h"
#include "ui/i18n.h"
#include "ui/widget_helpers.h"

#include <QAction>
#include <QFontInfo>
#include <QMenu>
#include <QPointer>

#include <functional>
#include <span>

namespace velqa {

namespace {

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

QAction* add_disabled_menu_text(QMenu* menu, const QString& text)
{
    QAction* action = menu->addAction(text);
    action->setEnabled(false);
    return action;
}

void add_rows(QMenu* menu, std::span<const PinCommand> rows, PinParts* parts, const PinMenuState& state)
{
    for (const PinCommand& row : rows) {
        if (row.menu != PIN_MENU)
            continue;
        if (row.separator_before && row.separator_before(state))
            menu->addSeparator();
        if (row.shown && !row.shown(state))
            continue;
        QString text = row.text_of ? row.text_of(state) : row.label.translated();
        if (row.key && (!row.key_shown || row.key_shown(state)))
            text = label_with_shortcut(text, command_key_id(*row.key));
        if (!row.children.empty()) {
            auto* submenu = new QMenu(text, menu);
            submenu->setStyleSheet(menu->styleSheet());
            submenu->setFont(menu->font());
            add_rows(submenu, row.children, parts, state);
            menu->addMenu(submenu);
            continue;
        }
        if (row.enabled && !row.enabled(state)) {
            add_disabled_menu_text(menu, text);
            continue;
        }
        QAction* action = add_menu_action(menu, text, [&row, parts, state] {
            if (parts)
                row.run(*parts, {state, std::nullopt});
        });
        if (row.checked) {
            action->setCheckable(true);
            action->setChecked(row.checked(state));
        }
    }
}

} // namespace

QString pin_menu_label(const QString& label, SettingKeyId shortcut)
{
    return label_with_shortcut(label, command_key_id(shortcut));
}

PinMenuState pin_menu_state(const PinParts& parts)
{
    const PinContext& context = parts.context;
    const PinModes& modes = context.modes;
    PinMenuState state;
    if (const PinOverlayTranslation* overlay = parts.translation->overlay_translation()) {
        state.translation_active = overlay->is_shown();
        state.translation_busy = overlay->is_busy();
        state.showing_untranslated = overlay->shows_original();
    }
    state.toolbar_visible = parts.toolbar->toolbar_visible();
    state.always_on_top = context.window.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    state.click_through = modes.click_through;
    state.locked = modes.locked;
    state.esc_closes = !modes.drawing && !context.lock_blocks(QStringLiteral("key_close")) && !modes.click_through;
    context.content->describe(state);
    state.thumbnail = modes.thumbnail;
    state.border = modes.border;
    state.annotations_hidden = modes.annotations_hidden;
    state.text_selection = context.ocr && context.ocr->text_enabled();
    return state;
}

namespace {

QString pin_menu_style_sheet()
{
    const QString fonts = QStringLiteral("\"Microsoft YaHei UI\", \"Segoe UI\", sans-serif");
    const QString accent = AppearanceSettings::instance().theme_color.name(QColor::HexRgb).toUpper();
    return QStringLiteral("QMenu { background-color: white; border: 1px solid #ccc; border-radius: 4px; padding: 4px; "
                          "font-family: %1, \"Yu Gothic UI\", sans-serif; font-size: 9pt; color: #000000; }"
                          "QMenu::item { padding: 6px 12px; border-radius: 3px; color: #000000; "
                          "background-color: transparent; }"
                          "QMenu::item:selected { background-color: %2; color: %3; }"
                          "QMenu::item:disabled { color: #9e9e9e; }"
                          "QMenu::separator { height: 1px; background: #ddd; margin: 4px 6px; }")
        .arg(fonts, accent, readable_text_color(parse_color(accent)).name());
}

void apply_pin_menu_font(QMenu* menu)
{
    QFont font(QStringLiteral("Microsoft YaHei UI"), 9);
    if (!QFontInfo(font).exactMatch())
        font = QFont(QStringLiteral("Segoe UI"), 9);
    menu->setFont(font);
}

} // namespace

void PinContextMenu::add_menu_items(QMenu* menu, const PinMenuState& state) const
{
    add_rows(menu, pin_commands(), parts_, state);
}

void PinContextMenu::fill(QMenu* menu, QPoint global) const
{
    apply_pin_menu_font(menu);
    menu->setStyleSheet(pin_menu_style_sheet());
    parts_->context.content->add_menu_rows(menu, global);
    add_menu_items(menu, pin_menu_state(*parts_));
}

void PinContextMenu::exec(QPoint global)
{
    QPointer<QMenu> menu = new QMenu(&parts_->context.window);
    fill(menu, global);
    menu->exec(global);
    delete menu.data();
}

} // namespace velqa
