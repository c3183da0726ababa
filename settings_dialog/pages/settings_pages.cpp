#include "settings_dialog/pages/settings_pages.h"

#include "settings_dialog/pages/settings_import.h"
#include "settings_dialog/pages/translation/translation_page.h"
#include "settings_dialog/settings_page_table.h"

namespace velqa {

void install_settings_pages()
{
    PageBuilderTable& table = settings_page_builders();
    table[0] = create_hotkey_page;
    table[1] = create_general_page;
    table[2] = create_clipboard_page;
    table[3] = create_appearance_page;
    table[4] = create_translation_page;
    table[5] = create_log_page;
    table[6] = create_misc_page;
    table[7] = create_developer_page;
    table[8] = create_about_page;
    table[10] = create_mouse_page;
    table[11] = create_pin_page;
    table[12] = create_screen_annotation_page;
    install_settings_import();
}

} // namespace velqa
