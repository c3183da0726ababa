// The manage dialog's option cards, card grid, group-type icons and text labels.
#include "clipboard/manage/hint_label.h"
#include "clipboard/manage/option_card.h"
#include "memory_kit_settings.h"
#include "ui/color_text.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>

#include <memory>

using namespace velqa;
using namespace velqa::clipboard;

namespace {

QList<QWidget*> make_cards(int count, const QString& description = QStringLiteral("A short description"))
{
    QList<QWidget*> cards;
    const QString keys[] = {group_type_key_normal(), group_type_key_file(), group_type_key_hidden(),
                            group_type_key_filter()};
    for (int i = 0; i < count; ++i)
        cards << new OptionCard(QStringLiteral("Type %1").arg(i), description, keys[i % 4]);
    return cards;
}

struct Cell {
    int x, y, width;
};

QList<Cell> cells_of(const CardGrid& grid)
{
    QList<Cell> cells;
    for (const QWidget* card : grid.cards())
        if (!card->isHidden())
            cells.append({card->x(), card->y(), card->width()});
    return cells;
}

class OptionCards : public ::testing::Test {
  protected:
    void SetUp() override
    {
        UIThemeManager::instance()->init(&settings, qApp);
        UIThemeManager::instance()->set_mode("light", false);
    }
    void TearDown() override
    {
        UIThemeManager::instance()->set_mode("light", false);
        DialogScaleManager::instance()->set_percent(100);
    }
    test::MemoryKitSettings settings;
};

TEST_F(OptionCards, GridDropsToTwoColumnsWhenFourWouldCutTheTexts)
{
    CardGrid grid(make_cards(4));
    const int preferred = grid.preferred_card_width();
    const int spacing = grid.spacing();
    ASSERT_EQ(spacing, 10);
    const int card_height = grid.cards().first()->sizeHint().height();
    ASSERT_EQ(card_height, 62);
    EXPECT_EQ(grid.height(), card_height) << "four cards start as one row";
    grid.show();

    grid.resize(4 * preferred + 3 * spacing, 1);
    EXPECT_EQ(grid.height(), card_height);
    const QList<Cell> wide = cells_of(grid);
    EXPECT_EQ(wide[3].x, 3 * (preferred + spacing));
    EXPECT_EQ(wide[3].width, preferred);

    const int narrow = 4 * preferred + 3 * spacing - 4;
    grid.resize(narrow, grid.height());
    const QList<Cell> two = cells_of(grid);
    const int half = (narrow - spacing) / 2;
    EXPECT_EQ(two[1].x, half + spacing);
    EXPECT_EQ(two[2].x, 0);
    EXPECT_EQ(two[2].y, card_height + spacing);
    EXPECT_EQ(two[3].width, half);
    EXPECT_EQ(grid.height(), 2 * card_height + spacing);

    // Far too narrow for even two columns: still two, never one.
    grid.resize(preferred, grid.height());
    EXPECT_EQ(cells_of(grid)[1].y, 0);
    EXPECT_EQ(grid.height(), 2 * card_height + spacing);
}

TEST_F(OptionCards, HiddenCardsTakeNoCell)
{
    QList<QWidget*> cards = make_cards(4);
    cards[1]->hide();
    CardGrid grid(cards);
    grid.show();
    grid.resize(4 * grid.preferred_card_width() + 40, 1);
    const QList<Cell> cells = cells_of(grid);
    ASSERT_EQ(cells.size(), 3);
    const int width = (grid.width() - 2 * grid.spacing()) / 3;
    EXPECT_EQ(cells[2].x, 2 * (width + grid.spacing()));
    EXPECT_EQ(grid.height(), 62);

    QList<QWidget*> hidden = make_cards(2);
    for (QWidget* card : hidden)
        card->hide();
    CardGrid empty(hidden);
    empty.show();
    EXPECT_EQ(empty.height(), 0);
    empty.resize(300, 10);
    EXPECT_EQ(empty.height(), 0);
}

TEST_F(OptionCards, SizesFollowTheDialogScale)
{
    DialogScaleManager::instance()->set_percent(150);
    OptionCard card("Title", "Description", {});
    EXPECT_EQ(card.sizeHint(), QSize(225, 93));
    EXPECT_EQ(card.minimumSizeHint(), QSize(144, 93));
    CardGrid grid(make_cards(1));
    EXPECT_EQ(grid.spacing(), 15);
    EXPECT_EQ(grid.sizeHint().width(), 900);
}

QImage painted(OptionCard& card)
{
    QImage image(card.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    card.render(&image);
    return image;
}

TEST_F(OptionCards, CheckedCardsShowTheAccentOutlineAndHoverTintsOnlyUncheckedOnes)
{
    OptionCard card("Normal", "Everything copied", group_type_key_normal());
    card.resize(200, 62);
    const QPoint edge(1, 31);
    const QPoint inside(100, 3);
    const QImage plain = painted(card);
    card.setAttribute(Qt::WA_UnderMouse, true);
    const QImage hovered = painted(card);
    EXPECT_NE(plain.pixel(inside), hovered.pixel(inside)) << "an unchecked card under the mouse is tinted";

    card.setChecked(true);
    const QImage checked_hovered = painted(card);
    card.setAttribute(Qt::WA_UnderMouse, false);
    const QImage checked = painted(card);
    EXPECT_EQ(checked_hovered.pixel(inside), checked.pixel(inside)) << "no tint on a checked card";
    const QColor accent = parse_color(theme_tokens().accent);
    EXPECT_EQ(QColor(checked.pixel(edge)), accent);
    EXPECT_NE(QColor(plain.pixel(edge)), accent);
}

TEST_F(OptionCards, DisabledCardsShowTheArrowAndTheDisabledColours)
{
    OptionCard card("Normal", "Everything copied", {});
    card.resize(200, 62);
    EXPECT_EQ(card.cursor().shape(), Qt::PointingHandCursor);
    const QImage enabled = painted(card);
    card.setEnabled(false);
    EXPECT_EQ(card.cursor().shape(), Qt::ArrowCursor);
    EXPECT_NE(painted(card), enabled);
    card.setEnabled(true);
    EXPECT_EQ(card.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(painted(card), enabled);
}

TEST_F(OptionCards, IconRenderersAreCachedPerKeyAndOpaqueColour)
{
    QImage image(24, 24, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const int before = group_type_icon_renderer_count();
    render_group_type_icon(&painter, QRectF(0, 0, 24, 24), "cache-test", QColor("#123456"));
    render_group_type_icon(&painter, QRectF(0, 0, 24, 24), "cache-test", QColor("#654321"));
    EXPECT_EQ(group_type_icon_renderer_count(), before + 2);
    // The disabled colour's alpha is dropped: the same renderer as the opaque colour.
    render_group_type_icon(&painter, QRectF(0, 0, 24, 24), "cache-test", parse_color("rgba(18, 52, 86, 0.361)"));
    render_group_type_icon(&painter, QRectF(0, 0, 24, 24), "cache-test", QColor("#123456"));
    EXPECT_EQ(group_type_icon_renderer_count(), before + 2);
    painter.end();
    // Something was drawn, opaque, in the icon's colour.
    bool drew = false;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            drew = drew || qAlpha(image.pixel(x, y)) == 255;
    EXPECT_TRUE(drew);
}

TEST_F(OptionCards, EachKeyDrawsItsOwnPicture)
{
    const auto picture = [](const QString& key) {
        QImage image(48, 48, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        render_group_type_icon(&painter, QRectF(0, 0, 48, 48), key, Qt::black);
        return image;
    };
    const QImage folder = picture(group_type_key_normal());
    EXPECT_EQ(picture("anything else"), folder);
    EXPECT_NE(picture(group_type_key_file()), folder);
    EXPECT_NE(picture(group_type_key_hidden()), folder);
    EXPECT_NE(picture(group_type_key_filter()), folder);
    EXPECT_NE(picture(group_type_key_filter()), picture(group_type_key_hidden()));
}

TEST_F(OptionCards, HintLabelsGrowWithTheirTextAndFollowTheTheme)
{
    std::unique_ptr<QLabel> hint(make_hint_label(
        QStringLiteral("A long hint that certainly needs more than one line when the label is narrow enough.")));
    EXPECT_TRUE(hint->wordWrap());
    EXPECT_EQ(hint->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    hint->show();
    hint->resize(600, 10);
    const int wide = hint->sizeHint().height();
    EXPECT_EQ(wide, hint->heightForWidth(600));
    hint->resize(80, 10);
    EXPECT_GT(hint->sizeHint().height(), wide);
    EXPECT_EQ(hint->minimumSizeHint().height(), hint->heightForWidth(80));
    EXPECT_TRUE(hint->styleSheet().contains(theme_tokens().text_secondary));

    std::unique_ptr<QLabel> section(make_section_label(QStringLiteral("Name"), true));
    std::unique_ptr<QLabel> flush(make_section_label(QStringLiteral("Type"), false));
    EXPECT_EQ(section->contentsMargins(), QMargins(0, 12, 0, 2));
    EXPECT_EQ(flush->contentsMargins(), QMargins(0, 0, 0, 2));
    EXPECT_TRUE(section->styleSheet().startsWith(
        QStringLiteral("font-size: 14px; color: %1; background: transparent; font-weight: 600; font-family: ")
            .arg(theme_tokens().text_primary)));

    UIThemeManager::instance()->set_mode("dark", false);
    EXPECT_TRUE(section->styleSheet().contains(QStringLiteral("color: #FFFFFF;")));
    EXPECT_TRUE(hint->styleSheet().contains(theme_tokens().text_secondary));
}

} // namespace
