// The window kit's pure rules: the border hit test, the button row's role order, the link
// check of message dialogs, the badge colour table and the rounding of fold durations.
#include "ui/kit/fluent_dialog.h"
#include "ui/kit/fold_box.h"
#include "ui/kit/frameless_window.h"
#include "ui/kit/setting_cards.h"
#include "ui/kit/standard_dialog.h"
#include "ui/kit/switch_button.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velqa {
namespace {

TEST(FrameHitTest, CornersFirstThenEdgesWithStrictNearEdges)
{
    // Window 100..300 x 50..250 (right and bottom exclusive), border 5.
    struct Case {
        int x, y, hit;
    } const cases[] = {
        {100, 50, kHitTopLeft}, {299, 50, kHitTopRight},     {100, 249, kHitBottomLeft}, {299, 249, kHitBottomRight},
        {104, 150, kHitLeft},   {105, 150, kHitNone},        {295, 150, kHitRight},      {294, 150, kHitNone},
        {200, 54, kHitTop},     {200, 55, kHitNone},         {200, 245, kHitBottom},     {200, 244, kHitNone},
        {104, 54, kHitTopLeft}, {295, 245, kHitBottomRight}, {200, 150, kHitNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(frame_hit_test(c.x, c.y, 100, 50, 300, 250, 5), c.hit);
    }
}

TEST(FrameHitTest, EveryBorderAnswerMapsToItsWindowEdges)
{
    EXPECT_EQ(frame_hit_edges(kHitNone), Qt::Edges());
    EXPECT_EQ(frame_hit_edges(kHitTopLeft), Qt::TopEdge | Qt::LeftEdge);
    EXPECT_EQ(frame_hit_edges(kHitBottomRight), Qt::BottomEdge | Qt::RightEdge);
    for (int hit :
         {kHitLeft, kHitRight, kHitTop, kHitBottom, kHitTopLeft, kHitTopRight, kHitBottomLeft, kHitBottomRight})
        EXPECT_NE(frame_hit_edges(hit), Qt::Edges()) << hit;
}

TEST(DialogButtonRow, RoleOrderTable)
{
    using B = QDialogButtonBox;
    const std::pair<int, int> table[] = {
        {B::ResetRole, 0}, {B::YesRole, 1},      {B::AcceptRole, 2}, {B::DestructiveRole, 4},
        {B::NoRole, 5},    {B::ActionRole, 6},   {B::RejectRole, 7}, {B::ApplyRole, 8},
        {B::HelpRole, 9},  {B::InvalidRole, 10}, {42, 10},
    };
    for (const auto& [role, order] : table)
        EXPECT_EQ(DialogButtonRow::role_order(role), order) << role;
}

TEST(MessageLinks, OnlyWebAddressesWithAHostOpen)
{
    const std::pair<const char*, bool> cases[] = {
        {"https://example.org/download", true},
        {"http://example.org", true},
        {"HTTPS://example.org/a?b=c", true},
        {"https://", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org/file", false},
        {"example.org/page", false},
        {"", false},
        {"mailto:someone@example.org", false},
    };
    for (const auto& [address, openable] : cases)
        EXPECT_EQ(is_openable_link(address), openable) << address;
}

TEST(MessageLinks, LabelShowsMarkupAndApostrophesLiterally)
{
    EXPECT_EQ(link_label_html("https://a.example/x?q='<b>&\""),
              "<a href=\"https://a.example/x?q=&#x27;&lt;b&gt;&amp;&quot;\">https://a.example/x?q=&#x27;&lt;b&gt;&amp;"
              "&quot;</a>");
}

TEST(IconBadgeColors, KnownCategoriesAndNeutralFallback)
{
    EXPECT_EQ(icon_badge_colors("capture").light_fill, "#F3E3E3");
    EXPECT_EQ(icon_badge_colors("translate").dark_icon, "#B7A3E3");
    for (const char* other : {"", "unknown", "Capture"})
        EXPECT_EQ(&icon_badge_colors(other), &icon_badge_colors("neutral")) << other;
    EXPECT_EQ(icon_badge_colors("neutral").dark_fill, "rgba(111, 143, 171, 0.20)");
}

TEST(FolderChooser, StartsInTheNearestFolderThatExists)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString existing = root.path();
    const struct {
        QString given;
        QString starts_in;
    } cases[] = {
        {existing, existing},
        {existing + QStringLiteral("/not made/yet"), existing},
        {QDir::toNativeSeparators(existing + QStringLiteral("/missing")), existing},
        {QString(), QDir::homePath()},
        {QStringLiteral("  "), QDir::homePath()},
        {QStringLiteral("relative/folder"), QDir::homePath()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nearest_existing_folder(c.given), QDir(c.starts_in).absolutePath()) << c.given.toStdString();
}

TEST(FoldDurations, RoundHalfAwayFromZero)
{
    const std::pair<double, int> cases[] = {{41.5, 42}, {41.49, 41}, {-0.5, -1}, {0.0, 0}, {-2.4, -2}, {2.5, 3}};
    for (const auto& [x, r] : cases)
        EXPECT_EQ(round_half_away(x), r) << x;
}

TEST(SwitchColours, MixIsLinearPerChannelIncludingAlpha)
{
    const QColor from(0, 100, 200, 0);
    const QColor to(200, 100, 0, 255);
    EXPECT_EQ(mix_colors(from, to, 0), from);
    EXPECT_EQ(mix_colors(from, to, 1), to);
    const QColor half = mix_colors(from, to, 0.5);
    EXPECT_EQ(half.red(), 100);
    EXPECT_EQ(half.blue(), 100);
    EXPECT_NEAR(half.alpha(), 128, 1);
}

TEST(CheckMark, PenWidthFollowsTheBoxButNeverBelowOneAndAHalf)
{
    EXPECT_NEAR(CheckBox::check_pen_width(15), 15.0 / 9.0, 1e-9);
    EXPECT_DOUBLE_EQ(CheckBox::check_pen_width(9), 1.5);
}

} // namespace
} // namespace velqa
