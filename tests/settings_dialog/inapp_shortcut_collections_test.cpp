// The In-App Shortcuts page is the key rows of the editor's, screen annotation's, the pin's, the
// history window's and its quick-edit popup's commands gathered. One table holds the page as it
// stands, group by group in the page's order: each row's key, label and icon. The rest are what
// every row must be, whatever it is: its key shown once and kept under "inapp/", its label read
// in every language, its icon found, each collection's list of the page's order agreeing with its
// rows, and every key a window reads on the page.
#include "annotation/screen_annotation.h"
#include "annotation/screen_annotation_shortcuts.h"
#include "clipboard/history/history_commands.h"
#include "clipboard/history/quick_edit_popup.h"
#include "pin/pin_commands.h"
#include "pin/pin_shortcut_controller.h"
#include "screenshot/screenshot_commands.h"
#include "settings/action_tables.h"
#include "settings/setting_keys.h"
#include "settings_dialog/pages/inapp_shortcuts.h"
#include "settings_dialog/settings_page_kit.h"
#include "ui/i18n.h"
#include "ui/kit/buttons.h"

#include <QSet>

#include <gtest/gtest.h>

#include <vector>

namespace velqa::inapp_shortcut_collections_test {

// A row as the page shows it: its key (or the setting that chooses a key set), its label in
// context "SettingsDialog", and its icon: an icon file, or one of the kit's.
struct PageRow {
    const char* key;
    const char* label;
    IconArg icon;
    bool key_set = false;
};

struct PageGroup {
    ShortcutGroup group;
    const char* title;
    std::vector<PageRow> rows;
};

IconArg file(const char* name)
{
    return QString::fromUtf8(name);
}

// The page as it stands, group by group, top to bottom: the one place its order is written in the
// tests.
const std::vector<PageGroup>& the_page()
{
    static const std::vector<PageGroup> page = {
        {ShortcutGroup::screenshot_window,
         "Screenshot Window",
         {
             {"inapp_confirm", "Copy to Clipboard", file("确定.svg")},
             {"inapp_pin", "Pin to Screen", file("钉图.svg")},
             {"inapp_save", "Save to File", file("下载.svg")},
             {"inapp_quick_save", "Quick Save", file("快速保存.svg")},
             {"inapp_upload", "Upload", file("上传.svg")},
             {"inapp_delete", "Delete Selected", FluentIcon::Delete},
             {"inapp_restore_last_region", "Restore Last Region", FluentIcon::History},
             {"inapp_zoom_in", "Magnifier Zoom In", FluentIcon::Search},
             {"inapp_zoom_out", "Magnifier Zoom Out", FluentIcon::Search},
             {"inapp_translate", "Screenshot Translate", FluentIcon::Language},
             {"inapp_text_recognize", "Recognize Text", file("文字识别.svg")},
             {"inapp_cursor_move_mode", "Mouse Nudge Keys", file("移动窗口.svg"), true},
         }},
        {ShortcutGroup::annotation_tools,
         "Annotation Tools",
         {
             {"inapp_tool_cursor", "Select / Cursor", file("指针.svg")},
             {"inapp_tool_pen", "Pen", file("画笔.svg")},
             {"inapp_tool_highlighter", "Highlighter", file("荧光笔.svg")},
             {"inapp_tool_mosaic", "Mosaic", file("马赛克.svg")},
             {"inapp_tool_arrow", "Arrow", file("箭头.svg")},
             {"inapp_tool_number", "Number", file("序号.svg")},
             {"inapp_tool_rect", "Rectangle", file("方框.svg")},
             {"inapp_tool_ellipse", "Ellipse", file("圆框.svg")},
             {"inapp_tool_text", "Text", file("文字.svg")},
             {"inapp_tool_eraser", "Eraser", file("橡皮.svg")},
             {"inapp_undo", "Undo", file("撤回.svg")},
             {"inapp_redo", "Redo", file("复原.svg")},
         }},
        {ShortcutGroup::pinned_window,
         "Pinned Window",
         {
             {"inapp_copy_pin", "Copy Pinned Image", file("copy.svg")},
             {"inapp_copy_pin_text", "Copy All Text", file("文字识别.svg")},
             {"inapp_pin_reset_size", "Reset Size", file("重置大小.svg")},
             {"inapp_thumbnail", "Toggle Thumbnail", file("缩略图.svg")},
             {"inapp_toggle_toolbar", "Toggle Toolbar", file("切换工具栏.svg")},
             {"inapp_pin_hide_annotations", "Hide Annotations", file("隐藏标注.svg")},
             {"inapp_pin_lock", "Lock / Unlock Pin", FluentIcon::Pin},
             {"inapp_pin_text_mode", "Pin as Text", file("文字.svg")},
             {"inapp_pin_text_selection", "Toggle Text Selection", file("选择.svg")},
         }},
        {ShortcutGroup::clipboard_window,
         "Clipboard Window",
         {
             {"inapp_clipboard_quick_edit", "Quick Edit", FluentIcon::Edit},
             {"inapp_clipboard_edit_save", "Save Edit", FluentIcon::Save},
             {"inapp_clipboard_edit_save_paste", "Save and Paste", FluentIcon::Send},
             {"inapp_clipboard_edit_paste", "Paste Without Saving", FluentIcon::Paste},
             {"inapp_clipboard_search", "Search", FluentIcon::Search},
             {"inapp_clipboard_pick_mode", "Direct Pick Keys", FluentIcon::Paste, true},
         }},
    };
    return page;
}

bool same_icon(const IconArg& a, const IconArg& b)
{
    if (a.index() != b.index())
        return false;
    if (const auto* name = std::get_if<QString>(&a))
        return *name == std::get<QString>(b);
    if (const auto* fluent = std::get_if<FluentIcon>(&a))
        return *fluent == std::get<FluentIcon>(b);
    return std::holds_alternative<std::monostate>(a);
}

TEST(InAppShortcutCollections, ThePageShowsEachWindowsRowsInItsOrderWithLabelsAndIcons)
{
    const std::vector<ShortcutGroupRows>& groups = inapp_shortcut_groups();
    ASSERT_EQ(groups.size(), the_page().size());
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const ShortcutGroupRows& group = groups[g];
        const PageGroup& expected = the_page()[g];
        SCOPED_TRACE(expected.title);
        EXPECT_EQ(group.group, expected.group);
        EXPECT_STREQ(group.title.context(), "ShortcutTabs");
        EXPECT_STREQ(group.title.source(), expected.title);
        ASSERT_EQ(group.rows.size(), expected.rows.size()) << "a row the page shows is missing, or one more came";
        for (std::size_t r = 0; r < group.rows.size(); ++r) {
            const ShortcutRow& row = group.rows[r];
            const PageRow& there = expected.rows[r];
            const QString key = command_key_id(row.key);
            SCOPED_TRACE(key.toStdString());
            EXPECT_EQ(key, QLatin1String(there.key)) << "the page shows another key at this place";
            EXPECT_EQ(row.key_set, there.key_set);
            EXPECT_EQ(row.group, expected.group);
            EXPECT_STREQ(row.label.context(), "SettingsDialog");
            EXPECT_STREQ(row.label.source(), there.label);
            EXPECT_TRUE(same_icon(command_icon(row.icon), there.icon));
        }
    }
}

// Each key once on the page, kept where the windows read it, with an icon the page can draw; and
// each collection's one list of the page's order agrees with the rows it orders.
TEST(InAppShortcutCollections, EveryRowIsShownOnceWithAStoredKeyAndAnIconThatLoads)
{
    QSet<QString> shown;
    for (const ShortcutGroupRows& group : inapp_shortcut_groups()) {
        SCOPED_TRACE(group.title.source());
        for (const ShortcutRow& row : group.rows) {
            const QString key = command_key_id(row.key);
            SCOPED_TRACE(key.toStdString());
            EXPECT_FALSE(shown.contains(key)) << "a key the page would show twice";
            shown.insert(key);
            EXPECT_EQ(settings_key_paths().value(key), QStringLiteral("inapp/") + key)
                << "a key the store does not keep where the windows read it";
            EXPECT_FALSE(button_icon(resolve_icon(command_icon(row.icon))).isNull()) << "an icon the page cannot find";
        }
    }
    const QStringList lists[] = {screenshot_page_order_faults(), pin_command_order_faults(),
                                 clipboard::clipboard_window_page_order_faults()};
    for (const QStringList& faults : lists)
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// A label without its translation would show in English: every title and label reads in each
// language, and what the conflict questions and the Mouse Shortcuts page name a key by is its
// page's label.
TEST(InAppShortcutCollections, LabelsReadInEveryLanguage)
{
    for (const QString& language : supported_languages().keys()) {
        SCOPED_TRACE(language.toStdString());
        ASSERT_TRUE(set_language(language));
        const bool english = language == QLatin1String("en");
        for (const ShortcutGroupRows& group : inapp_shortcut_groups()) {
            EXPECT_EQ(group.title.translated() == QString::fromUtf8(group.title.source()), english)
                << group.title.source();
            for (const ShortcutRow& row : group.rows) {
                EXPECT_EQ(row.label.translated() == QString::fromUtf8(row.label.source()), english)
                    << row.label.source();
                if (!row.key_set) {
                    EXPECT_EQ(inapp_key_label(command_key_id(row.key)), row.label.translated());
                }
            }
        }
    }
    set_language(QStringLiteral("en"));
    EXPECT_EQ(inapp_key_label(QStringLiteral("inapp_nowhere")), QStringLiteral("inapp_nowhere"));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(inapp_key_icon(SettingKeyId::hotkey)));
    EXPECT_TRUE(same_icon(inapp_key_icon(SettingKeyId::inapp_pin_lock), FluentIcon::Pin));
}

TEST(InAppShortcutCollections, EveryKeyTheWindowsReadIsOnThePage)
{
    QSet<QString> on_page;
    for (const ShortcutGroupRows& group : inapp_shortcut_groups())
        for (const ShortcutRow& row : group.rows)
            on_page.insert(command_key_id(row.key));
    QStringList read = command_key_ids(screenshot_commands());
    read << command_key_ids(screen_annotation_commands()) << pin_shortcut_ids()
         << command_key_ids(clipboard::history_commands()) << command_key_ids(clipboard::quick_edit_commands());
    for (const QString& id : read)
        EXPECT_TRUE(on_page.contains(id)) << id.toStdString() << " is read but the page does not offer it";
    const auto offers_its_set = [&on_page](const auto& rows) {
        for (const auto& row : rows) {
            if (row.key_set) {
                EXPECT_TRUE(on_page.contains(command_key_id(*row.key_set)))
                    << row.id << ": the page offers no choice of its keys";
            }
        }
    };
    offers_its_set(screenshot_commands());
    offers_its_set(clipboard::history_commands());

    // Screen annotation takes the keys of the pointer and of the tools it draws with, in the tool
    // table's order.
    QStringList tools;
    for (const ToolShortcutSpec& spec : annotation_tool_shortcut_specs())
        if (spec.tool == QLatin1String("cursor") || ScreenAnnotation::annotation_tools().contains(spec.tool))
            tools << spec.settings_key;
    QStringList annotation_tools;
    for (const QString& id : command_key_ids(screen_annotation_commands()))
        if (id.startsWith(QLatin1String("inapp_tool_")))
            annotation_tools << id;
    EXPECT_EQ(annotation_tools, tools);
}

} // namespace velqa::inapp_shortcut_collections_test
