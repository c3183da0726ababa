#include "pin/pin_context_menu.h"

#include "input/inapp_binding_text.h"
#include "pin/pin_text_content.h"
#include "pin/pin_animation.h"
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

// "Pin as text" and the "Image transform" submenu, for image pins.
void add_text_and_transform_items(QMenu* menu, const PinMenuState& state, PinWindow* window)
{
    if (state.text_pin || state.kind != 0)
        return;
    menu->insertAction(
        menu->actions().value(1),
        add_menu_action(menu,
                        label_with_shortcut(velqa::tr("Pin as text", CONTEXT), QStringLiteral("inapp_pin_text_mode")),
                        [window] { window->pin_as_text(); }));
    auto* transforms = new QMenu(velqa::tr("Image transform", CONTEXT), menu);
    transforms->setStyleSheet(menu->styleSheet());
    transforms->setFont(menu->font());
    add_menu_action(transforms, velqa::tr("Rotate right", CONTEXT), [window] { window->rotate_right(); });
    add_menu_action(transforms, velqa::tr("Rotate left", CONTEXT), [window] { window->rotate_left(); });
    add_menu_action(transforms, velqa::tr("Flip horizontal", CONTEXT), [window] { window->flip_horizontal(); });
    add_menu_action(transforms, velqa::tr("Flip vertical", CONTEXT), [window] { window->flip_vertical(); });
    transforms->addSeparator();
    add_menu_action(transforms, velqa::tr("Reset transform", CONTEXT), [window] { window->reset_transform(); });
    menu->addMenu(transforms);
}

QAction* add_disabled_menu_text(QMenu* menu, const QString& text)
{
    QAction* action = menu->addAction(text);
    action->setEnabled(false);
    return action;
}

// Saving and uploading, for every kind of pin.
void add_output_rows(QMenu* menu, PinWindow* window)
{
    add_menu_action(menu, label_with_shortcut(velqa::tr("Save as", CONTEXT), QStringLiteral("inapp_save")),
                    [window] { window->save_image(); });
    add_menu_action(menu, label_with_shortcut(velqa::tr("Quick save", CONTEXT), QStringLiteral("inapp_quick_save")),
                    [window] { window->quick_save_image(); });
    add_menu_action(menu, label_with_shortcut(velqa::tr("Upload", CONTEXT), QStringLiteral("inapp_upload")),
                    [window] { window->upload_image(); });
}

// Playback of an animated pin, with its speed and frame shown.
void add_animation_rows(QMenu* menu, PinWindow* window, const PinMenuState& state)
{
    PinAnimation* animation = window->animation();
    menu->addSeparator();
    const bool paused = state.paused;
    add_menu_action(menu, paused ? velqa::tr("Play", CONTEXT) : velqa::tr("Pause", CONTEXT),
                    [animation, paused] { animation->set_paused(!paused); });
    add_menu_action(menu, velqa::tr("Next frame", CONTEXT), [animation] { animation->step_frames(1); });
    add_menu_action(menu, velqa::tr("Previous frame", CONTEXT), [animation] { animation->step_frames(-1); });
    menu->addSeparator();
    add_menu_action(menu, velqa::tr("Faster", CONTEXT), [animation] { animation->change_speed(1); });
    add_menu_action(menu, velqa::tr("Slower", CONTEXT), [animation] { animation->change_speed(-1); });
    add_menu_action(menu, velqa::tr("Normal speed", CONTEXT), [animation] { animation->change_speed(0); });
    add_disabled_menu_text(menu, velqa::tr("Speed: %1", CONTEXT).arg(animation_speed_text(state.speed)));
    add_disabled_menu_text(
        menu, velqa::tr("Frame: %1", CONTEXT).arg(animation_frame_text(state.frame_number, state.frame_count)));
    menu->addSeparator();
}

} // namespace

void add_text_pin_state(const PinWindow& window, PinMenuState& state)
{
    const PinTextContent* text = window.text_content();
    state.text_pin = text != nullptr;
    state.has_rich_text = text && !text->rich_text.isEmpty();
    state.keep_formatting = text && text->is_rich;
}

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
    add_text_pin_state(window, state);
    if (const PinAnimation* animation = window.animation()) {
        state.kind = 1;
        state.paused = animation->paused();
        state.speed = animation->speed();
        state.frame_number = animation->current_index() + 1;
        state.frame_count = animation->known_frames();
    } else if (window.file_card()) {
        state.kind = 2;
    }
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
    if (state.kind == 1) {
        add_menu_action(menu,
                        label_with_shortcut(velqa::tr("Copy animation", CONTEXT), QStringLiteral("inapp_copy_pin")),
                        [window] { window->copy_animation(); });
        add_menu_action(menu, velqa::tr("Copy current frame", CONTEXT), [window] { window->copy_current_frame(); });
    } else {
        add_menu_action(menu, label_with_shortcut(velqa::tr("Copy", CONTEXT), QStringLiteral("inapp_copy_pin")),
                        [window] { window->copy_content(); });
    }
    add_output_rows(menu, window);
    if (state.kind == 1)
        add_animation_rows(menu, window, state);
    add_menu_action(menu, label_with_shortcut(velqa::tr("Reset size", CONTEXT), QStringLiteral("inapp_pin_reset_size")),
                    [window] { window->reset_size(); });
    add_text_and_transform_items(menu, state, window);
    menu->addSeparator();
    if (state.kind != 1)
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
    if (state.has_rich_text)
        add_checkable_menu_action(menu, velqa::tr("Keep text formatting", CONTEXT), state.keep_formatting,
                                  [window] { window->toggle_text_formatting(); });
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
