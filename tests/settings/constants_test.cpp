// The shared constants that carry a rule: the built edit-name list and the copies built from
// other constants.
#include "settings/input_constants.h"
#include "settings/kit_constants.h"
#include "settings/recognition_constants.h"

#include <gtest/gtest.h>

namespace velqa {
namespace {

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
