#include "settings_dialog/pages/settings_pages.h"

#include "settings_dialog/pages/translation/translation_page.h"
#include "settings_dialog/settings_page_table.h"

namespace velqa {

void install_settings_pages()
{
    PageBuilderTable& table = settings_page_builders();
    table[0] = create_hotkey_page;
    table[1] = create_general_page;
    table[3] = create_appearance_page;
    table[4] = create_translation_page;
    table[10] = create_mouse_page;
}

} // namespace velqa
