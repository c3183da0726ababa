// Watermarks: placeholder expansion, style validation, the layouts' placements, the one item
// per scene that follows the selection, and the automatic watermark of the next capture.
#include "canvas_test_support.h"

#include "canvas/commands/command_undo_stack.h"
#include "canvas/items/watermark_item.h"
#include "canvas/items/watermark_style.h"
#include "canvas/selection_model.h"
#include "settings/tool_settings_manager.h"

#include <QImage>
#include <QPainter>
#include <QSettings>

#include <gtest/gtest.h>

#include <cmath>

using namespace velqa;

namespace {

// A fixed capture time keeps expected strings such as "Shot 2024" and "2024-05-06 14:30"
// independent of the day the tests run.
const QDateTime kMay6 = QDateTime(QDate(2024, 5, 6), QTime(14, 30, 5));

// Writes the three values that decide the next capture's automatic watermark. They outlive the
// test that sets them, so each test using them sets all three itself. The last test writes here
// but reads through ToolSettingsManager::instance(), so both must reach the same settings.
void set_auto(bool enabled, bool last_on, const QString& text)
{
    ToolSettingsManager* settings = velqa::test::settings_store();
    settings->set_value_by_key("screenshot_watermark_auto", enabled);
    settings->set_value_by_key("screenshot_watermark_last_on", last_on);
    settings->set_screenshot_watermark_text(text);
}

} // namespace

// In "Shot $yyyy$ $$5" the pair around yyyy is a field and gives 2024, while "$$" gives one
// literal dollar, leaving "$5". By the same rule "$$$$" gives "$$".
TEST(Watermark, PlaceholdersExpandToTheCaptureTime)
{
    const struct {
        const char* text;
        const char* expanded;
    } cases[] = {
        {"Shot $yyyy$ $$5", "Shot 2024 $5"},
        {"plain text", "plain text"},
        {"cost $5", "cost $5"}, // a lone dollar stays
        {"$yyyy-MM-dd HH:mm$", "2024-05-06 14:30"},
        {"$MMM$ $yyyy\n$", "May $yyyy\n$"}, // fields never cross a line break; C locale names
        {"$$$$", "$$"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(expand_watermark_text(c.text, kMay6), QString::fromUtf8(c.expanded)) << c.text;
}

// Numbers out of range are clamped, so 100 becomes 96 and 120.4 becomes 90. Values that cannot be
// read or are not in the list fall back to the key's default, such as 24 for "big" and "tile" for
// "middle".
TEST(Watermark, StyleValuesAreValidatedKeyByKey)
{
    const struct {
        const char* key;
        QVariant given;
        QVariant expected;
    } cases[] = {
        {"font_size", QStringLiteral("100"), 96},
        {"font_size", 7.5, 8},
        {"font_size", 24.5, 24}, // halves to even
        {"font_size", QStringLiteral("big"), 24},
        {"opacity", 1.5, 1.0},
        {"opacity", QStringLiteral("0.5"), 0.5},
        {"layout", QStringLiteral("middle"), QStringLiteral("tile")},
        {"layout", QStringLiteral("Top"), QStringLiteral("tile")}, // case matters
        {"layout", QStringLiteral("bottom_right"), QStringLiteral("bottom_right")},
        {"line_style", QStringLiteral("dotted"), QStringLiteral("solid")},
        {"color", QStringLiteral("red"), QStringLiteral("#ff0000")},
        {"color", QStringLiteral("not a colour"), QStringLiteral("#808080")},
        {"spacing", -3, 0},
        {"angle", 120.4, 90},
        {"diamond_angle", QVariant(), 0},
    };
    for (const auto& c : cases) {
        // The map holds a single key and goes to a style and back, so each row shows one value
        // after validation, in its stored form: "red" returns as "#ff0000".
        const QVariantMap map = watermark_style_to_map(watermark_style_from_map({{c.key, c.given}}));
        EXPECT_EQ(map.value(c.key), c.expected) << c.key << " " << c.given.toString().toStdString();
    }
    // A merge changes just the keys it is given: the angle becomes 15, the unknown key has no
    // effect and the font size keeps its default.
    const WatermarkStyle merged = merge_watermark_style(default_watermark_style(), {{"angle", 15}, {"other", 1}});
    EXPECT_EQ(merged.angle, 15);
    EXPECT_EQ(merged.font_size, 24);
}

// The expected points are block centres. At the top left that is 12 + 100 / 2 = 62 across and 12 +
// 30 / 2 = 27 down; at the bottom right, 400 - 12 - 50 = 338 and 300 - 12 - 15 = 273. The 390 wide
// block exceeds the 400 - 24 = 376 between the margins, so it is centred at 200.
TEST(Watermark, AnchoredLayoutsPlaceOneCopyInsideTheMargin)
{
    WatermarkStyle style;
    style.font_size = 20; // margin 12
    const QRectF target(0, 0, 400, 300);
    const struct {
        const char* layout;
        QSizeF block;
        QPointF expected;
    } cases[] = {
        {"top_left", {100, 30}, {62, 27}},
        {"bottom_right", {100, 30}, {338, 273}},
        {"center", {100, 30}, {200, 150}},
        {"top_right", {390, 30}, {200, 27}}, // too wide: centred across, still at the top
    };
    for (const auto& c : cases) {
        style.layout = c.layout;
        const auto placements = watermark_placements(target, c.block, style, {});
        ASSERT_EQ(placements.size(), 1u) << c.layout;
        EXPECT_EQ(placements[0].point, c.expected) << c.layout;
        EXPECT_EQ(placements[0].angle, 0);
    }
}

TEST(Watermark, TilesKeepAGapAndStayAnchoredWhenOnlyPartIsRepainted)
{
    WatermarkStyle style;
    style.layout = "tile";
    style.angle = 0;
    style.spacing = 0;
    style.font_size = 8;
    const QRectF target(0, 0, 400, 200);
    const QSizeF block(40, 10);
    // An empty last argument asks for the whole target; the same call with an exposed rectangle
    // below returns a subset of this list.
    const auto all = watermark_placements(target, block, style, {});
    ASSERT_GE(all.size(), 4u);
    // Spacing 0 still leaves a gap of 1; odd rows are shifted by half a step.
    EXPECT_DOUBLE_EQ(all[1].point.x() - all[0].point.x(), 41);
    // Rows are told apart by rounded y, so tiny floating point differences do not split one.
    const auto row_of = [](const WatermarkPlacement& p) { return std::lround(p.point.y()); };
    const auto second_row = std::find_if(all.begin(), all.end(), [&](auto& p) { return row_of(p) != row_of(all[0]); });
    ASSERT_NE(second_row, all.end());
    // fmod keeps the sign of its first operand, so ten whole steps are added in case the second
    // row starts further left: -20.5 + 410 = 389.5, which leaves 20.5 after nine steps of 41.
    EXPECT_DOUBLE_EQ(std::fmod(second_row->point.x() - all[0].point.x() + 41 * 10, 41), 20.5);

    const QRectF exposed(100, 50, 60, 30);
    const auto part = watermark_placements(target, block, style, exposed);
    EXPECT_LT(part.size(), all.size());
    for (const WatermarkPlacement& p : part) {
        // Points are centres, so a copy whose centre lies outside the exposed area can still reach
        // into it; one block width and two heights are allowed around it.
        EXPECT_TRUE(exposed.adjusted(-40, -20, 40, 20).contains(p.point));
        // Each partial placement must coincide with one of the full layout, or a partial repaint
        // would draw text beside the copies already on screen.
        EXPECT_NE(std::find_if(all.begin(), all.end(), [&](auto& q) { return q.point == p.point; }), all.end());
    }
}

TEST(Watermark, DiamondLinesFollowTheLineStyleAndTheCellSize)
{
    WatermarkStyle style;
    style.layout = "diamond";
    style.spacing = 40;
    const QRectF target(0, 0, 300, 300);
    // The last argument says whether lines are wanted. Here spacing 40 leaves room for them, so it
    // alone decides.
    EXPECT_FALSE(diamond_placements(target, {60, 20}, style, {}, true).lines.empty());
    EXPECT_TRUE(diamond_placements(target, {60, 20}, style, {}, false).lines.empty());
    style.spacing = 0; // the text fills its cell: no room for lines
    const DiamondLayout crowded = diamond_placements(target, {60, 60}, style, {}, true);
    EXPECT_FALSE(crowded.placements.empty());
    EXPECT_TRUE(crowded.lines.empty());
}

TEST(Watermark, ImageGetsTheTextAndEmptyTextLeavesItAlone)
{
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::white);
    WatermarkStyle style;
    style.layout = "center";
    style.opacity = 1;
    style.color = "#000000";
    const QImage marked = watermark_image(picture, "XXXX", style);
    EXPECT_EQ(marked.format(), QImage::Format_ARGB32_Premultiplied);
    // QRect's bottom() and right() are the last row and column inside it, hence the inclusive
    // loops. Black at full opacity makes the glyphs fall below the mid grey limit.
    const auto dark_pixels = [&](const QRect& area) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += qGray(marked.pixel(x, y)) < 128;
        return count;
    };
    EXPECT_GT(dark_pixels(QRect(60, 35, 80, 30)), 20); // the text in the middle
    EXPECT_EQ(dark_pixels(QRect(0, 0, 200, 20)), 0);   // nothing near the edge
    // QImage equality includes the format, so empty text must also skip the conversion to
    // premultiplied ARGB seen above.
    EXPECT_EQ(watermark_image(picture, "", style), picture);
}

TEST(Watermark, OneItemPerSceneFollowsTheSelectionAndAddsOneUndoStep)
{
    set_auto(false, false, "Shot $yyyy$");
    auto scene = velqa::test::make_scene({400, 300}, false);
    scene->selection_model()->set_rect(QRectF(10, 20, 200, 100));
    WatermarkItem* item = add_watermark(scene.get(), true);
    ASSERT_TRUE(item);
    // A second add returns the existing item and pushes no command, so the undo count stays at
    // one.
    EXPECT_EQ(add_watermark(scene.get(), true), item);
    EXPECT_EQ(scene->undo_stack()->count(), 1);
    EXPECT_EQ(scene->undo_stack()->command(0)->text(), "Add Watermark");
    EXPECT_EQ(item->boundingRect(), QRectF(10, 20, 200, 100));
    // Qt's default hit testing goes by shape(), so an empty one lets clicks reach what lies
    // beneath the watermark.
    EXPECT_TRUE(item->shape().isEmpty());
    EXPECT_EQ(item->zValue(), 50);
    scene->selection_model()->set_rect(QRectF(30, 30, 100, 100));
    EXPECT_EQ(item->boundingRect(), QRectF(30, 30, 100, 100));

    // A restyle keeps the time; a new text takes a new one.
    const QDateTime made = item->timestamp();
    // The clamped size must arrive in three places: the returned style, the item and the stored
    // settings.
    const WatermarkStyle style = apply_watermark_style(scene.get(), {{"font_size", "100"}});
    EXPECT_EQ(style.font_size, 96);
    EXPECT_EQ(item->style().font_size, 96);
    EXPECT_EQ(load_watermark_style(scene->settings()).font_size, 96);
    EXPECT_EQ(item->timestamp(), made);
    set_watermark_text(scene.get(), "by $$me");
    EXPECT_EQ(item->display_text(), "by $me");
    // The setting keeps the raw text, placeholders and doubled dollars included, so that it can be
    // expanded again for a later capture.
    EXPECT_EQ(watermark_text_setting(scene->settings()), "by $$me");
    // Not strictly later, because the clock may not have advanced between the two calls.
    EXPECT_GE(item->timestamp(), made);

    scene->save_watermark_state();
    EXPECT_TRUE(scene->settings()->screenshot_watermark_last_on());
    // One undo removes the item, so the restyle and the new text added no steps of their own. The
    // state saved next then records that the scene has no watermark.
    scene->undo_stack()->undo();
    EXPECT_EQ(find_watermark_item(scene.get()), nullptr);
    scene->save_watermark_state();
    EXPECT_FALSE(scene->settings()->screenshot_watermark_last_on());
    // Puts the stored font size back to 24 for later tests; this works with no watermark in the
    // scene.
    apply_watermark_style(scene.get(), {{"font_size", 24}});
}

TEST(Watermark, NextCaptureRepeatsTheLastWatermarkOnlyWhenAskedAndItHadOne)
{
    QImage picture(120, 60, QImage::Format_RGB32);
    picture.fill(Qt::white);
    const struct {
        bool enabled;
        bool last_on;
        const char* text;
        const char* expected;
    } cases[] = {
        {true, true, "Shot $yyyy$", "Shot 2024"},
        {true, false, "Shot $yyyy$", ""},
        {false, true, "Shot $yyyy$", ""},
        {true, true, "", ""},
    };
    for (const auto& c : cases) {
        set_auto(c.enabled, c.last_on, c.text);
        ToolSettingsManager* settings = ToolSettingsManager::instance();
        const QString text = expand_watermark_text(auto_watermark_text(settings), kMay6);
        EXPECT_EQ(text, QString(c.expected)) << c.enabled << c.last_on << c.text;
        const QImage result = apply_auto_watermark(picture, settings, kMay6);
        // The picture must come back unchanged exactly when the text is empty, which ties the
        // drawing to the same decision as auto_watermark_text.
        EXPECT_EQ(result == picture, text.isEmpty());
    }
    // Leaves the automatic watermark off for whatever test runs next in this process.
    set_auto(false, false, "");
}
