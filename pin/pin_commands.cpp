#include "pin/pin_commands.h"

#include "canvas/canvas_view.h"
#include "canvas/commands/command_undo_stack.h"
#include "canvas/edit/smart_edit_controller.h"
#include "canvas/pin_canvas.h"
#include "pin/animation_pin_content.h"
#include "pin/pin_animation.h"
#include "pin/pin_output.h"
#include "pin/pin_recognised_text.h"
#include "pin/pin_window.h"
#include "pin/pin_window_translation.h"
#include "pin/text_pin_content.h"
#include "ui/i18n.h"

#include <algorithm>

namespace velqa {

namespace pin_commands_table {

const char* const COMMAND_CONTEXT = "PinWindow";

bool always(const PinMenuState&)
{
    return true;
}
bool not_thumbnail(const PinMenuState& s)
{
    return !s.thumbnail;
}
bool image_pin(const PinMenuState& s)
{
    return !s.thumbnail && s.kind == 0 && !s.text_pin;
}
bool animated(const PinMenuState& s)
{
    return s.kind == 1;
}
bool text_pin(const PinMenuState& s)
{
    return s.text_pin;
}
bool shown_image_pin(const PinMenuState& s)
{
    return !s.thumbnail && s.kind == 0;
}
bool takes_toolbar(const PinMenuState& s)
{
    return !s.thumbnail && s.kind != 1;
}

// The lock refuses the action with its hint; true when it did.
bool refused_by_lock(PinWindow& w, const char* action)
{
    if (!w.lock_blocks(QString::fromLatin1(action)))
        return false;
    w.show_lock_hint();
    return true;
}

bool undo_or_redo(PinWindow& w, bool undo)
{
    CommandUndoStack* stack = w.canvas() ? w.canvas()->undo_stack() : nullptr;
    if (!stack || w.in_thumbnail_mode())
        return false;
    if (undo)
        stack->undo();
    else
        stack->redo();
    return true;
}

void close_unless_locked(PinWindow& w, const PinCommandCall&)
{
    if (!refused_by_lock(w, "click_close"))
        w.close_pin();
}

void reset_unless_locked(PinWindow& w, const PinCommandCall&)
{
    if (!refused_by_lock(w, "move") && !w.in_thumbnail_mode())
        w.reset_size();
}

void menu_at_pointer(PinWindow& w, const PinCommandCall& c)
{
    if (c.global)
        w.show_context_menu(*c.global);
}

// A command that always takes its input.
template <auto action> bool taken(PinWindow& w, const PinCommandCall& call)
{
    action(w, call);
    return true;
}

const PinCommand TRANSFORM_ROWS[] = {
    {.id = "rotate_right",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Rotate right"),
     .shown = always,
     .run = taken<[](PinWindow& w, const PinCommandCall&) { w.rotate_right(); }>},
    {.id = "rotate_left",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Rotate left"),
     .shown = always,
     .run = taken<[](PinWindow& w, const PinCommandCall&) { w.rotate_left(); }>},
    {.id = "flip_horizontal",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Flip horizontal"),
     .shown = always,
     .run = taken<[](PinWindow& w, const PinCommandCall&) { w.flip_horizontal(); }>},
    {.id = "flip_vertical",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Flip vertical"),
     .shown = always,
     .run = taken<[](PinWindow& w, const PinCommandCall&) { w.flip_vertical(); }>},
    {.id = "reset_transform",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Reset transform"),
     .separator_before = always,
     .shown = always,
     .run = taken<[](PinWindow& w, const PinCommandCall&) { w.reset_transform(); }>},
};

// The menu's rows in its order (the file rows come first, from pin_file_menu), then the commands
// only keys and mouse bindings run.
const PinCommand COMMANDS[] = {
    {.id = "copy_page_text",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Copy text"),
     .key = SettingKeyId::inapp_copy_pin,
     .shown = text_pin,
     .run = taken<[](PinWindow& w, const PinCommandCall&) { w.output().copy_content(); }>},
    {.id = "copy_plain_text",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Copy plain text"),
     .shown = text_pin,
     .run = taken<[](PinWindow& w, const PinCommandCall&) { w.content().text_page()->copy_plain_text(); }>},
    {.id = "copy_page_image",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Copy image"),
     .shown = text_pin,
     .run = taken<[](PinWindow& w, const PinCommandCall&) { w.output().copy_image(); }>},
    {.id = "copy_animation",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Copy animation"),
     .key = SettingKeyId::inapp_copy_pin,
     .shown = [](const PinMenuState& s) { return !s.text_pin && s.kind == 1; },
     .run = taken<[](PinWindow& w, const PinCommandCall&) { w.content().animation_content()->copy_animation(); }>},
    {.id = "copy_current_frame",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Copy current frame"),
     .shown = [](const PinMenuState& s) { return !s.text_pin && s.kind == 1; },
     .run = taken<[](PinWindow& w, const PinCommandCall&) { w.content().animation_content()->copy_current_frame(); }>},
    {.id = "copy_cards_image",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Copy image"),
     .key = SettingKeyId::inapp_copy_pin,
     .shown = [](const PinMenuState& s) { return s.kind == 2; },
     .key_shown = [](const PinMenuState& s) { return !s.has_selection; },
     .run = taken<[](PinWindow& w, const PinCommandCall&) { w.output().copy_image(); }>},
    {.id = "copy",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Copy"),
     .key = SettingKeyId::inapp_copy_pin,
     .shown = [](const PinMenuState& s) { return !s.text_pin && s.kind == 0; },
     .run = taken<[](PinWindow& w, const PinCommandCall&) { w.output().copy_content(); }>},
    {.id = "save",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Save as"),
     .key = SettingKeyId::inapp_save,
     .key_scopes = pin_key_scope::common,
     .key_order = 3,
     .shown = always,
     .run = taken<[](PinWindow& w, const PinCommandCall&) { w.output().save(); }>},
    {.id = "quick_save",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Quick save"),
     .key = SettingKeyId::inapp_quick_save,
     .key_scopes = pin_key_scope::common,
     .key_order = 4,
     .shown = not_thumbnail,
     .run = taken<[](PinWindow& w, const PinCommandCall&) { w.output().quick_save(); }>},
    {.id = "upload",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Upload"),
     .key = SettingKeyId::inapp_upload,
     .key_scopes = pin_key_scope::common,
     .key_order = 5,
     .shown = [](const PinMenuState& s) { return s.kind != 2 && !s.thumbnail; },
     .run = taken<[](PinWindow& w, const PinCommandCall&) { w.output().upload(); }>},
    {.id = "pause",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Pause"),
     .separator_before = animated,
     .shown = animated,
     .text_of =
         [](const PinMenuState& s) {
             return s.paused ? velqa::tr("Play", COMMAND_CONTEXT) : velqa::tr("Pause", COMMAND_CONTEXT);
         },
     .run = taken<[](PinWindow& w, const PinCommandCall& c) { w.content().animation()->set_paused(!c.state.paused); }>},
    {.id = "next_frame",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Next frame"),
     .shown = animated,
     .run = taken<[](PinWindow& w, const PinCommandCall&) { w.content().animation()->step_frames(1); }>},
    {.id = "previous_frame",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Previous frame"),
     .shown = animated,
     .run = taken<[](PinWindow& w, const PinCommandCall&) { w.content().animation()->step_frames(-1); }>},
    {.id = "faster",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Faster"),
     .separator_before = animated,
     .shown = animated,
     .run = taken<[](PinWindow& w, const PinCommandCall&) { w.content().animation()->change_speed(1); }>},
    {.id = "slower",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Slower"),
     .shown = animated,
     .run = taken<[](PinWindow& w, const PinCommandCall&) { w.content().animation()->change_speed(-1); }>},
    {.id = "normal_speed",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Normal speed"),
     .shown = animated,
     .run = taken<[](PinWindow& w, const PinCommandCall&) { w.content().animation()->change_speed(0); }>},
    {.id = "speed",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Speed: %1"),
     .shown = animated,
     .text_of =
         [](const PinMenuState& s) {
             return velqa::tr("Speed: %1", COMMAND_CONTEXT).arg(animation_speed_text(s.speed));
         },
     .disabled = true},
    {.id = "frame",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Frame: %1"),
     .shown = animated,
     .text_of =
         [](const PinMenuState& s) {
             return velqa::tr("Frame: %1", COMMAND_CONTEXT).arg(animation_frame_text(s.frame_number, s.frame_count));
         },
     .disabled = true},
    {.id = "translate",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Translate (Text Recognition)"),
     .shown = [](const PinMenuState& s) { return shown_image_pin(s) && !s.translation_active; },
     .text_of =
         [](const PinMenuState& s) {
             return s.text_pin ? velqa::tr("Translate", COMMAND_CONTEXT)
                               : velqa::tr("Translate (Text Recognition)", COMMAND_CONTEXT);
         },
     .run = taken<[](PinWindow& w, const PinCommandCall&) { w.translation().translate(); }>},
    {.id = "translation_view",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Show original image"),
     .shown = [](const PinMenuState& s) { return shown_image_pin(s) && s.translation_active; },
     .text_of =
         [](const PinMenuState& s) {
             return s.showing_untranslated ? velqa::tr("Show translation", COMMAND_CONTEXT)
                                           : velqa::tr("Show original image", COMMAND_CONTEXT);
         },
     .run = taken<[](PinWindow& w, const PinCommandCall&) { w.translation().toggle_translation_view(); }>},
    {.id = "stop_translating",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Stop translating"),
     .shown = [](const PinMenuState& s) { return shown_image_pin(s) && s.translation_active && s.translation_busy; },
     .run = taken<[](PinWindow& w, const PinCommandCall&) { w.translation().stop_overlay_translation(); }>},
    // A text pin is text already and a thumbnail recognises nothing: their key passes on.
    {.id = "pin_as_text",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Pin as text"),
     .key = SettingKeyId::inapp_pin_text_mode,
     .key_scopes = pin_key_scope::normal,
     .key_order = 4,
     .shown = image_pin,
     .run =
         [](PinWindow& w, const PinCommandCall&) {
             if (w.content().text() || w.in_thumbnail_mode())
                 return false;
             w.recognition().pin_as_text();
             return true;
         }},
    {.id = "reset_size",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Reset size"),
     .key = SettingKeyId::inapp_pin_reset_size,
     .shown = not_thumbnail,
     .run = taken<[](PinWindow& w, const PinCommandCall&) { w.reset_size(); }>},
    {.id = "image_transform",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Image transform"),
     .shown = image_pin,
     .children = TRANSFORM_ROWS},
    {.id = "toolbar",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Toolbar"),
     .key = SettingKeyId::inapp_toggle_toolbar,
     .key_scopes = pin_key_scope::common,
     .key_order = 6,
     .separator_before = always,
     .shown = takes_toolbar,
     .checked = [](const PinMenuState& s) { return s.toolbar_visible; },
     .run = taken<[](PinWindow& w, const PinCommandCall&) { w.toggle_toolbar(); }>},
    {.id = "hide_annotations",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Hide annotations"),
     .key = SettingKeyId::inapp_pin_hide_annotations,
     .key_scopes = pin_key_scope::normal,
     .key_order = 2,
     .shown = takes_toolbar,
     .checked = [](const PinMenuState& s) { return s.annotations_hidden; },
     .run = taken<[](PinWindow& w, const PinCommandCall&) { w.toggle_annotations_hidden(); }>},
    {.id = "always_on_top",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Always on top"),
     .shown = always,
     .checked = [](const PinMenuState& s) { return s.always_on_top; },
     .run = taken<[](PinWindow& w, const PinCommandCall&) {
         w.setWindowFlag(Qt::WindowStaysOnTopHint, !w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
         w.show();
     }>},
    {.id = "click_through",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Mouse click-through"),
     .shown = always,
     .checked = [](const PinMenuState& s) { return s.click_through; },
     .run = taken<[](PinWindow& w, const PinCommandCall&) { w.toggle_click_through(); }>},
    {.id = "lock",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Lock"),
     .key = SettingKeyId::inapp_pin_lock,
     .key_scopes = pin_key_scope::normal,
     .key_order = 1,
     .shown = always,
     .checked = [](const PinMenuState& s) { return s.locked; },
     .run = taken<[](PinWindow& w, const PinCommandCall&) { w.toggle_lock(); }>},
    {.id = "border",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Border"),
     .shown = not_thumbnail,
     .checked = [](const PinMenuState& s) { return s.border; },
     .run = taken<[](PinWindow& w, const PinCommandCall&) { w.toggle_border(); }>},
    // A thumbnail selects no text: the key passes on.
    {.id = "text_selection",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Text selection"),
     .key = SettingKeyId::inapp_pin_text_selection,
     .key_scopes = pin_key_scope::normal,
     .key_order = 5,
     .shown = shown_image_pin,
     .checked = [](const PinMenuState& s) { return s.text_selection; },
     .run =
         [](PinWindow& w, const PinCommandCall&) {
             if (w.in_thumbnail_mode())
                 return false;
             w.recognition().toggle_selection();
             return true;
         }},
    {.id = "keep_formatting",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Keep text formatting"),
     .shown = [](const PinMenuState& s) { return !s.thumbnail && s.has_rich_text; },
     .checked = [](const PinMenuState& s) { return s.keep_formatting; },
     .run = taken<[](PinWindow& w, const PinCommandCall&) { w.content().text_page()->toggle_formatting(); }>},
    {.id = "thumbnail_mode",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Thumbnail mode"),
     .key = SettingKeyId::inapp_thumbnail,
     .shown = always,
     .checked = [](const PinMenuState& s) { return s.thumbnail; },
     .run = taken<[](PinWindow& w, const PinCommandCall&) { w.toggle_thumbnail(); }>},
    {.id = "close_pin",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Close"),
     .separator_before = always,
     .shown = always,
     .text_of =
         [](const PinMenuState& s) {
             const QString close = velqa::tr("Close", COMMAND_CONTEXT);
             return s.esc_closes ? close + QStringLiteral(" (ESC)") : close;
         },
     .run = taken<[](PinWindow& w, const PinCommandCall&) { w.close_pin(); }>},

    // Selected recognised text goes first, else what the menu's copy row copies.
    {.id = "copy_selection",
     .key = SettingKeyId::inapp_copy_pin,
     .key_scopes = pin_key_scope::common,
     .key_order = 1,
     .run = taken<[](PinWindow& w, const PinCommandCall&) {
         if (!w.recognition().copy_selection())
             w.output().copy_content();
     }>},
    {.id = "copy_all_text",
     .key = SettingKeyId::inapp_copy_pin_text,
     .key_scopes = pin_key_scope::common,
     .key_order = 2,
     .run = taken<[](PinWindow& w, const PinCommandCall&) { w.recognition().copy_all_text(); }>},
    // A thumbnail keeps its size: the key passes on.
    {.id = "reset_size_key",
     .key = SettingKeyId::inapp_pin_reset_size,
     .key_scopes = pin_key_scope::common,
     .key_order = 7,
     .run =
         [](PinWindow& w, const PinCommandCall&) {
             if (w.in_thumbnail_mode())
                 return false;
             if (!refused_by_lock(w, "move"))
                 w.reset_size();
             return true;
         }},
    {.id = "undo",
     .key = SettingKeyId::inapp_undo,
     .key_scopes = pin_key_scope::common,
     .key_order = 8,
     .run = [](PinWindow& w, const PinCommandCall&) { return undo_or_redo(w, true); }},
    {.id = "redo",
     .key = SettingKeyId::inapp_redo,
     .key_scopes = pin_key_scope::common,
     .key_order = 9,
     .run = [](PinWindow& w, const PinCommandCall&) { return undo_or_redo(w, false); }},
    {.id = "delete",
     .key = SettingKeyId::inapp_delete,
     .key_scopes = pin_key_scope::edit,
     .key_order = 1,
     .run = taken<[](PinWindow& w, const PinCommandCall&) {
         CanvasView* view = w.canvas_view();
         if (view && view->scene() && view->smart_edit())
             view->smart_edit()->delete_current_item(false, true);
     }>},
    {.id = "thumbnail",
     .key = SettingKeyId::inapp_thumbnail,
     .key_scopes = pin_key_scope::normal,
     .key_order = 3,
     .mouse = true,
     .run = taken<[](PinWindow& w, const PinCommandCall&) {
         if (!refused_by_lock(w, "move"))
             w.toggle_thumbnail();
     }>},
    {.id = "close", .mouse = true, .run = taken<close_unless_locked>},
    {.id = "reset", .mouse = true, .run = taken<reset_unless_locked>},
    // The bindings offer it only while recognised text is selected.
    {.id = "copy_text",
     .mouse = true,
     .run = taken<[](PinWindow& w, const PinCommandCall&) { w.recognition().copy_selection(); }>},
    // A right click that no binding takes.
    {.id = PIN_RIGHT_CLICK_COMMAND, .mouse = true, .run = taken<menu_at_pointer>},
};

const PinCommand* find_in(std::span<const PinCommand> rows, QStringView id)
{
    for (const PinCommand& row : rows) {
        if (id == QLatin1String(row.id))
            return &row;
        if (const PinCommand* child = find_in(row.children, id))
            return child;
    }
    return nullptr;
}

} // namespace pin_commands_table

std::span<const PinCommand> pin_commands()
{
    return pin_commands_table::COMMANDS;
}

const PinCommand* find_pin_command(QStringView id)
{
    return pin_commands_table::find_in(pin_commands(), id);
}

QString pin_key_id(SettingKeyId key)
{
    const std::string_view name = setting_key_rows()[static_cast<std::size_t>(key)].key;
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

QStringList pin_command_key_ids()
{
    QStringList ids;
    for (const PinCommand& command : pin_commands())
        if (command.key && !ids.contains(pin_key_id(*command.key)))
            ids << pin_key_id(*command.key);
    return ids;
}

std::vector<const PinCommand*> pin_key_commands(unsigned scope)
{
    std::vector<const PinCommand*> commands;
    for (const PinCommand& command : pin_commands())
        if (command.key_scopes & scope)
            commands.push_back(&command);
    std::stable_sort(commands.begin(), commands.end(),
                     [](const PinCommand* a, const PinCommand* b) { return a->key_order < b->key_order; });
    return commands;
}

bool run_pin_key_commands(PinWindow& window, unsigned scope, const std::function<bool(const QString&)>& matches)
{
    for (const PinCommand* command : pin_key_commands(scope)) {
        if (!matches(pin_key_id(*command->key)))
            continue;
        if (command->run(window, {}))
            return true;
    }
    return false;
}

void run_pin_mouse_command(PinWindow& window, QStringView action, std::optional<QPoint> global)
{
    for (const PinCommand& command : pin_commands())
        if (command.mouse && action == QLatin1String(command.id)) {
            command.run(window, {PinMenuState{}, global});
            return;
        }
}

} // namespace velqa
