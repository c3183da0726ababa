#pragma once
// The user-bindable actions that are not plain settings: the global hotkey functions with their
// four binding slots, the drawing-tool keys of the annotation editors, the mouse actions of the
// capture, scrolling-screenshot, pin and clipboard windows, and the quick-capture gestures.
// A binding is text ("ctrl+dragleft", "alt+wheel"); the empty text means no binding.
//
// Threads: every table is constant after its thread-safe first-use construction; any thread may
// read it.

#include <QString>

#include <vector>

namespace velqa {

struct GlobalHotkeyFunctionSpec {
    QString function;
    QString key;          // slot 1; slots 2 to 4 append "_2", "_3", "_4"
    QString storage_path; // slot 1, with the same suffixes for slots 2 to 4
};

// The annotation tool a tool key chooses, for every window that draws. The key's default is its
// row of the key table; its label and icon on the In-App Shortcuts page are the editor's tool
// rows (screenshot/screenshot_commands.cpp).
struct ToolShortcutSpec {
    QString settings_key; // stored at "inapp/" + settings_key
    QString tool;
};

struct MouseActionSpec {
    QString id;
    QString label; // English source text, translated where shown
    QString default_binding;
    QString kind; // "capture", "click", "wheel", "drag" or "global"
};

// The rows of one mouse-action table and the prefix that makes a row's settings key.
struct MouseActionTable {
    QString key_prefix;
    std::vector<MouseActionSpec> rows;

    QString settings_key(const MouseActionSpec& row) const { return key_prefix + row.id; }
};

const std::vector<GlobalHotkeyFunctionSpec>& global_hotkey_function_specs();
const std::vector<ToolShortcutSpec>& annotation_tool_shortcut_specs();
const MouseActionTable& capture_mouse_action_specs();
const MouseActionTable& long_screenshot_mouse_action_specs();
const MouseActionTable& pin_mouse_action_specs();
const MouseActionTable& clipboard_mouse_action_specs();
const MouseActionTable& quick_capture_action_specs();

// The settings key and storage path of a function's slot (1 to 4).
QString global_hotkey_slot_key(const GlobalHotkeyFunctionSpec& spec, int slot);
QString global_hotkey_slot_path(const GlobalHotkeyFunctionSpec& spec, int slot);

} // namespace velqa
