#include "settings_dialog/pages/translation/page_style.h"

#include "ui/color_text.h"
#include "ui/kit/kit_style.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

namespace velqa {

QFont page_font(int size, int weight)
{
    QFont font;
    font.setFamilies(installed_ui_font_families());
    font.setPixelSize(dialog_px(size));
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

QColor token_color(QString UIThemeTokens::*token)
{
    return parse_color(theme_tokens().*token);
}

} // namespace velqa
