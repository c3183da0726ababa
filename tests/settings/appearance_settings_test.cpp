// The appearance record: what survives from stored values, the border-width rule and what the
// setters store.
#include "settings/appearance_settings.h"
#include "tests/settings/accessors_fixture.h"

#include <limits>
#include <memory>

namespace velqa::test {
namespace {

// Fixture for tests that go through the store: keys are planted first, then loaded() builds a
// record from them. Tests that need no store create the record directly or call the static rule.
class Appearance : public AccessorsTest {
  protected:
    // Gives a fresh record on each call, so one test can plant, load, plant again and load again
    // without values carried over. Plant before calling, since attach() is where the stored values
    // reach the fields.
    std::unique_ptr<AppearanceSettings> loaded()
    {
        auto look = std::make_unique<AppearanceSettings>();
        look->attach(&manager);
        return look;
    }
};

// Without attach() the record has no manager to write through, so the setter changes the field
// while the key stays absent from the store.
TEST_F(Appearance, DefaultsWithoutAStoreAndSettersTouchOnlyMemory)
{
    AppearanceSettings look;
    EXPECT_EQ(look.theme_color, QColor("#40E0D0"));
    EXPECT_EQ(look.mask_color, QColor(0, 0, 0, 120));
    look.set_selection_border_width(7);
    EXPECT_EQ(look.selection_border_width, 7);
    EXPECT_FALSE(stored("app/selection_border_width").isValid());
}

TEST_F(Appearance, StoredMaskComponentsInRangeOrTheDefault)
{
    struct Case {
        int r, g, b;
        QColor expected;
    };
    // An out-of-range component must not become an invalid colour, which paints opaque black.
    const Case cases[] = {
        {10, 20, 30, QColor(10, 20, 30, 120)},
        {10, 20, 300, QColor(0, 0, 0, 120)},
        {-1, 20, 30, QColor(0, 0, 0, 120)},
        {255, 255, 0, QColor(255, 255, 0, 120)},
    };
    // All three keys are rewritten for each case, so no component is left from the one before. One
    // bad component rejects the whole colour: 10, 20, 300 gives 0, 0, 0 and not 10, 20, 0.
    for (const Case& c : cases) {
        plant("app/mask_color_r", c.r);
        plant("app/mask_color_g", c.g);
        plant("app/mask_color_b", c.b);
        const QColor mask = loaded()->mask_color;
        EXPECT_TRUE(mask.isValid());
        EXPECT_EQ(mask, c.expected) << c.r << "," << c.g << "," << c.b;
    }
}

// Each key falls back on its own. "Corners" differs from the accepted "corners" only in case and
// still counts as unreadable.
TEST_F(Appearance, UnreadableStoredTextsKeepTheCurrentValues)
{
    plant("app/theme_color", "not a colour");
    plant("app/selection_handle_style", "Corners");
    plant("app/selection_handle_size", "huge");
    const auto look = loaded();
    EXPECT_EQ(look->theme_color, QColor("#40E0D0"));
    EXPECT_EQ(look->selection_handle_style, "all");
    EXPECT_EQ(look->selection_handle_size, "small");

    plant("app/theme_color", "#123456");
    plant("app/selection_handle_style", "corners");
    plant("app/selection_handle_size", "large");
    const auto other = loaded();
    EXPECT_EQ(other->theme_color, QColor("#123456"));
    EXPECT_EQ(other->selection_handle_style, "corners");
    // Both pixel sizes derive from the one stored size name: "large" gives an 18 pixel handle with
    // a 4 pixel border.
    EXPECT_EQ(other->handle_size_px(), 18);
    EXPECT_EQ(other->handle_border_px(), 4);
}

// Numbers lose their fraction and are then held to 1 to 10, so -2.5 ends at 1 and 15 at 10. Text
// is trimmed and parsed. Whatever yields no usable int, such as NaN, infinity or 99999999999,
// gives the default 4.
TEST(AppearanceBorderWidth, RuleOverValueKinds)
{
    struct Case {
        QVariant value;
        int expected;
    };
    const Case cases[] = {
        {0, 1},
        {15, 10},
        {QStringLiteral(" 7 "), 7},
        {QStringLiteral("wide"), 4},
        {3.9, 3},
        {-2.5, 1},
        {std::numeric_limits<double>::quiet_NaN(), 4},
        {std::numeric_limits<double>::infinity(), 4},
        {QStringLiteral("99999999999"), 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppearanceSettings::border_width_from(c.value), c.expected) << c.value.toString().toStdString();
}

TEST_F(Appearance, SettersStoreWhatTheyKeep)
{
    const auto owned_look = loaded();
    AppearanceSettings& look = *owned_look;
    look.set_theme_color(QColor(0xAB, 0xCD, 0xEF));
    look.set_mask_color(QColor(1, 2, 3, 9));
    // Text takes the same route as a number: "12" is parsed, limited to 10, and the limited value
    // is what reaches the store.
    look.set_selection_border_width(QStringLiteral("12"));
    look.set_selection_handle_size(QStringLiteral("Medium"));
    look.set_selection_handle_style(QStringLiteral("corners"));
    EXPECT_EQ(stored("app/theme_color").toString(), "#abcdef");
    EXPECT_EQ(look.mask_color, QColor(1, 2, 3, 120)); // the given alpha is ignored
    EXPECT_EQ(stored("app/mask_color_b").toInt(), 3);
    EXPECT_EQ(stored("app/selection_border_width").toInt(), 10);
    EXPECT_EQ(stored("app/selection_handle_size").toString(), "small"); // case-sensitive
    EXPECT_EQ(stored("app/selection_handle_style").toString(), "corners");
}

} // namespace
} // namespace velqa::test
