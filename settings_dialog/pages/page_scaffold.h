#pragma once
// What every page builder of the settings window shares: the scroll area with its content
// widget and layout, the finish that hands the page out, the switch and colour cards that
// register their control under a name, and the lookup of a group another page made.
// GUI thread only.

#include "settings_dialog/setting_binding.h"
#include "settings_dialog/settings_page_kit.h"

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

class QComboBox;
class QHBoxLayout;
class QVBoxLayout;

namespace velqa {

class ColorSwatchButton;
struct ComboItem;
class PageContext;
class SwitchSettingCard;

struct PageFrame {
    PageScroll scroll;
    QVBoxLayout* layout = nullptr;
};

// The scroll area as a child of the dialog's page stack, so the dialog owns it even when the
// build never finishes.
PageFrame begin_page(PageContext* context);
// Adds the closing stretch and sets the content into the scroll area; returns the page.
QWidget* finish_page(PageFrame& frame);

SettingsCardGroup* make_card_group(PageFrame& frame, const char* title, const QString& category);

// One row of a page whose builder steps through a table of card groups.
struct CardGroupStep {
    const char* title;
    void (*build)(PageContext* context, SettingsCardGroup* group);
};
// Makes the row's group, fills it and adds it to the page once complete.
void add_card_group_step(PageContext* context, PageFrame& frame, const CardGroupStep& step, const QString& category);

// A switch card registered under name, on when checked.
SwitchSettingCard* add_named_switch_card(PageContext* context, SettingCardGroup* group, const IconArg& icon,
                                         const char* title, const char* content, const QString& name, bool checked);

// A switch card showing the bound setting.
SwitchSettingCard* add_setting_switch_card(PageContext* context, SettingCardGroup* group, const IconArg& icon,
                                           const char* title, const char* content, SettingBinding binding);
// A combo card of items showing the bound setting.
QComboBox* add_setting_combo_card(PageContext* context, SettingCardGroup* group, const IconArg& icon, const char* title,
                                  const char* content, const std::vector<ComboItem>& items, SettingBinding binding);

// A card with a colour swatch showing the bound colour setting; a click offers the colour picker,
// whose choice the swatch then shows. Nothing is written here: the dialog's save reads the swatch.
ColorSwatchButton* add_color_card(PageContext* context, SettingCardGroup* group, const IconArg& icon, const char* title,
                                  const char* picker_title, SettingBinding binding);

// The row of a key card: the icon badge and the title (tagged for the settings search) on a
// card of the shortcut pages; the caller adds its editors after them.
QHBoxLayout* white_card_row_layout(QWidget* card, const IconArg& icon, const QString& title);

// The card group registered under name; null when absent, destroyed or of another kind.
SettingsCardGroup* named_card_group(const PageContext* context, const QString& name);

} // namespace velqa
