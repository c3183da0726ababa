/*
 * Holds the capture editor's command table and the rules for which of its rows a press may reach.
 * A key press is first turned into a set of scope bits from the editor's state, and the table is
 * then walked with those bits; a toolbar button is looked up by its name, with no scopes worked
 * out. The shortcuts page draws on the same table but in PAGE_ORDER, resolved once. Nothing here
 * remembers the editor's state: rows decide on the ScreenshotKeyState passed in and act through
 * the host.
 */
#include "screenshot/screenshot_commands.h"

#include "toolbar/toolbar_buttons.h"
#include "toolbar/toolbar_layout_text.h"

namespace velqa {

namespace screenshot_commands_table {

using Host = ScreenshotCommandHost;
using State = ScreenshotKeyState;
using screenshot_key_scope::ends_capture;
using screenshot_key_scope::session;
using screenshot_key_scope::typing;

// The test of rows that need a finished selection. While it is false such a row is passed over,
// and the key can still go to a later row.
bool confirmed(const State& s)
{
    return s.confirmed;
}
// Disables the delete row while a text is typed into, so that its key cannot remove the annotation
// being written.
bool not_editing(const State& s)
{
    return !s.editing;
}
// Frees the zoom keys for later rows while no magnifier shows.
bool magnifier_on(const State& s)
{
    return s.magnifier_on;
}
// A tool letter is a text's own while it is typed into, and means nothing before a selection.
bool tool_keys_apply(const State& s)
{
    return s.confirmed && !s.editing;
}

// Holding a finishing key down runs it once.
template <const char* action> bool finish_once(Host& host, const State& s)
{
    // The action name is a template argument, so each finishing row gets a plain function with
    // nothing captured. The host takes a QString, built here from the Latin-1 name.
    if (!s.repeat)
        host.run_finishing_action(QLatin1String(action));
    // A repeat is taken as well, though it runs nothing; passed on, it could trigger a later row
    // bound to the same key.
    return true;
}

// Instantiated once for each tool key, so the function knows its tool without looking at the
// press.
template <SettingKeyId key> bool choose_tool(Host& host, const State& s)
{
    // The tool comes from the key's setting id through tool_of_key, so a row does not name its
    // tool a second time and the two cannot drift apart.
    if (!s.repeat)
        host.choose_tool(tool_of_key(key));
    // Repeats end here too, as in finish_once.
    return true;
}

// A tool key: the tool of its key in the tool table, shown in the page's annotation group.
template <SettingKeyId key> constexpr ScreenshotCommand tool_row(const char* id, CommandText label, const char* icon)
{
    // The scope is session and not ends_capture, so tool letters still switch tools while the text
    // tool waits for its click. No button is named, so these rows answer no toolbar button.
    return {.id = id,
            .label = label,
            .icon = icon,
            .page = ShortcutGroup::annotation_tools,
            .key = key,
            .key_scopes = session,
            .enabled = tool_keys_apply,
            .run = choose_tool<key>};
}

constexpr ShortcutGroup WINDOW_PAGE = ShortcutGroup::screenshot_window;
constexpr ShortcutGroup TOOLS_PAGE = ShortcutGroup::annotation_tools;

// Named arrays because C++ does not accept a string literal as a template argument, and
// finish_once takes its action as one. The text is what the host receives, so it has to match the
// names run_finishing_action knows.
const char SAVE[] = "save";
const char QUICK_SAVE[] = "quick_save";
const char UPLOAD[] = "upload";
// Shared by two rows that the scopes keep apart. While a text is typed into, plain Escape has the
// typing scope alone and ends the edit; otherwise typing is absent and it closes the capture. A
// second Escape after an edit therefore closes.
constexpr int ESCAPE_KEYS[] = {Qt::Key_Escape};
// Shift is the key itself here, not a modifier. The row is disabled for repeats, so holding Shift
// moves the colour format on by one step.
constexpr int SHIFT_KEYS[] = {Qt::Key_Shift};
// Plain C ends the capture after copying a colour, so its row has the ends_capture scope: while
// the text tool waits, C counts as printable and does not reach it.
constexpr int COLOUR_COPY_KEYS[] = {Qt::Key_C};
// Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter, so both are listed.
// Neither counts as printable in prints(), so Enter still copies while the text tool waits.
constexpr int ENTER_KEYS[] = {Qt::Key_Return, Qt::Key_Enter};

// In the order they are tried: a key whose row is disabled, or whose run passes it on, goes on
// to the next row that takes it.
const ScreenshotCommand COMMANDS[] = {
    {.id = "end_text_edit",
     .fixed_keys = ESCAPE_KEYS,
     .key_scopes = typing,
     .run = taken<[](Host& h, const State&) { h.end_text_edit(); }>},
    {.id = "close",
     .fixed_keys = ESCAPE_KEYS,
     .key_scopes = ends_capture,
     .button = "cancel",
     .run = taken<[](Host& h, const State&) { h.close_session(); }>},
    {.id = "restore_last_region",
     .label = VELQA_COMMAND_TEXT("SettingsDialog", "Restore Last Region"),
     .icon = FluentIcon::History,
     .page = WINDOW_PAGE,
     .key = SettingKeyId::inapp_restore_last_region,
     .key_scopes = session,
     .run = [](Host& h, const State&) { return h.restore_last_region(); }},
    {.id = "copy",
     .label = VELQA_COMMAND_TEXT("SettingsDialog", "Copy to Clipboard"),
     .icon = "确定.svg",
     .page = WINDOW_PAGE,
     .key = SettingKeyId::inapp_confirm,
     .key_scopes = ends_capture,
     .button = "confirm",
     .enabled = confirmed,
     .run = taken<[](Host& h, const State&) { h.copy_selection(); }>},
    {.id = "pin",
     .label = VELQA_COMMAND_TEXT("SettingsDialog", "Pin to Screen"),
     .icon = "钉图.svg",
     .page = WINDOW_PAGE,
     .key = SettingKeyId::inapp_pin,
     .key_scopes = ends_capture,
     .button = "pin",
     .enabled = confirmed,
     .run = taken<[](Host& h, const State&) { h.pin_selection(); }>},
    // Taken even with nothing to undo or redo.
    {.id = "undo",
     .label = VELQA_COMMAND_TEXT("SettingsDialog", "Undo"),
     .icon = "撤回.svg",
     .page = TOOLS_PAGE,
     .key = SettingKeyId::inapp_undo,
     .key_scopes = session,
     .button = "undo",
     .run = taken<[](Host& h, const State&) { h.undo(); }>},
    {.id = "redo",
     .label = VELQA_COMMAND_TEXT("SettingsDialog", "Redo"),
     .icon = "复原.svg",
     .page = TOOLS_PAGE,
     .key = SettingKeyId::inapp_redo,
     .key_scopes = session,
     .button = "redo",
     .run = taken<[](Host& h, const State&) { h.redo(); }>},
    {.id = "delete",
     .label = VELQA_COMMAND_TEXT("SettingsDialog", "Delete Selected"),
     .icon = FluentIcon::Delete,
     .page = WINDOW_PAGE,
     .key = SettingKeyId::inapp_delete,
     .key_scopes = session,
     .enabled = not_editing,
     .run = taken<[](Host& h, const State&) { h.delete_current_item(); }>},
    // The keys of a hand-off nothing receives are left free, like their hidden buttons.
    {.id = "translate",
     .label = VELQA_COMMAND_TEXT("SettingsDialog", "Screenshot Translate"),
     .icon = FluentIcon::Language,
     .page = WINDOW_PAGE,
     .key = SettingKeyId::inapp_translate,
     .key_scopes = ends_capture,
     .button = "screenshot_translate",
     .enabled = [](const State& s) { return s.confirmed && s.translation_taken; },
     .run = taken<[](Host& h, const State&) { h.translate_selection(); }>},
    {.id = "recognize_text",
     .label = VELQA_COMMAND_TEXT("SettingsDialog", "Recognize Text"),
     .icon = "文字识别.svg",
     .page = WINDOW_PAGE,
     .key = SettingKeyId::inapp_text_recognize,
     .key_scopes = ends_capture,
     .button = "text_recognize",
     .enabled = [](const State& s) { return s.confirmed && s.recognition_taken; },
     .run = taken<[](Host& h, const State&) { h.recognize_text(); }>},
    {.id = "save",
     .label = VELQA_COMMAND_TEXT("SettingsDialog", "Save to File"),
     .icon = "下载.svg",
     .page = WINDOW_PAGE,
     .key = SettingKeyId::inapp_save,
     .key_scopes = ends_capture,
     .button = "save",
     .enabled = confirmed,
     .run = finish_once<SAVE>},
    {.id = "quick_save",
     .label = VELQA_COMMAND_TEXT("SettingsDialog", "Quick Save"),
     .icon = "快速保存.svg",
     .page = WINDOW_PAGE,
     .key = SettingKeyId::inapp_quick_save,
     .key_scopes = ends_capture,
     .button = "quick_save",
     .enabled = confirmed,
     .run = finish_once<QUICK_SAVE>},
    {.id = "upload",
     .label = VELQA_COMMAND_TEXT("SettingsDialog", "Upload"),
     .icon = "上传.svg",
     .page = WINDOW_PAGE,
     .key = SettingKeyId::inapp_upload,
     .key_scopes = ends_capture,
     .button = "upload",
     .enabled = confirmed,
     .run = finish_once<UPLOAD>},
    // Buttons without a key.
    {.id = "long_screenshot",
     .button = "long_screenshot",
     .run = taken<[](Host& h, const State&) { h.start_long_screenshot(); }>},
    {.id = "scan_code", .button = "scan_code", .run = taken<[](Host& h, const State&) { h.scan_code(); }>},
    {.id = "record_screen", .button = "gif", .run = taken<[](Host& h, const State&) { h.record_screen(); }>},
    {.id = "zoom_in",
     .label = VELQA_COMMAND_TEXT("SettingsDialog", "Magnifier Zoom In"),
     .icon = FluentIcon::Search,
     .page = WINDOW_PAGE,
     .key = SettingKeyId::inapp_zoom_in,
     .key_scopes = session,
     .enabled = magnifier_on,
     .run = taken<[](Host& h, const State&) { h.zoom_magnifier(1); }>},
    {.id = "zoom_out",
     .label = VELQA_COMMAND_TEXT("SettingsDialog", "Magnifier Zoom Out"),
     .icon = FluentIcon::Search,
     .page = WINDOW_PAGE,
     .key = SettingKeyId::inapp_zoom_out,
     .key_scopes = session,
     .enabled = magnifier_on,
     .run = taken<[](Host& h, const State&) { h.zoom_magnifier(-1); }>},
    tool_row<SettingKeyId::inapp_tool_cursor>("tool_cursor", VELQA_COMMAND_TEXT("SettingsDialog", "Select / Cursor"),
                                              "指针.svg"),
    tool_row<SettingKeyId::inapp_tool_pen>("tool_pen", VELQA_COMMAND_TEXT("SettingsDialog", "Pen"), "画笔.svg"),
    tool_row<SettingKeyId::inapp_tool_highlighter>("tool_highlighter",
                                                   VELQA_COMMAND_TEXT("SettingsDialog", "Highlighter"), "荧光笔.svg"),
    tool_row<SettingKeyId::inapp_tool_mosaic>("tool_mosaic", VELQA_COMMAND_TEXT("SettingsDialog", "Mosaic"),
                                              "马赛克.svg"),
    tool_row<SettingKeyId::inapp_tool_arrow>("tool_arrow", VELQA_COMMAND_TEXT("SettingsDialog", "Arrow"), "箭头.svg"),
    tool_row<SettingKeyId::inapp_tool_number>("tool_number", VELQA_COMMAND_TEXT("SettingsDialog", "Number"),
                                              "序号.svg"),
    tool_row<SettingKeyId::inapp_tool_rect>("tool_rect", VELQA_COMMAND_TEXT("SettingsDialog", "Rectangle"), "方框.svg"),
    tool_row<SettingKeyId::inapp_tool_ellipse>("tool_ellipse", VELQA_COMMAND_TEXT("SettingsDialog", "Ellipse"),
                                               "圆框.svg"),
    tool_row<SettingKeyId::inapp_tool_text>("tool_text", VELQA_COMMAND_TEXT("SettingsDialog", "Text"), "文字.svg"),
    tool_row<SettingKeyId::inapp_tool_eraser>("tool_eraser", VELQA_COMMAND_TEXT("SettingsDialog", "Eraser"),
                                              "橡皮.svg"),
    // A held modifier never moves the pointer. The page offers the choice of the set.
    {.id = "move_pointer",
     .label = VELQA_COMMAND_TEXT("SettingsDialog", "Mouse Nudge Keys"),
     .icon = "移动窗口.svg",
     .page = WINDOW_PAGE,
     .key_set = SettingKeyId::inapp_cursor_move_mode,
     .key_scopes = session,
     .enabled = [](const State& s) { return !s.editing && s.modifiers == Qt::NoModifier; },
     .run = taken<[](Host& h, const State& s) { h.move_pointer(s.pointer_step); }>},
    {.id = "cycle_colour_format",
     .fixed_keys = SHIFT_KEYS,
     .key_scopes = session,
     .enabled = [](const State& s) { return !s.repeat && s.magnifier_on; },
     .run = taken<[](Host& h, const State&) { h.cycle_colour_format(); }>},
    // Nothing copied: the key goes on.
    {.id = "copy_colour",
     .fixed_keys = COLOUR_COPY_KEYS,
     .key_scopes = ends_capture,
     .enabled = [](const State& s) { return s.magnifier_on && s.modifiers == Qt::NoModifier; },
     .run =
         [](Host& h, const State&) {
             // Returning false hands the press on to the rows after this one.
             if (!h.copy_colour())
                 return false;
             // Closed after the copy has succeeded; a failed one leaves the capture and its
             // drawings open.
             h.close_session();
             return true;
         }},
    {.id = "copy_on_enter",
     .fixed_keys = ENTER_KEYS,
     .key_scopes = ends_capture,
     .enabled = confirmed,
     .run = taken<[](Host& h, const State& s) {
         // Holding Enter copies once; the repeats are still taken, so they do not wander on to
         // another handler.
         if (!s.repeat)
             h.copy_selection();
     }>},
};

// Keys a text being typed into takes before any binding: it needs them to write and to move.
bool typed_text_keeps(int key, Qt::KeyboardModifiers modifiers)
{
    // Kept whatever the modifiers are, so Ctrl+C and Ctrl+Enter stay with the text and do not
    // reach the session's rows.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_C || key == Qt::Key_D)
        return true;
    // Ctrl must be the sole modifier: Ctrl+Z is kept, while Ctrl+Shift+Z fails this test and the
    // last one and so may reach the session's rows.
    if ((key == Qt::Key_Y || key == Qt::Key_Z) && modifiers == Qt::ControlModifier)
        return true;
    // A letter, with or without Shift, is text: closing the editor on it would lose the work.
    return !(modifiers & (Qt::ControlModifier | Qt::AltModifier));
}

// A key that writes a character: with the text tool chosen it is meant for the text its next
// click makes, so it never ends the capture (the drawings would be lost).
bool prints(int key, Qt::KeyboardModifiers modifiers)
{
    // Qt numbers character keys by their Unicode value, and Key_Escape opens the range of keys
    // that write none. So A and Shift+A print, while F1, Return and Ctrl+A do not.
    constexpr int first_special_key = Qt::Key_Escape;
    return key >= Qt::Key_Space && key < first_special_key &&
           !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

// The page's rows by id, top to bottom: the "Screenshot Window" group's, then the "Annotation
// Tools" group's. A row the page shows goes in where it stands; the walk's order above is the
// keys' and stays theirs.
const char* const PAGE_ORDER[] = {
    "copy",
    "pin",
    "save",
    "quick_save",
    "upload",
    "delete",
    "restore_last_region",
    "zoom_in",
    "zoom_out",
    "translate",
    "recognize_text",
    "move_pointer",
    "tool_cursor",
    "tool_pen",
    "tool_highlighter",
    "tool_mosaic",
    "tool_arrow",
    "tool_number",
    "tool_rect",
    "tool_ellipse",
    "tool_text",
    "tool_eraser",
    "undo",
    "redo",
};

// Gives the page's rows and the faults found in PAGE_ORDER, both from one pass, so the two cannot
// disagree.
const ListedRows<ShortcutRow>& page_rows()
{
    // Built on the first call and kept. That holds because the table and the order list are
    // constants; a row added to the table needs its id in PAGE_ORDER as well if the page shows it.
    static const ListedRows<ShortcutRow> resolved_once =
        shortcut_rows_in_order(shortcut_rows(std::span<const ScreenshotCommand>(COMMANDS)), PAGE_ORDER, "the page");
    return resolved_once;
}

} // namespace screenshot_commands_table

// The span looks into a static array, so it stays valid for the whole run and callers need not
// copy it.
std::span<const ScreenshotCommand> screenshot_commands()
{
    return screenshot_commands_table::COMMANDS;
}

// Returns a copy, so a caller may reorder or filter its rows without touching the cached ones.
std::vector<ShortcutRow> screenshot_shortcut_rows()
{
    return screenshot_commands_table::page_rows().rows;
}

// An empty list means that the order list and the shown rows agree, which makes this fit for a
// check at start or in a test.
QStringList screenshot_page_order_faults()
{
    return screenshot_commands_table::page_rows().faults;
}

// The state should have repeat false for a click, or the save, quick save and upload rows take it
// without running anything.
bool run_screenshot_button(ScreenshotCommandHost& host, QStringView button, const ScreenshotKeyState& state)
{
    // The state goes in twice because the command template has two state types, and here both are
    // ScreenshotKeyState.
    return run_command_button(screenshot_commands(), button, host, state, state);
}

// Uses the same table and state as a click does, so a button's look and what its click runs rest
// on one row.
std::optional<CommandButtonFace> screenshot_button_face(QStringView button, const ScreenshotKeyState& state,
                                                        const InAppShortcutReader& read)
{
    return command_button_face(screenshot_commands(), button, state, read);
}

// Compares the rows with the ids in the toolbar's definition. A button added to one side alone
// shows up here, not as a click that does nothing.
QStringList screenshot_button_faults()
{
    return toolbar_button_faults(screenshot_commands(), screenshot_toolbar_definition().ids);
}

// Returns a sum of bits: 1 for session, 2 for typing, 4 for ends_capture. The order of the tests
// matters, since each later one relies on the earlier ones having failed.
unsigned screenshot_key_scopes(int key, const ScreenshotKeyState& state)
{
    using namespace screenshot_key_scope;
    // Comes first because a mouse event writes no text, so neither an open editor nor a waiting
    // text tool holds it back. The result is 1 + 4 = 5, without typing.
    if (state.mouse)
        return session | ends_capture;
    // No text is open, so typing is left out. With the text tool waiting, P gives 1, so it can
    // pick a tool but not end the capture; Ctrl+P gives 5.
    if (!state.editing)
        return state.text_tool_waiting && screenshot_commands_table::prints(key, state.modifiers)
                   ? session
                   : session | ends_capture;
    // The text keeps this key, so the rows for the session and for ending the capture are out of
    // reach, even where a user has bound one to it.
    if (screenshot_commands_table::typed_text_keeps(key, state.modifiers))
        return typing;
    // What is left while editing is a combination with Ctrl or Alt, such as Ctrl+S: it gets all
    // three bits, 7, and each row's own enabled test then decides.
    return typing | session | ends_capture;
}

// The press and the state must describe the same event: the key code comes from press, but the
// scopes judge its modifiers by state.modifiers. A stale state could let a typed letter end the
// capture.
bool run_screenshot_key_commands(ScreenshotCommandHost& host, const CommandPress& press,
                                 const ScreenshotKeyState& state)
{
    // Scopes are worked out afresh for each press, so a change between editing and not editing
    // counts from the next key on.
    return run_key_commands(screenshot_commands(), screenshot_key_scopes(press.key, state), press, host, state, state);
}

} // namespace velqa
