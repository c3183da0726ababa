#include "pin/pin_commands.h"

#include "canvas/canvas_view.h"
#include "canvas/commands/command_undo_stack.h"
#include "canvas/edit/smart_edit_controller.h"
#include "canvas/pin_canvas.h"
#include "pin/animation_pin_content.h"
#include "pin/pin_animation.h"
#include "pin/pin_content.h"
#include "pin/pin_context.h"
#include "pin/pin_ocr_manager.h"
#include "pin/pin_output.h"
#include "pin/pin_parts.h"
#include "pin/pin_recognised_text.h"
#include "pin/pin_thumbnail_state.h"
#include "pin/pin_toolbar_holder.h"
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

// A command that always takes its input.
template <auto action> bool taken(PinParts& p, const PinCommandCall& call)
{
    action(p, call);
    return true;
}

const PinCommand TRANSFORM_ROWS[] = {
    {.id = "rotate_right",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Rotate right"),
     .shown = always,
     .run = taken<transformed<[](ImageTransform& t) { t.rotate_right(); }>>},
    {.id = "rotate_left",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Rotate left"),
     .shown = always,
     .run = taken<transformed<[](ImageTransform& t) { t.rotate_left(); }>>},
    {.id = "flip_horizontal",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Flip horizontal"),
     .shown = always,
     .run = taken<transformed<[](ImageTransform& t) { t.flip_h = !t.flip_h; }>>},
    {.id = "flip_vertical",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Flip vertical"),
     .shown = always,
     .run = taken<transformed<[](ImageTransform& t) { t.flip_v = !t.flip_v; }>>},
    {.id = "reset_transform",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Reset transform"),
     .separator_before = always,
     .shown = always,
     .run = taken<transformed<[](ImageTransform& t) { t = ImageTransform{}; }>>},
};

// The menu's rows in its order (the file rows come first, from pin_file_menu), then the commands
// only keys and mouse bindings run.
const PinCommand COMMANDS[] = {
    {.id = "copy_page_text",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Copy text"),
     .key = SettingKeyId::inapp_copy_pin,
     .shown = text_pin,
     .run = taken<[](PinParts& p, const PinCommandCall&) { p.output->copy_content(); }>},
    {.id = "copy_plain_text",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Copy plain text"),
     .shown = text_pin,
     .run = taken<[](PinParts& p, const PinCommandCall&) { p.context.content->text_page()->copy_plain_text(); }>},
    {.id = "copy_page_image",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Copy image"),
     .shown = text_pin,
     .run = taken<[](PinParts& p, const PinCommandCall&) { p.output->copy_image(); }>},
    {.id = "copy_animation",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Copy animation"),
     .key = SettingKeyId::inapp_copy_pin,
     .shown = [](const PinMenuState& s) { return !s.text_pin && s.kind == 1; },
     .run =
         taken<[](PinParts& p, const PinCommandCall&) { p.context.content->animation_content()->copy_animation(); }>},
    {.id = "copy_current_frame",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Copy current frame"),
     .shown = [](const PinMenuState& s) { return !s.text_pin && s.kind == 1; },
     .run = taken<[](PinParts& p, const PinCommandCall&) {
         p.context.content->animation_content()->copy_current_frame();
     }>},
    {.id = "copy_cards_image",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Copy image"),
     .key = SettingKeyId::inapp_copy_pin,
     .shown = [](const PinMenuState& s) { return s.kind == 2; },
     .key_shown = [](const PinMenuState& s) { return !s.has_selection; },
     .run = taken<[](PinParts& p, const PinCommandCall&) { p.output->copy_image(); }>},
    {.id = "copy",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Copy"),
     .key = SettingKeyId::inapp_copy_pin,
     .shown = [](const PinMenuState& s) { return !s.text_pin && s.kind == 0; },
     .run = taken<[](PinParts& p, const PinCommandCall&) { p.output->copy_content(); }>},
    {.id = "save",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Save as"),
     .key = SettingKeyId::inapp_save,
     .key_scopes = pin_key_scope::common,
     .key_order = 3,
     .shown = always,
     .run = taken<[](PinParts& p, const PinCommandCall&) { p.output->save(); }>},
    {.id = "quick_save",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Quick save"),
     .key = SettingKeyId::inapp_quick_save,
     .key_scopes = pin_key_scope::common,
     .key_order = 4,
     .shown = not_thumbnail,
     .run = taken<[](PinParts& p, const PinCommandCall&) { p.output->quick_save(); }>},
    {.id = "upload",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Upload"),
     .key = SettingKeyId::inapp_upload,
     .key_scopes = pin_key_scope::common,
     .key_order = 5,
     .shown = [](const PinMenuState& s) { return s.kind != 2 && !s.thumbnail; },
     .run = taken<[](PinParts& p, const PinCommandCall&) { p.output->upload(); }>},
    {.id = "pause",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Pause"),
     .separator_before = animated,
     .shown = animated,
     .text_of =
         [](const PinMenuState& s) {
             return s.paused ? velqa::tr("Play", COMMAND_CONTEXT) : velqa::tr("Pause", COMMAND_CONTEXT);
         },
     .run = taken<[](PinParts& p, const PinCommandCall& c) {
         p.context.content->animation()->set_paused(!c.state.paused);
     }>},
    {.id = "next_frame",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Next frame"),
     .shown = animated,
     .run = taken<[](PinParts& p, const PinCommandCall&) { p.context.content->animation()->step_frames(1); }>},
    {.id = "previous_frame",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Previous frame"),
     .shown = animated,
     .run = taken<[](PinParts& p, const PinCommandCall&) { p.context.content->animation()->step_frames(-1); }>},
    {.id = "faster",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Faster"),
     .separator_before = animated,
     .shown = animated,
     .run = taken<[](PinParts& p, const PinCommandCall&) { p.context.content->animation()->change_speed(1); }>},
    {.id = "slower",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Slower"),
     .shown = animated,
     .run = taken<[](PinParts& p, const PinCommandCall&) { p.context.content->animation()->change_speed(-1); }>},
    {.id = "normal_speed",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Normal speed"),
     .shown = animated,
     .run = taken<[](PinParts& p, const PinCommandCall&) { p.context.content->animation()->change_speed(0); }>},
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
     .run = taken<[](PinParts& p, const PinCommandCall&) { p.translation->translate(); }>},
    {.id = "translation_view",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Show original image"),
     .shown = [](const PinMenuState& s) { return shown_image_pin(s) && s.translation_active; },
     .text_of =
         [](const PinMenuState& s) {
             return s.showing_untranslated ? velqa::tr("Show translation", COMMAND_CONTEXT)
                                           : velqa::tr("Show original image", COMMAND_CONTEXT);
         },
     .run = taken<[](PinParts& p, const PinCommandCall&) { p.translation->toggle_translation_view(); }>},
    {.id = "stop_translating",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Stop translating"),
     .shown = [](const PinMenuState& s) { return shown_image_pin(s) && s.translation_active && s.translation_busy; },
     .run = taken<[](PinParts& p, const PinCommandCall&) { p.translation->stop_overlay_translation(); }>},
    // A text pin is text already and a thumbnail recognises nothing: their key passes on.
    {.id = "pin_as_text",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Pin as text"),
     .key = SettingKeyId::inapp_pin_text_mode,
     .key_scopes = pin_key_scope::normal,
     .key_order = 4,
     .shown = image_pin,
     .run =
         [](PinParts& p, const PinCommandCall&) {
             if (p.context.content->text() || p.context.modes.thumbnail)
                 return false;
             p.recognition->pin_as_text();
             return true;
         }},
    {.id = "reset_size",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Reset size"),
     .key = SettingKeyId::inapp_pin_reset_size,
     .shown = not_thumbnail,
     .run = taken<[](PinParts& p, const PinCommandCall&) { p.context.frame.reset_size(); }>},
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
     .run = taken<[](PinParts& p, const PinCommandCall&) { p.toolbar->rule().toggle_toolbar(); }>},
    {.id = "hide_annotations",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Hide annotations"),
     .key = SettingKeyId::inapp_pin_hide_annotations,
     .key_scopes = pin_key_scope::normal,
     .key_order = 2,
     .shown = takes_toolbar,
     .checked = [](const PinMenuState& s) { return s.annotations_hidden; },
     .run = taken<toggle_annotations>},
    {.id = "always_on_top",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Always on top"),
     .shown = always,
     .checked = [](const PinMenuState& s) { return s.always_on_top; },
     .run = taken<toggle_always_on_top>},
    {.id = "click_through",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Mouse click-through"),
     .shown = always,
     .checked = [](const PinMenuState& s) { return s.click_through; },
     .run = taken<[](PinParts& p, const PinCommandCall&) {
         p.context.frame.set_click_through(!p.context.modes.click_through);
     }>},
    {.id = "lock",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Lock"),
     .key = SettingKeyId::inapp_pin_lock,
     .key_scopes = pin_key_scope::normal,
     .key_order = 1,
     .shown = always,
     .checked = [](const PinMenuState& s) { return s.locked; },
     .run = taken<[](PinParts& p, const PinCommandCall&) { p.context.frame.set_locked(!p.context.modes.locked); }>},
    {.id = "border",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Border"),
     .shown = not_thumbnail,
     .checked = [](const PinMenuState& s) { return s.border; },
     .run = taken<[](PinParts& p, const PinCommandCall&) { p.context.frame.set_border(!p.context.modes.border); }>},
    // A thumbnail selects no text: the key passes on.
    {.id = "text_selection",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Text selection"),
     .key = SettingKeyId::inapp_pin_text_selection,
     .key_scopes = pin_key_scope::normal,
     .key_order = 5,
     .shown = shown_image_pin,
     .checked = [](const PinMenuState& s) { return s.text_selection; },
     .run =
         [](PinParts& p, const PinCommandCall&) {
             if (p.context.modes.thumbnail)
                 return false;
             p.recognition->toggle_selection();
             return true;
         }},
    {.id = "keep_formatting",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Keep text formatting"),
     .shown = [](const PinMenuState& s) { return !s.thumbnail && s.has_rich_text; },
     .checked = [](const PinMenuState& s) { return s.keep_formatting; },
     .run = taken<[](PinParts& p, const PinCommandCall&) { p.context.content->text_page()->toggle_formatting(); }>},
    {.id = "thumbnail_mode",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Thumbnail mode"),
     .key = SettingKeyId::inapp_thumbnail,
     .shown = always,
     .checked = [](const PinMenuState& s) { return s.thumbnail; },
     .run = taken<[](PinParts& p, const PinCommandCall&) { p.thumbnail->toggle(); }>},
    {.id = "close_pin",
     .label = QT_TRANSLATE_NOOP("PinWindow", "Close"),
     .separator_before = always,
     .shown = always,
     .text_of =
         [](const PinMenuState& s) {
             const QString close = velqa::tr("Close", COMMAND_CONTEXT);
             return s.esc_closes ? close + QStringLiteral(" (ESC)") : close;
         },
     .run = taken<[](PinParts& p, const PinCommandCall&) { p.context.frame.close_pin(); }>},

    // Selected recognised text goes first, else what the menu's copy row copies.
    {.id = "copy_selection",
     .key = SettingKeyId::inapp_copy_pin,
     .key_scopes = pin_key_scope::common,
     .key_order = 1,
     .run = taken<[](PinParts& p, const PinCommandCall&) {
         if (!p.context.ocr->copy_selection())
             p.output->copy_content();
     }>},
    {.id = "copy_all_text",
     .key = SettingKeyId::inapp_copy_pin_text,
     .key_scopes = pin_key_scope::common,
     .key_order = 2,
     .run = taken<[](PinParts& p, const PinCommandCall&) { p.recognition->copy_all_text(); }>},
    // A thumbnail keeps its size: the key passes on.
    {.id = "reset_size_key",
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
             view->smart_edit()->delete_current_item(false, true);
     }>},
    {.id = "thumbnail",
     .key = SettingKeyId::inapp_thumbnail,
     .key_scopes = pin_key_scope::normal,
     .key_order = 3,
     .mouse = true,
     .run = taken<[](PinParts& p, const PinCommandCall&) {
         if (!refused_by_lock(p, "move"))
             p.thumbnail->toggle();
     }>},
    {.id = "close", .mouse = true, .run = taken<close_unless_locked>},
    {.id = "reset", .mouse = true, .run = taken<reset_unless_locked>},
    // The bindings offer it only while recognised text is selected.
    {.id = "copy_text",
     .mouse = true,
     .run = taken<[](PinParts& p, const PinCommandCall&) { p.context.ocr->copy_selection(); }>},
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

bool run_pin_key_commands(PinParts& parts, unsigned scope, const std::function<bool(const QString&)>& matches)
{
    for (const PinCommand* command : pin_key_commands(scope)) {
        if (!matches(pin_key_id(*command->key)))
            continue;
        if (command->run(parts, {}))
            return true;
    }
    return false;
}

void run_pin_mouse_command(PinParts& parts, QStringView action, std::optional<QPoint> global)
{
    for (const PinCommand& command : pin_commands())
        if (command.mouse && action == QLatin1String(command.id)) {
            command.run(parts, {PinMenuState{}, global});
            return;
        }
}

} // namespace velqa
