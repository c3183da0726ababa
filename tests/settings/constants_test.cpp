// The shared constants that carry a rule: tool-bar visibility, the built edit-name list and the
// copies built from other constants.
#include "settings/input_constants.h"
#include "settings/kit_constants.h"
#include "settings/recognition_constants.h"

#include <QSet>

#include <gtest/gtest.h>

namespace velqa {
namespace {

TEST(ToolbarLayout, VisibilityKeepsStoredWordsExceptForAlwaysShownTools)
{
    struct Case {
        const ToolbarLayoutSpec* spec;
        const char* tool;
        const char* stored;
        const char* expected;
    };
    const Case cases[] = {
        {&SCREENSHOT_TOOLBAR_LAYOUT, "confirm", "hide", "show"},
        {&SCREENSHOT_TOOLBAR_LAYOUT, "pen", "hide", "hide"},
        {&SCREENSHOT_TOOLBAR_LAYOUT, "scan_code", "", "more"},
        {&SCREENSHOT_TOOLBAR_LAYOUT, "pen", "sideways", "show"},
        {&PIN_TOOLBAR_LAYOUT, "screenshot_translate", "", "more"},
        {&PIN_TOOLBAR_LAYOUT, "save", "more", "more"},
        {&ANNOTATION_TOOLBAR_LAYOUT, "annotation_exit", "more", "show"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tool) + "=" + c.stored);
        EXPECT_EQ(c.spec->visibility(c.tool, c.stored), QString(c.expected));
    }

    QStringList in_more;
    for (const QString& tool : PIN_TOOLBAR_LAYOUT.default_order)
        if (PIN_TOOLBAR_LAYOUT.visibility(tool, {}) == TOOL_VISIBILITY_MORE)
            in_more << tool;
    EXPECT_EQ(in_more, (QStringList{"quick_save", "upload", "screenshot_translate", "spotlight", "watermark"}));

    // A tool stands once in its bar's order and its default is one of the three words.
    for (const ToolbarLayoutSpec* spec :
         {&SCREENSHOT_TOOLBAR_LAYOUT, &PIN_TOOLBAR_LAYOUT, &ANNOTATION_TOOLBAR_LAYOUT}) {
        const QStringList& order = spec->default_order;
        EXPECT_EQ(QSet<QString>(order.begin(), order.end()).size(), order.size());
        for (const QString& tool : order)
            EXPECT_TRUE((QStringList{TOOL_VISIBILITY_SHOW, TOOL_VISIBILITY_MORE, TOOL_VISIBILITY_HIDE})
                            .contains(spec->visibility(tool, {})))
                << tool.toStdString();
    }
}

TEST(InputConstants, BuiltListsFollowTheirSources)
{
    EXPECT_EQ(DESKTOP_SHORTCUT_FILE_NAME, "Velqa.lnk");
    EXPECT_FALSE(INAPP_MOUSE_MODIFIER_CHOICES.join(",").contains("win"));
    EXPECT_TRUE(GLOBAL_MOUSE_MODIFIER_CHOICES.contains("ctrl+win"));
    EXPECT_EQ(OCR_ENGINES, OCR_ENGINE_CHOICES);
    EXPECT_EQ(DEFAULT_BORDER_WIDTH, BORDER_WIDTH_SMALL);
}

} // namespace
} // namespace velqa
