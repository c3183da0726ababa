/*
 * Holds the fixed tables of hotkeys, tool shortcuts and mouse actions, with their ids, labels and
 * default bindings. Each table is a function-local static, built on the first call and returned by
 * const reference, so callers share one copy that lasts until the program exits. The two capture
 * windows draw their rows from one helper, and further hotkey slots get their names by a suffix
 * instead of rows of their own.
 */
#include "settings/action_tables.h"

namespace velqa {

namespace {

// Slot 1 keeps the plain name and slot 2 gives "_2". Zero and negative slots also give no suffix
// and so fall together with slot 1; callers should count from 1.
QString slot_suffix(int slot)
{
    return slot <= 1 ? QString() : QStringLiteral("_%1").arg(slot);
}

// The screenshot window's five actions; the scrolling-screenshot window has the same ids and
// labels, all without a binding by default.
std::vector<MouseActionSpec> capture_rows(bool with_default_bindings)
{
    // Yields an empty string when defaults are off. It wraps only the two rows that have a
    // default, copy and close; the other three are unbound in both windows.
    const auto binding = [with_default_bindings](const char* text) {
        return with_default_bindings ? QString::fromUtf8(text) : QString();
    };
    const QString kind = QStringLiteral("capture");
    return {
        {QStringLiteral("copy"), QStringLiteral("Copy to Clipboard"), binding("doubleleft"), kind},
        {QStringLiteral("pin"), QStringLiteral("Pin to Screen"), {}, kind},
        {QStringLiteral("save"), QStringLiteral("Save to File"), {}, kind},
        {QStringLiteral("quick_save"), QStringLiteral("Quick Save"), {}, kind},
        {QStringLiteral("close"), QStringLiteral("Close Screenshot"), binding("right"), kind},
    };
}

} // namespace

// A key of "clipboard_hotkey" stays as it is for slot 1 and becomes "clipboard_hotkey_3" for slot
// 3.
QString global_hotkey_slot_key(const GlobalHotkeyFunctionSpec& spec, int slot)
{
    return spec.key + slot_suffix(slot);
}

// The suffix lands on the last part of the path, so "app/hotkey" becomes "app/hotkey_2" and stays
// in the same group. It matches the suffix of global_hotkey_slot_key() for the same slot.
QString global_hotkey_slot_path(const GlobalHotkeyFunctionSpec& spec, int slot)
{
    return spec.storage_path + slot_suffix(slot);
}

// The names follow no single pattern: "pin_clipboard_hotkey" goes with "clipboard/pin_hotkey", and
// the screenshot entry has a bare "hotkey". They are therefore written out in full and cannot be
// derived from one another.
const std::vector<GlobalHotkeyFunctionSpec>& global_hotkey_function_specs()
{
    static const std::vector<GlobalHotkeyFunctionSpec> specs = {
        {QStringLiteral("screenshot"), QStringLiteral("hotkey"), QStringLiteral("app/hotkey")},
        {QStringLiteral("clipboard"), QStringLiteral("clipboard_hotkey"), QStringLiteral("clipboard/hotkey")},
        {QStringLiteral("pin_clipboard"), QStringLiteral("pin_clipboard_hotkey"),
         QStringLiteral("clipboard/pin_hotkey")},
        {QStringLiteral("translation"), QStringLiteral("translation_hotkey"), QStringLiteral("app/translation_hotkey")},
        {QStringLiteral("screen_annotation"), QStringLiteral("screen_annotation_hotkey"),
         QStringLiteral("app/screen_annotation_hotkey")},
    };
    return specs;
}

// In each row the second string is the first without its "inapp_tool_" prefix; a new tool should
// keep the two in step.
const std::vector<ToolShortcutSpec>& annotation_tool_shortcut_specs()
{
    static const std::vector<ToolShortcutSpec> specs = {
        {QStringLiteral("inapp_tool_cursor"), QStringLiteral("cursor")},
        {QStringLiteral("inapp_tool_pen"), QStringLiteral("pen")},
        {QStringLiteral("inapp_tool_highlighter"), QStringLiteral("highlighter")},
        {QStringLiteral("inapp_tool_mosaic"), QStringLiteral("mosaic")},
        {QStringLiteral("inapp_tool_arrow"), QStringLiteral("arrow")},
        {QStringLiteral("inapp_tool_number"), QStringLiteral("number")},
        {QStringLiteral("inapp_tool_rect"), QStringLiteral("rect")},
        {QStringLiteral("inapp_tool_ellipse"), QStringLiteral("ellipse")},
        {QStringLiteral("inapp_tool_text"), QStringLiteral("text")},
        {QStringLiteral("inapp_tool_eraser"), QStringLiteral("eraser")},
    };
    return specs;
}

// Ids such as "copy", "pin" and "close" recur in other tables, so an id alone does not identify an
// action. The leading string, here "mouse_capture_", differs from table to table.
const MouseActionTable& capture_mouse_action_specs()
{
    static const MouseActionTable table{QStringLiteral("mouse_capture_"), capture_rows(true)};
    return table;
}

// Passing false leaves all five rows unbound, so a double click or right click has no default
// action in this table.
const MouseActionTable& long_screenshot_mouse_action_specs()
{
    static const MouseActionTable table{QStringLiteral("mouse_long_"), capture_rows(false)};
    return table;
}

// A binding is written as an optional modifier, a plus sign and the gesture, as in "ctrl+wheel".
// The last field of a row names the gesture family, and each default given here belongs to its
// row's family. The three wheel actions differ only by modifier, so a new default must not repeat
// a combination already taken.
const MouseActionTable& pin_mouse_action_specs()
{
    const QString wheel = QStringLiteral("wheel");
    const QString click = QStringLiteral("click");
    const QString drag = QStringLiteral("drag");
    static const MouseActionTable table{
        QStringLiteral("mouse_pin_"),
        {
            {QStringLiteral("zoom"), QStringLiteral("Zoom Pinned Image"), QStringLiteral("wheel"), wheel},
            {QStringLiteral("fine_zoom"), QStringLiteral("Fine Zoom Pinned Image"), QStringLiteral("alt+wheel"), wheel},
            {QStringLiteral("opacity"), QStringLiteral("Adjust Opacity"), QStringLiteral("ctrl+wheel"), wheel},
            {QStringLiteral("close"), QStringLiteral("Close Pinned Image"), {}, click},
            {QStringLiteral("reset"), QStringLiteral("Reset Pinned Image Size"), {}, click},
            {QStringLiteral("thumbnail"), QStringLiteral("Toggle Pin Thumbnail"), QStringLiteral("shift+doubleleft"),
             click},
            {QStringLiteral("region"), QStringLiteral("Select Thumbnail Region"), QStringLiteral("dragright"), drag},
            {QStringLiteral("drag_out"), QStringLiteral("Drag Out Content"), QStringLiteral("ctrl+dragleft"), drag},
            {QStringLiteral("copy_text"), QStringLiteral("Copy Selected Text"), {}, click},
        }};
    return table;
}

// The left, middle and right buttons each have one default action, which leaves quick edit
// unbound.
const MouseActionTable& clipboard_mouse_action_specs()
{
    const QString click = QStringLiteral("click");
    static const MouseActionTable table{
        QStringLiteral("mouse_clipboard_"),
        {
            {QStringLiteral("paste"), QStringLiteral("Paste"), QStringLiteral("left"), click},
            {QStringLiteral("pin"), QStringLiteral("Pin to Screen"), QStringLiteral("middle"), click},
            {QStringLiteral("quick_edit"), QStringLiteral("Quick Edit Text"), {}, click},
            {QStringLiteral("menu"), QStringLiteral("Open Context Menu"), QStringLiteral("right"), click},
        }};
    return table;
}

// Only "pin" has a default, and it includes the win modifier, so a plain drag is not bound here.
// Labels do not mirror ids: "copy" is labelled "Screenshot", so rows are best told apart by id.
const MouseActionTable& quick_capture_action_specs()
{
    const QString global = QStringLiteral("global");
    static const MouseActionTable table{
        QStringLiteral("quick_capture_"),
        {
            {QStringLiteral("copy"), QStringLiteral("Screenshot"), {}, global},
            {QStringLiteral("pin"), QStringLiteral("Pin to Screen"), QStringLiteral("win+dragleft"), global},
            {QStringLiteral("copy_pin"), QStringLiteral("Copy and Pin"), {}, global},
            {QStringLiteral("ocr"), QStringLiteral("Region Text Recognition"), {}, global},
            {QStringLiteral("translate"), QStringLiteral("Region Translation"), {}, global},
            {QStringLiteral("scan_code"), QStringLiteral("Scan QR code / barcode"), {}, global},
            {QStringLiteral("edit"), QStringLiteral("Capture and Edit"), {}, global},
            {QStringLiteral("long_screenshot"), QStringLiteral("Long Screenshot"), {}, global},
        }};
    return table;
}

} // namespace velqa
