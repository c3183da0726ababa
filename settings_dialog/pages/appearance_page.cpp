// The appearance page: language, theme, theme colour, the two scales and the colour picker, in
// one group; each is a setting bound where its card is built (appearance_look.cpp).
#include "settings_dialog/pages/page_scaffold.h"
#include "settings_dialog/pages/page_settings.h"
#include "settings_dialog/pages/settings_pages.h"

#include "core/global_constants.h"
#include "settings/tool_settings_manager.h"
#include "settings_dialog/page_context.h"
#include "ui/i18n.h"

#include <QVBoxLayout>

namespace velqa {

namespace {

// The interface languages in the order the page offers them, each shown by its own name.
std::vector<ComboItem> language_items()
{
    std::vector<ComboItem> out;
    for (const char* code : {"ja", "en", "ko", "zh", "zh_TW"}) {
        const QString id = QString::fromLatin1(code);
        out.push_back({supported_languages().value(id), id});
    }
    return out;
}

std::vector<ComboItem> scale_items()
{
    std::vector<ComboItem> out;
    for (int percent : {80, 90, 100, 110, 125, 150, 175, 200})
        out.push_back({QStringLiteral("%1%").arg(percent), percent});
    return out;
}

void add_appearance_cards(PageContext* context, SettingCardGroup* group)
{
    add_setting_combo_card(
        context, group, FluentIcon::Language, QT_TRANSLATE_NOOP("SettingsDialog", "Display Language"),
        QT_TRANSLATE_NOOP("SettingsDialog", "Select display language."), language_items(), language_setting());
    add_setting_combo_card(context, group, FluentIcon::Application,
                           QT_TRANSLATE_NOOP("SettingsDialog", "Interface Theme"),
                           QT_TRANSLATE_NOOP("SettingsDialog", "Choose a display mode."),
                           {{settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "System")), QStringLiteral("system")},
                            {settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Light")), QStringLiteral("light")},
                            {settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Dark")), QStringLiteral("dark")}},
                           ui_theme_setting());
    add_color_card(context, group, FluentIcon::Brush, QT_TRANSLATE_NOOP("SettingsDialog", "Theme Color"),
                   QT_TRANSLATE_NOOP("SettingsDialog", "Select Theme Color"), theme_color_setting());
    const std::vector<ComboItem> scales = scale_items();
    add_setting_combo_card(
        context, group, FluentIcon::Layout, QT_TRANSLATE_NOOP("SettingsDialog", "Toolbar & Panel Scale"),
        QT_TRANSLATE_NOOP("SettingsDialog", "Size of toolbars, tool panels, popups and the clipboard window."), scales,
        ui_scale_setting());
    add_setting_combo_card(context, group, FluentIcon::FontSize, QT_TRANSLATE_NOOP("SettingsDialog", "Window Scale"),
                           QT_TRANSLATE_NOOP("SettingsDialog", "Font and size of application windows."), scales,
                           dialog_scale_setting());
    SettingBinding picker = key_binding(QStringLiteral("_color_picker_style_combo"),
                                        QStringLiteral("color_picker_style"), ControlAdapter::combo_data);
    picker.read = &typed_read<&ToolSettingsManager::color_picker_style>;
    picker.write = [](const SaveContext& context, const QVariant& value) {
        context.store.store_value(QStringLiteral("app/color_picker_style"), value.toString());
    };
    add_setting_combo_card(
        context, group, FluentIcon::Palette, QT_TRANSLATE_NOOP("SettingsDialog", "Color Picker"),
        QT_TRANSLATE_NOOP("SettingsDialog", "Used when choosing a custom color."),
        {{settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Modern")), QStringLiteral("modern")},
         {settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Classic (system dialog)")), QStringLiteral("system")}},
        std::move(picker));
}

} // namespace

SettingBinding language_setting()
{
    SettingBinding binding =
        key_binding(QStringLiteral("language_combo"), QStringLiteral("language"), ControlAdapter::combo_data);
    // An absent language is the running one, so nothing switches when it is picked.
    binding.read = [](const ToolSettingsManager& store) -> QVariant {
        return store.stored_language(current_language_code());
    };
    binding.write = [](const SaveContext& context, const QVariant& value) {
        const QString code = value.toString();
        const QString old_code = context.store.stored_language(current_language_code());
        context.store.store_value(QStringLiteral("app/language"), code);
        if (code != old_code) {
            context.language_changed = true;
            context.language_to_switch_to = code;
        }
    };
    // The page's reset keeps the language: a switch rebuilds every window.
    binding.resettable = false;
    return binding;
}

PageBuild create_appearance_page(PageContext* context)
{
    PageFrame frame = begin_page(context);
    auto* group = make_card_group(frame, QT_TRANSLATE_NOOP("SettingsDialog", "General"), QStringLiteral("neutral"));
    add_appearance_cards(context, group);
    frame.layout->addWidget(group);
    co_await NextSection{};
    co_return finish_page(frame);
}

} // namespace velqa
