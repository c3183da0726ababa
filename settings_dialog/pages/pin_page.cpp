// The pin page: every setting of pinned images, the two automatic actions after pinning, what the
// "Pin Clipboard Image" hotkey takes from the clipboard, the file manager entry and the ways into
// the pin keys and mouse actions. One card group per builder step; bound controls are loaded,
// saved and reset by key through the dialog.
#include "settings_dialog/page_refresh.h"
#include "settings_dialog/pages/page_jumps.h"
#include "settings_dialog/pages/page_scaffold.h"
#include "settings_dialog/pages/settings_pages.h"

#include "core/window_helpers.h"
#include "ocr/ocr_manager.h"
#include "settings/tool_settings_manager.h"
#include "settings_dialog/page_context.h"
#include "ui/kit/buttons.h"

#include <QPointer>
#include <QVBoxLayout>

#include <cmath>
#include <vector>

namespace velqa {

namespace {

// Shared by every group of this page, since create_pin_page passes it to each step.
const QString kPinCategory = QStringLiteral("pin");

// Rounds to hundredths so that a stored fraction and an item's fraction end up as the same double.
// A stored 0.7000001 becomes 70.0 / 100.0, exactly what the item for 70 gets, and an equality test
// between them succeeds.
double two_decimals(double value)
{
    return std::round(value * 100.0) / 100.0;
}

// The label is the percentage in both cases, but the item's data is either the whole number or the
// fraction: 90 gives "90%" with 90, or with 0.9 when as_fraction is set. The flag must match the
// form in which the setting is stored, because the data is what stands for the setting's value.
std::vector<ComboItem> percent_items(std::initializer_list<int> percents, bool as_fraction)
{
    std::vector<ComboItem> items;
    for (int percent : percents)
        items.push_back({QStringLiteral("%1%").arg(percent),
                         as_fraction ? QVariant(two_decimals(percent / 100.0)) : QVariant(percent)});
    return items;
}

// Makes a card without a control. The title is source text and is translated here, whereas content
// must arrive translated. The caller may still put a control on the card after it has joined the
// group.
SettingCard* add_card(SettingsCardGroup* group, const IconArg& icon, const char* title, const QString& content)
{
    auto* card = new SettingCard(resolve_icon(icon), settings_tr(title), content, group);
    group->addSettingCard(card);
    return card;
}

// For settings stored as whole percents. No current value is passed to bind_combo_box, as whole
// numbers need no rounding to match an item.
void add_percent_card(PageContext* context, SettingsCardGroup* group, FluentIcon icon, const char* title,
                      const char* hint, const QString& key, std::initializer_list<int> percents)
{
    SettingCard* card = add_card(group, icon, title, settings_tr(hint));
    context->bind_combo_box(card, key, percent_items(percents, false));
}

// For settings stored as a fraction of 1, so a choice of "90%" stands for 0.9. The current value
// is handed over explicitly to get the rounded number instead of the raw one.
void add_opacity_choices(PageContext* context, SettingCard* card, const QString& key,
                         std::initializer_list<int> percents)
{
    // Rounded like the items, so a stored 0.5 finds "50%" and 0.55 falls back to the default.
    context->bind_combo_box(card, key, percent_items(percents, true),
                            QVariant(two_decimals(context->settings()->value(key).toDouble())));
}

// Makes the switch and sets its first state, but neither binds nor registers it. The caller has to
// do that with bind_setting or bind_control, otherwise the switch is tied to no setting. The hint
// arrives translated, which lets a caller join it from several texts.
SwitchSettingCard* add_getter_switch(SettingsCardGroup* group, FluentIcon icon, const char* title, const QString& hint,
                                     bool checked)
{
    auto* card = new SwitchSettingCard(icon, settings_tr(title), hint, group);
    card->setChecked(checked);
    group->addSettingCard(card);
    return card;
}

// The first two switches use a full SettingBinding because control name, key and store path all
// differ, as in "pin_auto_toolbar_toggle", "pin_auto_toolbar" and "pin/auto_toolbar". The
// remaining controls are bound by key alone.
void build_pin_general_group(PageContext* context, SettingsCardGroup* group)
{
    ToolSettingsManager* store = context->settings();
    auto* toolbar = add_getter_switch(
        group, FluentIcon::Pin, QT_TRANSLATE_NOOP("SettingsDialog", "Auto-show Drawing Tools on Pin"),
        settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "On: Shows toolbar when mouse enters pinned window.")) +
            QLatin1Char('\n') +
            settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Off: Show via right-click toolbar button.")),
        store->pin_auto_toolbar());
    SettingBinding auto_toolbar = key_binding("pin_auto_toolbar_toggle", "pin_auto_toolbar", ControlAdapter::toggle);
    // The same getter gave the switch its first state above, so a later read through the binding
    // agrees with it. The write path set next must name the same setting.
    auto_toolbar.read = &typed_read<&ToolSettingsManager::pin_auto_toolbar>;
    auto_toolbar.write = store_at("pin/auto_toolbar");
    context->bind_setting(std::move(auto_toolbar), toolbar);

    auto* ocr = add_getter_switch(
        group, FluentIcon::Font, QT_TRANSLATE_NOOP("SettingsDialog", "Automatically recognize text after pinning"),
        settings_tr(QT_TRANSLATE_NOOP("SettingsDialog",
                                      "On very low-end computers, OCR after pinning may cause a brief "
                                      "stutter. Turn off automatic recognition if needed.")),
        store->ocr_enabled());
    // The switch starts disabled and only the refresh below can enable it, so it cannot be toggled
    // before the engine check has answered.
    ocr->setEnabled(false);
    // The reset and refresh callbacks are kept after this function returns and may run once the
    // card is gone, so they hold it through a QPointer instead of the raw pointer.
    QPointer<SwitchSettingCard> guarded_ocr = ocr;
    SettingBinding recognize = key_binding("ocr_enable_toggle", "ocr_enabled", ControlAdapter::toggle);
    recognize.read = &typed_read<&ToolSettingsManager::ocr_enabled>;
    recognize.write = store_at("app/ocr_enabled");
    // A switch no engine can serve keeps what it shows through a reset.
    recognize.reset = [guarded_ocr](const ToolSettingsManager& s) -> QVariant {
        // Disabled also covers the time before the first engine check has answered. A disabled
        // switch showing on returns true here even if the default is off; an enabled or destroyed
        // one gets the default.
        if (guarded_ocr && !guarded_ocr->isEnabled())
            return guarded_ocr->isChecked();
        return s.defaults().value(QStringLiteral("ocr_enabled")).toBool();
    };
    // The binding is moved away here, so read, write and reset all have to be set before this
    // line.
    context->bind_setting(std::move(recognize), ocr);
    // Only while some engine can run does the switch mean anything.
    add_page_refresh(
        context, [] { return OCRManager::engine_available(); },
        [guarded_ocr](const bool& available) {
            // The fetch callback runs on a worker thread and touches no widget; this one runs on
            // the GUI thread and may. It changes only whether the switch can be used and leaves
            // its checked state alone.
            if (guarded_ocr)
                guarded_ocr->setEnabled(available);
        });

    SettingCard* opacity = add_card(
        group, FluentIcon::Transparent, QT_TRANSLATE_NOOP("SettingsDialog", "Default Opacity"),
        settings_tr(QT_TRANSLATE_NOOP(
            "SettingsDialog", "Opacity of newly pinned images. Each image can still be adjusted with the mouse.")));
    // The setting is a fraction, so these items carry 1.0 down to 0.3.
    add_opacity_choices(context, opacity, QStringLiteral("pin_default_opacity"), {100, 90, 80, 70, 60, 50, 40, 30});

    auto* formatting = context->add_switch_card(
        group, FluentIcon::Paste, QT_TRANSLATE_NOOP("SettingsDialog", "Keep Text Formatting"),
        QT_TRANSLATE_NOOP("SettingsDialog",
                          "Text copied from web pages and documents keeps its bold, lists, tables and code style; "
                          "colors that would not read on the white page are dropped. Off: pinned as plain text, and "
                          "each pin can still switch it from the right-click menu. Also applies to pinning text from "
                          "the clipboard window."),
        QStringLiteral("pin_text_formatting"));
    // The switch is bound under its key and also registered under the key with "_toggle" added,
    // the name by which named_control can find it.
    context->register_named_control(QStringLiteral("pin_text_formatting_toggle"), formatting);
    auto* repeats = context->add_switch_card(
        group, FluentIcon::Pin, QT_TRANSLATE_NOOP("SettingsDialog", "Point Out Repeats"),
        QT_TRANSLATE_NOOP("SettingsDialog", "Pinning what an open pin already shows makes that pin shake instead of "
                                            "opening another one. Screenshots are always pinned anew."),
        QStringLiteral("pin_point_out_repeats"));
    context->register_named_control(QStringLiteral("pin_point_out_repeats_toggle"), repeats);
}

// The three steps are whole percents, unlike the opacities on this page, which are fractions.
// Choosing "15%" as the zoom step therefore stands for 15, not 0.15, and code that reads it has to
// divide by 100 itself.
void build_pin_zoom_group(PageContext* context, SettingsCardGroup* group)
{
    add_percent_card(
        context, group, FluentIcon::Search, QT_TRANSLATE_NOOP("SettingsDialog", "Zoom Step"),
        QT_TRANSLATE_NOOP("SettingsDialog", "How much one wheel notch zooms, relative to the original size."),
        QStringLiteral("pin_zoom_step"), {5, 10, 15, 20, 25});
    add_percent_card(
        context, group, FluentIcon::Search, QT_TRANSLATE_NOOP("SettingsDialog", "Fine Zoom Step"),
        QT_TRANSLATE_NOOP("SettingsDialog", "Zoom step for the fine zoom mouse shortcut (Alt + wheel by default)."),
        QStringLiteral("pin_fine_zoom_step"), {1, 2, 3, 5});
    // This is a whole percent too, although the opacity it changes is kept as a fraction: "5%"
    // stands for 5.
    add_percent_card(
        context, group, FluentIcon::Transparent, QT_TRANSLATE_NOOP("SettingsDialog", "Opacity Step"),
        QT_TRANSLATE_NOOP("SettingsDialog",
                          "Opacity change per notch of the opacity mouse shortcut (Ctrl + wheel by default)."),
        QStringLiteral("pin_opacity_step"), {1, 2, 5, 10});
    SettingCard* anchor =
        add_card(group, FluentIcon::Alignment, QT_TRANSLATE_NOOP("SettingsDialog", "Zoom Anchor"),
                 settings_tr(QT_TRANSLATE_NOOP(
                     "SettingsDialog", "The point of the image that stays in place while zooming with the wheel.")));
    // Only the first string of each pair is translated. The second is the stored value and must
    // stay the same in every language, or a saved choice would no longer find its item.
    context->bind_combo_box(
        anchor, QStringLiteral("pin_zoom_anchor"),
        {{settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Top-left")), QStringLiteral("top_left")},
         {settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Top-right")), QStringLiteral("top_right")},
         {settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Bottom-left")), QStringLiteral("bottom_left")},
         {settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Bottom-right")), QStringLiteral("bottom_right")},
         {settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Center")), QStringLiteral("center")},
         {settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Mouse Position")), QStringLiteral("mouse")}});
    context->add_switch_card(group, FluentIcon::Layout, QT_TRANSLATE_NOOP("SettingsDialog", "Resize by Dragging Edges"),
                             QT_TRANSLATE_NOOP("SettingsDialog", "Drag near the edge or corner of a pin to resize it. "
                                                                 "Images keep their aspect ratio."),
                             QStringLiteral("pin_border_resize"));
    context->add_switch_card(
        group, FluentIcon::FontSize, QT_TRANSLATE_NOOP("SettingsDialog", "Shrink Oversized Images"),
        QT_TRANSLATE_NOOP("SettingsDialog",
                          "Images larger than the screen are scaled down to fit and centered when pinned."),
        QStringLiteral("pin_auto_shrink"));
}

// These switches take their first state from the store's getters and are then bound by key. The
// inner call runs first, so each card already shows its state and sits in its group when
// bind_control receives it.
void build_pin_appearance_group(PageContext* context, SettingsCardGroup* group)
{
    ToolSettingsManager* store = context->settings();
    // On any other system the card is not made and this page binds nothing to
    // "pin_rounded_corners", so code that looks for that control must cope with its absence.
    if (is_windows_11()) {
        context->bind_control(
            QStringLiteral("pin_rounded_corners"),
            add_getter_switch(group, FluentIcon::Layout,
                              QT_TRANSLATE_NOOP("SettingsDialog", "Rounded Corners and Shadow"),
                              settings_tr(QT_TRANSLATE_NOOP("SettingsDialog",
                                                            "Windows 11 rounds the corners of pinned images and adds a "
                                                            "shadow. Turn off to show the whole image with square "
                                                            "corners and no shadow.")),
                              store->pin_rounded_corners()));
    }
    context->bind_control(
        QStringLiteral("pin_auto_border"),
        add_getter_switch(group, FluentIcon::Palette, QT_TRANSLATE_NOOP("SettingsDialog", "Auto Border"),
                          settings_tr(QT_TRANSLATE_NOOP("SettingsDialog",
                                                        "New pinned images get a theme-colored border. Each image can "
                                                        "still toggle it from the right-click menu.")),
                          store->pin_auto_border()));
    context->bind_control(
        QStringLiteral("pin_hover_buttons"),
        add_getter_switch(group, FluentIcon::Close, QT_TRANSLATE_NOOP("SettingsDialog", "Hover Buttons"),
                          settings_tr(QT_TRANSLATE_NOOP("SettingsDialog",
                                                        "Show the close and toolbar buttons in the top-right corner "
                                                        "when the mouse is over a pinned image. When off, use the "
                                                        "right-click menu or shortcuts.")),
                          store->pin_hover_buttons()));
}

void build_pin_click_through_group(PageContext* context, SettingsCardGroup* group)
{
    SettingCard* card =
        add_card(group, FluentIcon::Transparent, QT_TRANSLATE_NOOP("SettingsDialog", "Click-Through Opacity"),
                 settings_tr(QT_TRANSLATE_NOOP("SettingsDialog",
                                               "Opacity of a pinned image when click-through starts from its "
                                               "right-click menu. The slider on the bar above it still adjusts each "
                                               "image.")));
    // The list runs from 0.9 to 0.2 and leaves out full opacity, so a stored 1.0 matches no item
    // here, although the default opacity above does offer it.
    add_opacity_choices(context, card, QStringLiteral("pin_click_through_opacity"), {90, 80, 70, 60, 50, 40, 30, 20});
}

// The four switches are independent settings bound by key; none of them enables, disables or
// changes another.
void build_pin_lock_group(PageContext* context, SettingsCardGroup* group)
{
    // The icon is given by file name, which IconArg accepts as well as a FluentIcon. The name has
    // to match the icon file exactly.
    context->add_switch_card(group, QStringLiteral("移动窗口.svg"),
                             QT_TRANSLATE_NOOP("SettingsDialog", "Block Moving and Resizing"),
                             QT_TRANSLATE_NOOP("SettingsDialog", "Locked images cannot be dragged, zoomed or resized."),
                             QStringLiteral("pin_lock_block_move"));
    context->add_switch_card(
        group, FluentIcon::Close, QT_TRANSLATE_NOOP("SettingsDialog", "Block Closing by Mouse"),
        QT_TRANSLATE_NOOP("SettingsDialog",
                          "The close button and the close mouse shortcut do nothing on locked images."),
        QStringLiteral("pin_lock_block_click_close"));
    context->add_switch_card(group, FluentIcon::CommandPrompt,
                             QT_TRANSLATE_NOOP("SettingsDialog", "Block Closing by Keyboard"),
                             QT_TRANSLATE_NOOP("SettingsDialog", "Esc does nothing on locked images."),
                             QStringLiteral("pin_lock_block_key_close"));
    context->add_switch_card(group, FluentIcon::Info, QT_TRANSLATE_NOOP("SettingsDialog", "Show Lock Hints"),
                             QT_TRANSLATE_NOOP("SettingsDialog",
                                               "Show a short hint when locking, unlocking or trying a blocked action. "
                                               "The right-click menu always works on locked images."),
                             QStringLiteral("pin_lock_hint"));
}

// An introductory card comes first, followed by one sub switch for each clipboard type. The three
// types are separate settings, so any combination can be on, including none.
void build_pin_clipboard_group(PageContext* context, SettingsCardGroup* group)
{
    // This card only explains the switches below it and holds no control, so its pointer is not
    // kept. It must be added before them to stand at the top.
    add_card(group, FluentIcon::Pin, QT_TRANSLATE_NOOP("SettingsDialog", "Types to Pin"),
             settings_tr(QT_TRANSLATE_NOOP("SettingsDialog",
                                           "What this hotkey takes from the clipboard. When it holds both a picture "
                                           "and text, such as copied spreadsheet cells, the picture is pinned.")));
    struct Row {
        const char* title;
        const char* hint;
        const char* key;
    };
    // QT_TRANSLATE_NOOP marks the texts for translation but leaves plain literals, so the table
    // can hold char pointers; settings_tr translates them in the loop. A further type needs only
    // another row, provided its key is known to the settings store.
    const Row rows[] = {
        {QT_TRANSLATE_NOOP("SettingsDialog", "Image"),
         QT_TRANSLATE_NOOP("SettingsDialog",
                           "Screenshots, copied pictures and picture files. Animated GIF and WebP files play."),
         "pin_clipboard_image"},
        {QT_TRANSLATE_NOOP("SettingsDialog", "Text"),
         QT_TRANSLATE_NOOP("SettingsDialog", "Copied text, formatted when Keep Text Formatting is on."),
         "pin_clipboard_text"},
        {QT_TRANSLATE_NOOP("SettingsDialog", "File"),
         QT_TRANSLATE_NOOP("SettingsDialog", "Copied files and folders, shown with their icons, names and sizes."),
         "pin_clipboard_file"},
    };
    for (const Row& row : rows) {
        // The key serves three times: to read the value, to bind the card and, with a suffix, to
        // register it. "pin_clipboard_text" is thus registered as "pin_clipboard_text_toggle".
        const QString key = QString::fromLatin1(row.key);
        auto* card = new SubSwitchSettingCard(settings_tr(row.title), settings_tr(row.hint), group);
        // An invalid QVariant converts to false, so a key for which the store returns no value
        // shows as off.
        card->setChecked(context->settings()->value(key).toBool());
        context->bind_control(key, card);
        context->register_named_control(key + QStringLiteral("_toggle"), card);
        group->addSettingCard(card);
    }
}

void build_pin_explorer_group(PageContext* context, SettingsCardGroup* group)
{
    SettingCard* card =
        add_card(group, FluentIcon::Folder, QT_TRANSLATE_NOOP("SettingsDialog", "Right-Click Menu"),
                 settings_tr(QT_TRANSLATE_NOOP(
                     "SettingsDialog", "Right-click files in File Explorer and choose \"Pin to Screen with velqa\".")));
    // The page only offers and binds the choice; nothing here touches the File Explorer menu
    // itself. The strings "off", "images" and "images_text" are the stored values and stay
    // untranslated.
    context->bind_combo_box(
        card, QStringLiteral("explorer_context_menu"),
        {{settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Off")), QStringLiteral("off")},
         {settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Images")), QStringLiteral("images")},
         {settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Images and Text Files")), QStringLiteral("images_text")}});
}

// A card whose button leaves for another page and changes no setting, so nothing is bound or
// registered for it. The mouse flag is captured by value and decides where the jump goes.
void add_edit_card(PageContext* context, SettingsCardGroup* group, const IconArg& icon, const char* title,
                   const char* hint, bool mouse)
{
    SettingCard* card = add_card(group, icon, title, settings_tr(hint));
    auto* edit = new PushButton(settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Edit")), card);
    // The context is both the receiver and the captured pointer, so the connection ends when it is
    // destroyed and the handler cannot run with a dangling one.
    QObject::connect(edit, &QPushButton::clicked, context, [context, mouse] { show_pin_shortcuts(context, mouse); });
    card->addWidget(edit);
}

// The last argument picks the target: false opens the key page at "inapp_pin_group", true the
// mouse page at "mouse_pin_group".
void build_pin_shortcuts_group(PageContext* context, SettingsCardGroup* group)
{
    add_edit_card(
        context, group, FluentIcon::CommandPrompt, QT_TRANSLATE_NOOP("SettingsDialog", "Keyboard Shortcuts"),
        QT_TRANSLATE_NOOP("SettingsDialog", "Copy, lock, thumbnail, toolbar and other keys for pinned images."), false);
    add_edit_card(
        context, group, QStringLiteral("鼠标线框.svg"), QT_TRANSLATE_NOOP("SettingsDialog", "Mouse Shortcuts"),
        QT_TRANSLATE_NOOP("SettingsDialog", "Zoom, opacity, close and other mouse actions for pinned images."), true);
}

// The rows are built in this order, which is also their order on the page. Titles remain source
// text until make_card_group translates them, so they follow the language in force when the page
// is built, not the one at program start.
const CardGroupStep kPinGroups[] = {
    {QT_TRANSLATE_NOOP("SettingsDialog", "General"), build_pin_general_group},
    {QT_TRANSLATE_NOOP("SettingsDialog", "Zoom and Size"), build_pin_zoom_group},
    {QT_TRANSLATE_NOOP("SettingsDialog", "Appearance"), build_pin_appearance_group},
    {QT_TRANSLATE_NOOP("SettingsDialog", "Mouse Click-Through"), build_pin_click_through_group},
    {QT_TRANSLATE_NOOP("SettingsDialog", "Lock"), build_pin_lock_group},
    {QT_TRANSLATE_NOOP("SettingsDialog", "Pin from Clipboard"), build_pin_clipboard_group},
    {QT_TRANSLATE_NOOP("SettingsDialog", "File Explorer"), build_pin_explorer_group},
    {QT_TRANSLATE_NOOP("SettingsDialog", "Shortcuts"), build_pin_shortcuts_group},
};

} // namespace

// A coroutine that builds one group between two suspensions, so whatever drives it can do other
// work in between. It keeps the raw context pointer across them, so the context must stay valid
// until the build has finished or been dropped.
PageBuild create_pin_page(PageContext* context)
{
    // The frame lives in the coroutine's own state, while the dialog's page stack owns the scroll
    // area. A build dropped halfway therefore leaves no page without an owner.
    PageFrame frame = begin_page(context);
    for (const CardGroupStep& step : kPinGroups) {
        add_card_group_step(context, frame, step, kPinCategory);
        // The group is complete and in the layout before each pause, so a partly built page never
        // holds a half-filled group. The step reference stays valid across the pause because the
        // table is static.
        co_await NextSection{};
    }
    // Only now is the content set into the scroll area, after all groups are in the layout. The
    // pause after the last group comes before this as well.
    co_return finish_page(frame);
}

} // namespace velqa
