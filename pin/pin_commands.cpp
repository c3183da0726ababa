/*
 * Holds the window's own command rows and joins them with the rows of the pin's other parts into
 * one collection, built on first use and constant after that. gathered() sorts copies of the rows
 * by the order lists: one set for the menu and lookups, one for each key handler and one for the
 * settings page. Keys, mouse actions and toolbar buttons then find their row there, and its run
 * function acts on the pin through the frames, the canvas or the window. The pin's state is read
 * anew for each of these requests.
 */
#include "pin/pin_commands.h"

#include "canvas/canvas_view.h"
#include "canvas/commands/command_undo_stack.h"
#include "canvas/edit/smart_edit_controller.h"
#include "canvas/pin_canvas.h"
#include "pin/content/animation_pin_content.h"
#include "pin/content/file_pin_content.h"
#include "pin/content/text_pin_content.h"
#include "pin/output/pin_output.h"
#include "pin/pin_context.h"
#include "pin/pin_parts.h"
#include "pin/pin_thumbnail_state.h"
#include "pin/recognition/pin_recognised_text.h"
#include "pin/recognition/pin_window_translation.h"
#include "pin/toolbar/pin_toolbar_holder.h"
#include "toolbar/toolbar_buttons.h"
#include "toolbar/toolbar_layout_text.h"
#include "ui/i18n.h"

#include <QWidget>

#include <algorithm>
#include <iterator>
#include <utility>

namespace velqa {

namespace pin_commands_table {

const char* const COMMAND_CONTEXT = "PinWindow";

// The lock refuses the action with its hint; true when it did.
bool refused_by_lock(const PinParts& p, const char* action)
{
    return p.context.lock_refuses(QString::fromLatin1(action));
}

// False when there is no canvas, no undo stack or the pin is a thumbnail. True says only that the
// stack was asked, even if it had nothing to undo.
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

// The mouse action's way to close, which a locked pin refuses. The menu's close_pin row calls the
// frame without asking the lock.
void close_unless_locked(PinParts& p, const PinCommandCall&)
{
    if (!refused_by_lock(p, "click_close"))
        p.context.frame.close_pin();
}

void reset_unless_locked(PinParts& p, const PinCommandCall&)
{
    // The lock is asked first, so a locked thumbnail is refused with the hint; the reset_size_key
    // row tests for the thumbnail first and gives none.
    if (!refused_by_lock(p, "move") && !p.context.modes.thumbnail)
        p.frame.reset_size();
}

void menu_at_pointer(PinParts& p, const PinCommandCall& c)
{
    // Calls from keys and buttons carry no position, and then no menu opens.
    if (c.global)
        p.context.frame.show_context_menu(*c.global);
}

// The shown image turned or mirrored once more.
template <auto change> void transformed(PinParts& p, const PinCommandCall&)
{
    // The change is made on a copy, and the frame gets the whole result in one call. As a template
    // argument, change gives each row below its own plain function with no captures.
    ImageTransform transform = p.context.transform;
    change(transform);
    p.frame.set_image_transform(transform);
}

void toggle_annotations(PinParts& p, const PinCommandCall&)
{
    const PinContext& c = p.context;
    if (c.modes.closing || !c.canvas)
        return;
    p.frame.set_annotations_hidden(!c.modes.annotations_hidden);
    // The mode is read again after the frame's call, so the text follows the state the pin ended
    // in: from shown, the flag becomes true and the text is "Annotations hidden".
    c.show_indicator(c.modes.annotations_hidden ? velqa::tr("Annotations hidden", COMMAND_CONTEXT)
                                                : velqa::tr("Annotations shown", COMMAND_CONTEXT));
}

void toggle_always_on_top(PinParts& p, const PinCommandCall&)
{
    QWidget& window = p.context.window;
    // Changing the flag of a window makes Qt hide it, so without the show() that follows, the pin
    // would vanish on each toggle.
    window.setWindowFlag(Qt::WindowStaysOnTopHint, !window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    window.show();
}

using namespace pin_shown;

// The children of the image_transform row. gathered() collects top-level rows only, so these ids
// stand in no order list and a new one needs no entry in MENU_ORDER.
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
     .shown = not_thumbnail,
     .run = taken<[](PinParts& p, const PinCommandCall&) { p.frame.reset_size(); }>},
    {.id = "image_transform",
     .label = VELQA_COMMAND_TEXT("PinWindow", "Image transform"),
     .menu = PIN_MENU,
     .shown = image_pin,
     .children = TRANSFORM_ROWS},
    {.id = "hide_annotations",
     .label = VELQA_COMMAND_TEXT("PinWindow", "Hide annotations"),
     .page_label = VELQA_COMMAND_TEXT("SettingsDialog", "Hide Annotations"),
     .icon = "隐藏标注.svg",
     .page = PIN_PAGE,
     .key = SettingKeyId::inapp_pin_hide_annotations,
     .key_scopes = pin_key_scope::normal,
     .menu = PIN_MENU,
     .shown = takes_toolbar,
     .checked = [](const PinMenuState& s) { return s.annotations_hidden; },
     .run = taken<toggle_annotations>},
    {.id = "always_on_top",
     .label = VELQA_COMMAND_TEXT("PinWindow", "Always on top"),
     .menu = PIN_MENU,
     .shown = always,
     .checked = [](const PinMenuState& s) { return s.always_on_top; },
     .run = taken<toggle_always_on_top>},
    {.id = "click_through",
     .label = VELQA_COMMAND_TEXT("PinWindow", "Mouse click-through"),
     .menu = PIN_MENU,
     .shown = always,
     .checked = [](const PinMenuState& s) { return s.click_through; },
     .run = taken<[](PinParts& p, const PinCommandCall&) {
         p.context.frame.set_click_through(!p.context.modes.click_through);
     }>},
    {.id = "lock",
     .label = VELQA_COMMAND_TEXT("PinWindow", "Lock"),
     .page_label = VELQA_COMMAND_TEXT("SettingsDialog", "Lock / Unlock Pin"),
     .icon = FluentIcon::Pin,
     .page = PIN_PAGE,
     .key = SettingKeyId::inapp_pin_lock,
     .key_scopes = pin_key_scope::normal,
     .menu = PIN_MENU,
     .shown = always,
     .checked = [](const PinMenuState& s) { return s.locked; },
     .run = taken<[](PinParts& p, const PinCommandCall&) { p.frame.set_locked(!p.context.modes.locked); }>},
    {.id = "border",
     .label = VELQA_COMMAND_TEXT("PinWindow", "Border"),
     .menu = PIN_MENU,
     .shown = not_thumbnail,
     .checked = [](const PinMenuState& s) { return s.border; },
     .run = taken<[](PinParts& p, const PinCommandCall&) { p.frame.set_border(!p.context.modes.border); }>},
    {.id = "close_pin",
     .label = VELQA_COMMAND_TEXT("PinWindow", "Close"),
     .menu = PIN_MENU,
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
     .page = PIN_PAGE,
     .page_refuses = shortcut_refuses::middle_click,
     .key = SettingKeyId::inapp_pin_reset_size,
     .key_scopes = pin_key_scope::common,
     .run =
         [](PinParts& p, const PinCommandCall&) {
             // Unlike the void functions wrapped in taken, this one gives its own answer: false
             // for a thumbnail. A locked pin answers true although nothing was reset, so the key
             // counts as taken.
             if (p.context.modes.thumbnail)
                 return false;
             if (!refused_by_lock(p, "move"))
                 p.frame.reset_size();
             return true;
         }},
    {.id = "undo",
     .key = SettingKeyId::inapp_undo,
     .key_scopes = pin_key_scope::common,
     .button = "undo",
     .run = [](PinParts& p, const PinCommandCall&) { return undo_or_redo(p, true); }},
    {.id = "redo",
     .key = SettingKeyId::inapp_redo,
     .key_scopes = pin_key_scope::common,
     .button = "redo",
     .run = [](PinParts& p, const PinCommandCall&) { return undo_or_redo(p, false); }},
    {.id = "delete",
     .key = SettingKeyId::inapp_delete,
     .key_scopes = pin_key_scope::edit,
     .run = taken<[](PinParts& p, const PinCommandCall&) {
         // Without a view, a scene or a smart edit controller nothing is deleted.
         CanvasView* view = p.context.view;
         if (view && view->scene() && view->smart_edit())
             view->smart_edit()->delete_current_item(true);
     }>},
    {.id = "close", .mouse = "close", .run = taken<close_unless_locked>},
    {.id = "reset", .mouse = "reset", .run = taken<reset_unless_locked>},
    // A right click that no binding takes.
    {.id = PIN_RIGHT_CLICK_COMMAND, .mouse = PIN_RIGHT_CLICK_COMMAND, .run = taken<menu_at_pointer>},
};

// The menu's rows by id, top to bottom (below the file content's own rows): a new menu row goes in
// where it stands. Each content kind's copies, the output's, the playback's, the translation's,
// then the window's geometry and modes, and close.
const char* const MENU_ORDER[] = {
    "copy_page_text",
    "copy_plain_text",
    "copy_page_image",
    "copy_animation",
    "copy_current_frame",
    "copy_cards_image",
    "copy",
    "save",
    "quick_save",
    "upload",
    "pause",
    "next_frame",
    "previous_frame",
    "faster",
    "slower",
    "normal_speed",
    "speed",
    "frame",
    "translate",
    "translation_view",
    "stop_translating",
    "pin_as_text",
    "reset_size",
    "image_transform",
    "toolbar",
    "hide_annotations",
    "always_on_top",
    "click_through",
    "lock",
    "border",
    "text_selection",
    "keep_formatting",
    "thumbnail_mode",
    "close_pin",
};

// The keys each shortcut handler tries, first to last, when a press comes: the first whose key
// takes it runs. A key both handlers run is in the shared list only.
const char* const COMMON_KEYS[] = {"copy_selection", "copy_all_text",  "save", "quick_save", "upload",
                                   "toolbar",        "reset_size_key", "undo", "redo"};
// Ids here may name rows of other parts, as text_selection does. Each needs a row whose key_scopes
// hold this scope, the test gathered() passes along with the list.
const char* const NORMAL_KEYS[] = {"lock", "hide_annotations", "thumbnail", "pin_as_text", "text_selection"};
const char* const EDIT_KEYS[] = {"delete"};

// A handler's scope with its list, and the list's name in what the lists get wrong.
struct KeyOrder {
    // Used in two ways: gathered() tests it as bits against a row's key_scopes, which may hold
    // several, but pin_key_commands() compares it as a whole, so a combined scope finds no list.
    unsigned scope;
    std::span<const char* const> ids;
    const char* list;
};
// The index in this table is also the index in PinCollection::keys, which takes its size from
// here, so a new handler needs an entry here and no change to the struct.
const KeyOrder KEY_ORDERS[] = {
    {pin_key_scope::common, COMMON_KEYS, "the shared keys"},
    {pin_key_scope::normal, NORMAL_KEYS, "the normal handler's keys"},
    {pin_key_scope::edit, EDIT_KEYS, "the drawing handler's keys"},
};

// The "Pinned Window" group of the In-App Shortcuts page, top to bottom.
const char* const PAGE_ORDER[] = {"copy_selection",   "copy_all_text", "reset_size_key", "thumbnail",     "toolbar",
                                  "hide_annotations", "lock",          "pin_as_text",    "text_selection"};

// The collection with its orders, resolved once from the parts' rows and the lists above.
struct PinCollection {
    // The menu's rows in its order, then the others in the parts' order.
    std::vector<PinCommand> rows;
    // The rows of each handler's keys in its order, as KEY_ORDERS.
    std::vector<PinCommand> keys[std::size(KEY_ORDERS)];
    // The rows of the page's keys in the group's order.
    std::vector<PinCommand> page;
    QStringList faults;
};

// Runs once, while the static in collection() is being initialised, so no commands() called here
// may itself go through pin_commands() or collection(): entering the same initialisation again is
// undefined in C++. The rows are copied, and one row can land in several lists: lock stands in the
// menu, among the normal handler's keys and on the page.
PinCollection gathered()
{
    // The order of the parts counts for the rows outside the menu, which keep it.
    std::vector<PinCommand> brought;
    for (const std::span<const PinCommand> part :
         {TextPinContent::commands(), AnimationPinContent::commands(), FilePinContent::commands(),
          PinOutput::commands(), PinWindowTranslation::commands(), PinRecognisedText::commands(),
          PinToolbarHolder::commands(), PinThumbnailState::commands(), pin_window_commands()})
        brought.insert(brought.end(), part.begin(), part.end());

    PinCollection collection;
    // Keeps the faults of each list and passes on its rows, moved out of the argument, which is
    // this function's own.
    const auto take = [&collection](ListedRows<PinCommand> listed) {
        collection.faults << listed.faults;
        return std::move(listed.rows);
    };
    collection.rows = take(rows_in_listed_order(
        std::span<const PinCommand>(brought), MENU_ORDER, [](const PinCommand& row) { return row.menu == PIN_MENU; },
        "the menu"));
    // Rows without a menu place, such as undo or close, have to follow here, or lookups by mouse
    // action or button would not find them.
    for (const PinCommand& row : brought)
        if (row.menu != PIN_MENU)
            collection.rows.push_back(row);

    // Taken only after the last push_back(), since a growing vector can move its rows and leave
    // the span pointing at freed memory.
    const std::span<const PinCommand> rows(collection.rows);
    for (std::size_t k = 0; k < std::size(KEY_ORDERS); ++k) {
        const unsigned scope = KEY_ORDERS[k].scope;
        // reset_size and reset_size_key share one setting key, but only the second sets key_scopes
        // and is listed, so a press runs the version that asks the lock.
        collection.keys[k] = take(rows_in_listed_order(
            rows, KEY_ORDERS[k].ids, [scope](const PinCommand& row) { return (row.key_scopes & scope) != 0; },
            KEY_ORDERS[k].list));
    }
    collection.page = take(rows_in_listed_order(
        rows, PAGE_ORDER, [](const PinCommand& row) { return row.page == PIN_PAGE; }, "the page"));
    return collection;
}

const PinCollection& collection()
{
    // Built by the first caller and never changed, so the spans handed out from it stay valid
    // until the program ends.
    static const PinCollection gathered_once = gathered();
    return gathered_once;
}

} // namespace pin_commands_table

std::span<const PinCommand> pin_window_commands()
{
    return pin_commands_table::WINDOW_ROWS;
}

std::span<const PinCommand> pin_commands()
{
    return pin_commands_table::collection().rows;
}

QStringList pin_command_order_faults()
{
    return pin_commands_table::collection().faults;
}

const PinCommand* find_pin_command(QStringView id)
{
    return find_command(pin_commands(), id);
}

std::span<const PinCommand> pin_key_commands(unsigned scope)
{
    using pin_commands_table::KEY_ORDERS;
    for (std::size_t k = 0; k < std::size(KEY_ORDERS); ++k)
        if (KEY_ORDERS[k].scope == scope)
            return pin_commands_table::collection().keys[k];
    // A scope without an entry gives an empty span, not an error.
    return {};
}

bool run_pin_key_commands(PinParts& parts, unsigned scope, const CommandPress& press)
{
    // Read once and used both to judge the rows and in the call, so both see the pin as it was
    // before the command.
    const PinMenuState state = pin_menu_state(parts);
    return run_key_commands(pin_key_commands(scope), scope, press, parts, state, PinCommandCall{state, {}});
}

void run_pin_mouse_command(PinParts& parts, QStringView action, std::optional<QPoint> global)
{
    const PinCommand* command = find_mouse_command(pin_commands(), action);
    if (!command)
        return;
    // The pin as it is now, as its menu and keys see it: a row that is not enabled for it passes
    // the click over, as the menu greys it out.
    const PinMenuState state = pin_menu_state(parts);
    // A row without an enabled function runs in every state. The answer of run is dropped, so the
    // click is not offered to another row here.
    if (!command->enabled || command->enabled(state))
        command->run(parts, {state, global});
}

// Goes by the rows' button names: of the window's own rows, only undo and redo have one.
bool run_pin_button(PinParts& parts, QStringView button)
{
    const PinMenuState state = pin_menu_state(parts);
    return run_command_button(pin_commands(), button, parts, state, PinCommandCall{state, {}});
}

std::optional<CommandButtonFace> pin_button_face(const PinParts& parts, QStringView button,
                                                 const InAppShortcutReader& read)
{
    // The same rows and state as in run_pin_button(), so a button's look and its action come from
    // one table.
    return command_button_face(pin_commands(), button, pin_menu_state(parts), read);
}

QStringList pin_button_faults()
{
    return toolbar_button_faults(pin_commands(), pin_toolbar_definition().ids);
}

std::vector<ShortcutRow> pin_shortcut_rows()
{
    // Taken from the page list and not from pin_commands(), so the rows come in the order of
    // PAGE_ORDER.
    return shortcut_rows(std::span<const PinCommand>(pin_commands_table::collection().page));
}

} // namespace velqa
