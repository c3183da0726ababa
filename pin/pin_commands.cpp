#include "pin/pin_commands.h"

#include "canvas/canvas_view.h"
#include "canvas/commands/command_undo_stack.h"
#include "canvas/edit/smart_edit_controller.h"
#include "canvas/pin_canvas.h"
#include "pin/animation_pin_content.h"
#include "pin/file_pin_content.h"
#include "pin/pin_context.h"
#include "pin/pin_output.h"
#include "pin/pin_parts.h"
#include "pin/pin_recognised_text.h"
#include "pin/pin_thumbnail_state.h"
#include "pin/pin_toolbar_holder.h"
#include "pin/pin_window_translation.h"
#include "pin/text_pin_content.h"
#include "ui/i18n.h"

#include <QWidget>

#include <algorithm>
#include <climits>

namespace velqa {

namespace pin_commands_table {

const char* const COMMAND_CONTEXT = "PinWindow";

// The lock refuses the action with its hint; true when it did.
bool refused_by_lock(const PinParts& p, const char* action)
{
    return p.context.lock_refuses(QString::fromLatin1(action));
}

bool undo_or_redo(PinParts& p, bool undo)
{
    const PinContext& c = p.context;
    CommandUndoStack* stack = c.canvas ? c.canvas->undo_stack() : nullptr;
    if (!stack || c.modes.thumbnail)
        return false;
    if (undo)
        stack->undo();
    else
        stack->redo();
    return true;
}

void close_unless_locked(PinParts& p, const PinCommandCall&)
{
    if (!refused_by_lock(p, "click_close"))
        p.context.frame.close_pin();
}

void reset_unless_locked(PinParts& p, const PinCommandCall&)
{
    if (!refused_by_lock(p, "move") && !p.context.modes.thumbnail)
        p.context.frame.reset_size();
}

void menu_at_pointer(PinParts& p, const PinCommandCall& c)
{
    if (c.global)
        p.context.frame.show_context_menu(*c.global);
}

// The shown image turned or mirrored once more.
template <auto change> void transformed(PinParts& p, const PinCommandCall&)
{
    ImageTransform transform = p.context.transform;
    change(transform);
    p.context.frame.set_image_transform(transform);
}

void toggle_annotations(PinParts& p, const PinCommandCall&)
{
    const PinContext& c = p.context;
    if (c.modes.closing || !c.canvas)
        return;
    c.frame.set_annotations_hidden(!c.modes.annotations_hidden);
    c.show_indicator(c.modes.annotations_hidden ? velqa::tr("Annotations hidden", COMMAND_CONTEXT)
                                                : velqa::tr("Annotations shown", COMMAND_CONTEXT));
}

void toggle_always_on_top(PinParts& p, const PinCommandCall&)
{
    QWidget& window = p.context.window;
    window.setWindowFlag(Qt::WindowStaysOnTopHint, !window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    window.show();
}

using namespace pin_shown;

const PinCommand TRANSFORM_ROWS[] = {
    {.id = "rotate_right",
     .label = VELQA_COMMAND_TEXT("PinWindow", "Rotate right"),
     .menu = PIN_MENU,
     .shown = always,
     .run = taken<transformed<[](ImageTransform& t) { t.rotate_right(); }>>},
    {.id = "rotate_left",
     .label = VELQA_COMMAND_TEXT("PinWindow", "Rotate left"),
     .menu = PIN_MENU,
     .shown = always,
     .run = taken<transformed<[](ImageTransform& t) { t.rotate_left(); }>>},
    {.id = "flip_horizontal",
     .label = VELQA_COMMAND_TEXT("PinWindow", "Flip horizontal"),
     .menu = PIN_MENU,
     .shown = always,
     .run = taken<transformed<[](ImageTransform& t) { t.flip_h = !t.flip_h; }>>},
    {.id = "flip_vertical",
     .label = VELQA_COMMAND_TEXT("PinWindow", "Flip vertical"),
     .menu = PIN_MENU,
     .shown = always,
     .run = taken<transformed<[](ImageTransform& t) { t.flip_v = !t.flip_v; }>>},
    {.id = "reset_transform",
     .label = VELQA_COMMAND_TEXT("PinWindow", "Reset transform"),
     .menu = PIN_MENU,
     .separator_before = always,
     .shown = always,
     .run = taken<transformed<[](ImageTransform& t) { t = ImageTransform{}; }>>},
};

// The window's geometry and modes in the menu, then what only keys and mouse bindings run.
const PinCommand WINDOW_ROWS[] = {
    {.id = "reset_size",
     .label = VELQA_COMMAND_TEXT("PinWindow", "Reset size"),
     .key = SettingKeyId::inapp_pin_reset_size,
     .menu = PIN_MENU,
     .menu_place = 230,
     .shown = not_thumbnail,
     .run = taken<[](PinParts& p, const PinCommandCall&) { p.context.frame.reset_size(); }>},
    {.id = "image_transform",
     .label = VELQA_COMMAND_TEXT("PinWindow", "Image transform"),
     .menu = PIN_MENU,
     .menu_place = 240,
     .shown = image_pin,
     .children = TRANSFORM_ROWS},
    {.id = "hide_annotations",
     .label = VELQA_COMMAND_TEXT("PinWindow", "Hide annotations"),
     .page_label = VELQA_COMMAND_TEXT("SettingsDialog", "Hide Annotations"),
     .icon = "隐藏标注.svg",
     .page = {ShortcutGroup::pinned_window, 6},
     .key = SettingKeyId::inapp_pin_hide_annotations,
     .key_scopes = pin_key_scope::normal,
     .key_order = 2,
     .menu = PIN_MENU,
     .menu_place = 260,
     .shown = takes_toolbar,
     .checked = [](const PinMenuState& s) { return s.annotations_hidden; },
     .run = taken<toggle_annotations>},
    {.id = "always_on_top",
     .label = VELQA_COMMAND_TEXT("PinWindow", "Always on top"),
     .menu = PIN_MENU,
     .menu_place = 270,
     .shown = always,
     .checked = [](const PinMenuState& s) { return s.always_on_top; },
     .run = taken<toggle_always_on_top>},
    {.id = "click_through",
     .label = VELQA_COMMAND_TEXT("PinWindow", "Mouse click-through"),
     .menu = PIN_MENU,
     .menu_place = 280,
     .shown = always,
     .checked = [](const PinMenuState& s) { return s.click_through; },
     .run = taken<[](PinParts& p, const PinCommandCall&) {
         p.context.frame.set_click_through(!p.context.modes.click_through);
     }>},
    {.id = "lock",
     .label = VELQA_COMMAND_TEXT("PinWindow", "Lock"),
     .page_label = VELQA_COMMAND_TEXT("SettingsDialog", "Lock / Unlock Pin"),
     .icon = FluentIcon::Pin,
     .page = {ShortcutGroup::pinned_window, 7},
     .key = SettingKeyId::inapp_pin_lock,
     .key_scopes = pin_key_scope::normal,
     .key_order = 1,
     .menu = PIN_MENU,
     .menu_place = 290,
     .shown = always,
     .checked = [](const PinMenuState& s) { return s.locked; },
     .run = taken<[](PinParts& p, const PinCommandCall&) { p.context.frame.set_locked(!p.context.modes.locked); }>},
    {.id = "border",
     .label = VELQA_COMMAND_TEXT("PinWindow", "Border"),
     .menu = PIN_MENU,
     .menu_place = 300,
     .shown = not_thumbnail,
     .checked = [](const PinMenuState& s) { return s.border; },
     .run = taken<[](PinParts& p, const PinCommandCall&) { p.context.frame.set_border(!p.context.modes.border); }>},
    {.id = "close_pin",
     .label = VELQA_COMMAND_TEXT("PinWindow", "Close"),
     .menu = PIN_MENU,
     .menu_place = 340,
     .separator_before = always,
     .shown = always,
     .text_of =
         [](const PinMenuState& s) {
             const QString close = velqa::tr("Close", COMMAND_CONTEXT);
             return s.esc_closes ? close + QStringLiteral(" (ESC)") : close;
         },
     .run = taken<[](PinParts& p, const PinCommandCall&) { p.context.frame.close_pin(); }>},

    // A thumbnail keeps its size: the key passes on. Its middle click is the pin's mouse action
    // "reset", bound on the Mouse Shortcuts page.
    {.id = "reset_size_key",
     .label = VELQA_COMMAND_TEXT("SettingsDialog", "Reset Size"),
     .icon = "重置大小.svg",
     .page = {ShortcutGroup::pinned_window, 3},
     .page_refuses = shortcut_refuses::middle_click,
     .key = SettingKeyId::inapp_pin_reset_size,
     .key_scopes = pin_key_scope::common,
     .key_order = 7,
     .run =
         [](PinParts& p, const PinCommandCall&) {
             if (p.context.modes.thumbnail)
                 return false;
             if (!refused_by_lock(p, "move"))
                 p.context.frame.reset_size();
             return true;
         }},
    {.id = "undo",
     .key = SettingKeyId::inapp_undo,
     .key_scopes = pin_key_scope::common,
     .key_order = 8,
     .run = [](PinParts& p, const PinCommandCall&) { return undo_or_redo(p, true); }},
    {.id = "redo",
     .key = SettingKeyId::inapp_redo,
     .key_scopes = pin_key_scope::common,
     .key_order = 9,
     .run = [](PinParts& p, const PinCommandCall&) { return undo_or_redo(p, false); }},
    {.id = "delete",
     .key = SettingKeyId::inapp_delete,
     .key_scopes = pin_key_scope::edit,
     .key_order = 1,
     .run = taken<[](PinParts& p, const PinCommandCall&) {
         CanvasView* view = p.context.view;
         if (view && view->scene() && view->smart_edit())
             view->smart_edit()->delete_current_item(true);
     }>},
    {.id = "close", .mouse = "close", .run = taken<close_unless_locked>},
    {.id = "reset", .mouse = "reset", .run = taken<reset_unless_locked>},
    // A right click that no binding takes.
    {.id = PIN_RIGHT_CLICK_COMMAND, .mouse = PIN_RIGHT_CLICK_COMMAND, .run = taken<menu_at_pointer>},
};

// The parts' rows gathered: the menu's rows by their place in it, then the others in the parts'
// order (the file rows come first in the menu, from the file content's own menu rows).
std::vector<PinCommand> gathered_rows()
{
    std::vector<PinCommand> rows;
    for (const std::span<const PinCommand> part :
         {TextPinContent::commands(), AnimationPinContent::commands(), FilePinContent::commands(),
          PinOutput::commands(), PinWindowTranslation::commands(), PinRecognisedText::commands(),
          PinToolbarHolder::commands(), PinThumbnailState::commands(), pin_window_commands()})
        rows.insert(rows.end(), part.begin(), part.end());
    std::stable_sort(rows.begin(), rows.end(), [](const PinCommand& a, const PinCommand& b) {
        const auto place = [](const PinCommand& row) { return row.menu ? row.menu_place : INT_MAX; };
        return place(a) < place(b);
    });
    return rows;
}

} // namespace pin_commands_table

std::span<const PinCommand> pin_window_commands()
{
    return pin_commands_table::WINDOW_ROWS;
}

std::span<const PinCommand> pin_commands()
{
    static const std::vector<PinCommand> rows = pin_commands_table::gathered_rows();
    return rows;
}

const PinCommand* find_pin_command(QStringView id)
{
    return find_command(pin_commands(), id);
}

std::vector<PinCommand> pin_key_commands(unsigned scope)
{
    std::vector<PinCommand> commands;
    for (const PinCommand& command : pin_commands())
        if (command.key_scopes & scope)
            commands.push_back(command);
    std::stable_sort(commands.begin(), commands.end(),
                     [](const PinCommand& a, const PinCommand& b) { return a.key_order < b.key_order; });
    return commands;
}

bool run_pin_key_commands(PinParts& parts, unsigned scope, const CommandPress& press)
{
    const std::vector<PinCommand> keys = pin_key_commands(scope);
    const PinMenuState state = pin_menu_state(parts);
    return run_key_commands(std::span<const PinCommand>(keys), scope, press, parts, state, PinCommandCall{state, {}});
}

void run_pin_mouse_command(PinParts& parts, QStringView action, std::optional<QPoint> global)
{
    const PinCommand* command = find_mouse_command(pin_commands(), action);
    if (!command)
        return;
    // The pin as it is now, as its menu and keys see it: a row that is not enabled for it passes
    // the click over, as the menu greys it out.
    const PinMenuState state = pin_menu_state(parts);
    if (!command->enabled || command->enabled(state))
        command->run(parts, {state, global});
}

std::vector<ShortcutRow> pin_shortcut_rows()
{
    return shortcut_rows(pin_commands());
}

} // namespace velqa
