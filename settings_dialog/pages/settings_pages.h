#pragma once
// The page builders of the settings window's general, hotkey, clipboard, appearance, mouse-shortcut, log, other,
// developer, about, pin and screen annotation pages (the translation page's builder is in
// translation/translation_page.h), and the call
// that puts them into the frame's page table before a dialog is made. GUI thread only.

#include "settings_dialog/page_build.h"

namespace velqa {

class PageContext;

PageBuild create_hotkey_page(PageContext* context);
PageBuild create_general_page(PageContext* context);
PageBuild create_clipboard_page(PageContext* context);
PageBuild create_appearance_page(PageContext* context);
PageBuild create_mouse_page(PageContext* context);
PageBuild create_log_page(PageContext* context);
PageBuild create_misc_page(PageContext* context);
PageBuild create_developer_page(PageContext* context);
PageBuild create_about_page(PageContext* context);
PageBuild create_pin_page(PageContext* context);
PageBuild create_screen_annotation_page(PageContext* context);

// Installs the builders above at their page slots; the other slots keep what they hold.
void install_settings_pages();

} // namespace velqa
