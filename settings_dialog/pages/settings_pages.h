#pragma once
// The page builders of the settings window's general, hotkey, appearance and mouse-shortcut pages (the
// translation page's builder is in translation/translation_page.h), and the call
// that puts them into the frame's page table before a dialog is made. GUI thread only.

#include "settings_dialog/page_build.h"

namespace velqa {

class SettingsDialog;

PageBuild create_hotkey_page(SettingsDialog* dialog);
PageBuild create_general_page(SettingsDialog* dialog);
PageBuild create_appearance_page(SettingsDialog* dialog);
PageBuild create_mouse_page(SettingsDialog* dialog);

// Installs the builders above at their page slots; the other slots keep what they hold.
void install_settings_pages();

} // namespace velqa
