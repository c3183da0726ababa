// The key rows of the editor's, screen annotation's, the history window's and its quick-edit
// popup's commands are the rows the In-App Shortcuts page shows: each at its place in its group,
// with the page's label (in every language) and icon, no key shown twice, and every key those
// windows read on the page.
#include "annotation/screen_annotation.h"
#include "annotation/screen_annotation_shortcuts.h"
#include "clipboard/history/history_commands.h"
#include "clipboard/history/quick_edit_popup.h"
#include "screenshot/screenshot_commands.h"
#include "settings/action_tables.h"
#include "settings/input_constants.h"
#include "settings_dialog/pages/inapp_shortcuts.h"
#include "ui/i18n.h"

#include <QHash>
#include <QSet>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace velqa::inapp_shortcut_collections_test {

struct PageRow {
    QString id;
    QString label;
};

std::vector<PageRow> page_rows(std::initializer_list<const std::vector<InAppKeySpec>*> tables)
{
    std::vector<PageRow> rows;
    for (const auto* table : tables)
        for (const InAppKeySpec& spec : *table)
            rows.push_back({spec.id, QString::fromUtf8(spec.label)});
    return rows;
}

// The page's rows of each group as the page builds them today.
std::map<ShortcutGroup, std::vector<PageRow>> rows_the_page_shows()
{
    std::vector<PageRow> tools;
    for (const ToolShortcutSpec& spec : annotation_tool_shortcut_specs())
        tools.push_back({spec.settings_key, spec.label});
    tools.push_back({QStringLiteral("inapp_undo"), QStringLiteral("Undo")});
    tools.push_back({QStringLiteral("inapp_redo"), QStringLiteral("Redo")});
    return {
        {ShortcutGroup::screenshot_window, page_rows({&CAPTURE_INAPP_KEYS})},
        {ShortcutGroup::annotation_tools, tools},
        {ShortcutGroup::pinned_window, page_rows({&PIN_INAPP_KEYS})},
        {ShortcutGroup::clipboard_window,
         page_rows({&CLIPBOARD_QUICK_EDIT_KEYS, &CLIPBOARD_EDIT_KEYS, &CLIPBOARD_SEARCH_KEYS})},
    };
}

bool same_icon(const IconArg& a, const IconArg& b)
{
    if (a.index() != b.index())
        return false;
    if (const auto* file = std::get_if<QString>(&a))
        return *file == std::get<QString>(b);
    if (const auto* fluent = std::get_if<FluentIcon>(&a))
        return *fluent == std::get<FluentIcon>(b);
    return std::holds_alternative<std::monostate>(a);
}

TEST(InAppShortcutCollections, EachKeyRowTakesThePagesPlaceLabelAndIcon)
{
    const auto page = rows_the_page_shows();
    const std::vector<ShortcutGroupRows> groups = shortcut_groups(
        {screenshot_shortcut_rows(), clipboard::quick_edit_shortcut_rows(), clipboard::history_shortcut_rows()});
    QSet<QString> shown;
    for (const ShortcutGroupRows& group : groups) {
        const std::vector<PageRow>& expected = page.at(group.group);
        for (const ShortcutRow& row : group.rows) {
            const QString id = command_key_id(row.key);
            SCOPED_TRACE(id.toStdString());
            EXPECT_FALSE(shown.contains(id)) << "a key the page would show twice";
            shown.insert(id);
            ASSERT_GE(row.place.order, 1);
            ASSERT_LE(row.place.order, int(expected.size()));
            const PageRow& there = expected[std::size_t(row.place.order - 1)];
            EXPECT_EQ(id, there.id) << "the page shows another key at this place";
            EXPECT_EQ(QLatin1String(row.label.context()), QLatin1String("SettingsDialog"));
            EXPECT_EQ(QString::fromUtf8(row.label.source()), there.label);
            EXPECT_TRUE(same_icon(command_icon(row.icon), inapp_key_icon(id)));
        }
    }
    // The editor's two groups are whole, and the clipboard window's: the history window brings its
    // keys, the quick-edit popup its editor's.
    for (const ShortcutGroup whole :
         {ShortcutGroup::screenshot_window, ShortcutGroup::annotation_tools, ShortcutGroup::clipboard_window})
        for (const PageRow& row : page.at(whole))
            EXPECT_TRUE(shown.contains(row.id)) << row.id.toStdString() << " is on the page but in no collection";
}

TEST(InAppShortcutCollections, PageLabelsReadAsThePageTranslatesThem)
{
    const std::vector<ShortcutGroupRows> groups = shortcut_groups(
        {screenshot_shortcut_rows(), clipboard::quick_edit_shortcut_rows(), clipboard::history_shortcut_rows()});
    for (const QString& language : supported_languages().keys()) {
        SCOPED_TRACE(language.toStdString());
        ASSERT_TRUE(set_language(language));
        for (const ShortcutGroupRows& group : groups)
            for (const ShortcutRow& row : group.rows)
                EXPECT_EQ(row.label.translated(), inapp_key_label(command_key_id(row.key)));
        EXPECT_EQ(groups[0].title.translated(), velqa::tr("Screenshot Window", "ShortcutTabs"));
        EXPECT_EQ(groups[3].title.translated(), velqa::tr("Clipboard Window", "ShortcutTabs"));
    }
    set_language(QStringLiteral("en"));
}

TEST(InAppShortcutCollections, EveryKeyTheWindowsReadIsOnThePage)
{
    QSet<QString> on_page;
    for (const auto& rows :
         {screenshot_shortcut_rows(), clipboard::quick_edit_shortcut_rows(), clipboard::history_shortcut_rows()})
        for (const ShortcutRow& row : rows)
            on_page.insert(command_key_id(row.key));
    QStringList read = command_key_ids(screenshot_commands());
    read << command_key_ids(screen_annotation_commands()) << command_key_ids(clipboard::quick_edit_commands())
         << command_key_ids(clipboard::history_commands());
    for (const QString& id : read)
        EXPECT_TRUE(on_page.contains(id)) << id.toStdString() << " is read but the page does not offer it";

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
