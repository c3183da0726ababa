// The pin's key rows are the rows the In-App Shortcuts page shows for pins today: each offered key
// once, at its place, with the page's label (in every language) and icon.
#include "pin/pin_commands.h"
#include "settings/input_constants.h"
#include "settings_dialog/pages/inapp_shortcuts.h"
#include "ui/i18n.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

namespace velqa::test {
namespace {

// The page's icons of pin keys are icon files or icons of the kit.
QString pin_row_icon_name(const IconArg& icon)
{
    if (const auto* file = std::get_if<QString>(&icon))
        return *file;
    if (const auto* fluent = std::get_if<FluentIcon>(&icon))
        return QStringLiteral("kit %1").arg(static_cast<int>(*fluent));
    return {};
}

std::vector<ShortcutRow> pin_rows_by_place()
{
    std::vector<ShortcutRow> rows = pin_shortcut_rows();
    std::stable_sort(rows.begin(), rows.end(),
                     [](const ShortcutRow& a, const ShortcutRow& b) { return a.place.order < b.place.order; });
    return rows;
}

TEST(PinShortcutRows, AreThePagesPinRowsAtTheirPlacesWithTheirLabelsAndIcons)
{
    const std::vector<ShortcutRow> rows = pin_rows_by_place();
    ASSERT_EQ(rows.size(), PIN_INAPP_KEYS.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ShortcutRow& row = rows[i];
        const InAppKeySpec& page = PIN_INAPP_KEYS[i];
        SCOPED_TRACE(page.id.toStdString());
        EXPECT_EQ(row.place.group, ShortcutGroup::pinned_window);
        EXPECT_EQ(row.place.order, int(i) + 1) << "two rows at one place, or a place left empty";
        EXPECT_EQ(command_key_id(row.key), page.id);
        EXPECT_STREQ(row.label.context(), "SettingsDialog");
        EXPECT_STREQ(row.label.source(), page.label);
        const QString icon = pin_row_icon_name(command_icon(row.icon));
        EXPECT_FALSE(icon.isEmpty());
        EXPECT_EQ(icon, pin_row_icon_name(inapp_key_icon(row.key)));
    }
}

TEST(PinShortcutRows, ReadAsThePageTranslatesThem)
{
    const std::vector<ShortcutRow> rows = pin_rows_by_place();
    for (const QString& language : supported_languages().keys()) {
        SCOPED_TRACE(language.toStdString());
        ASSERT_TRUE(set_language(language));
        for (const ShortcutRow& row : rows)
            EXPECT_EQ(row.label.translated(), inapp_key_label(command_key_id(row.key)));
    }
    set_language(QStringLiteral("en"));
}

} // namespace
} // namespace velqa::test
