#pragma once
// Jumps from one settings page into another: the Edit buttons of the pin and screen annotation
// pages open the key or mouse page at the control or group they concern. GUI thread.

#include <QString>

namespace velqa {

class PageContext;

// Shows the "shortcuts" page and, at the next turn of the event loop, scrolls it so the control
// registered under name is in view with a margin of dialog_px(80); nothing when there is none.
void show_hotkey_editor(PageContext* context, const QString& name);
// Shows the key page ("inapp_pin_group") or the mouse page ("mouse_pin_group") and, at the next
// turn, scrolls the page outline to that group.
void show_pin_shortcuts(PageContext* context, bool mouse);

} // namespace velqa
