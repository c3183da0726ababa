// The history window's clipboard theme manager, selection bar and group bar over a real store:
// the stored theme id, the count strip and its colours, the group buttons that fit, the overflow
// menu, switching groups cyclically and the indicator edge of each position.
#include "clipboard/history/clipboard_controller.h"
#include "clipboard/history/group_bar.h"
#include "clipboard/history/selection_bar.h"
#include "clipboard/theme/theme_manager.h"
#include "tests/clipboard/manager_fixture.h"
#include "ui/i18n.h"
#include "ui/ui_scale_manager.h"
#include "wait_until.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

using namespace velqa::clipboard;
using velqa::test::wait_until;

namespace {

class ThemeManagerTest : public velqa::test::ManagerTest {};

TEST_F(ThemeManagerTest, AnUnknownStoredIdStartsLightAndStaysStored)
{
    world().settings->store_value("clipboard/theme", "Midnight");
    const ThemeManager manager;
    EXPECT_EQ(manager.theme().name, "light");
    EXPECT_EQ(manager.theme().colors, ThemeColors{});
    EXPECT_EQ(world().settings->clipboard_theme(), "Midnight");

    world().settings->store_value("clipboard/theme", "pink");
    EXPECT_EQ(ThemeManager().theme().name, "pink");
}

TEST_F(ThemeManagerTest, SetThemeStoresAndSignalsEvenForTheCurrentOne)
{
    ThemeManager manager;
    QSignalSpy changed(&manager, &ThemeManager::theme_changed);
    ASSERT_TRUE(manager.set_theme("purple"));
    ASSERT_TRUE(manager.set_theme("purple"));
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(changed.at(1).at(0).value<Theme>().name, "purple");
    EXPECT_EQ(world().settings->clipboard_theme(), "purple");

    for (const char* refused : {"", "Purple", " dark", "midnight"}) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(manager.set_theme(QString::fromLatin1(refused)));
    }
    EXPECT_EQ(changed.size(), 2);
    EXPECT_EQ(manager.theme().name, "purple");
    EXPECT_EQ(world().settings->clipboard_theme(), "purple");
}

TEST(ThemePresets, GreenKeepsTheLightDefaultsWhereItsPaletteIsSilent)
{
    const Theme green = *find_theme("green");
    EXPECT_EQ(green.colors.*kThemeColorFields[9], "#CCCCCC");
    EXPECT_EQ(green.colors.*kThemeColorFields[25], "#4DAF50");
    EXPECT_EQ(green.colors.*kThemeColorFields[17], "#66BB6A");
}

TEST(SelectionBar, TheCountShowsOrHidesTheBar)
{
    QWidget host;
    auto* bar = new SelectionBar(&host);
    host.show();
    EXPECT_FALSE(bar->isVisible());
    bar->set_count(1);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->count_label()->text(), "1 selected");
    bar->set_count(12);
    EXPECT_EQ(bar->count_label()->text(), "12 selected");
    for (int hidden : {0, -3}) {
        bar->set_count(hidden);
        EXPECT_FALSE(bar->isVisible());
    }
    bar->retranslate();
    EXPECT_FALSE(bar->isVisible()) << "retranslating keeps a bar without marks hidden";
}

TEST(SelectionBar, TheThemesIndicatorColoursTheBarAndThePasteText)
{
    SelectionBar bar;
    for (const auto& [id, colour] : {std::pair{"dark", "#007ACC"}, std::pair{"green", "#4CAF50"}}) {
        SCOPED_TRACE(id);
        bar.apply_theme(*find_theme(id));
        EXPECT_TRUE(bar.styleSheet().contains(QStringLiteral("#selection_bar { background: %1; }").arg(colour)));
        EXPECT_TRUE(
            bar.styleSheet().contains(QStringLiteral("#selection_paste { background: white; color: %1;").arg(colour)));
    }
}

TEST(SelectionBar, ClickingAButtonSignalsAndLeavesTheFocusWhereItWas)
{
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    auto* focused = new QPushButton("list", &host);
    auto* bar = new SelectionBar(&host);
    layout->addWidget(focused);
    layout->addWidget(bar);
    bar->set_count(2);
    host.show();
    host.activateWindow();
    focused->setFocus();
    ASSERT_TRUE(wait_until([&] { return focused->hasFocus(); }));
    QSignalSpy paste(bar, &SelectionBar::paste_requested);
    QSignalSpy save(bar, &SelectionBar::save_requested);
    QSignalSpy more(bar, &SelectionBar::more_requested);
    QSignalSpy exit(bar, &SelectionBar::exit_requested);
    bar->paste_button()->click();
    bar->save_button()->click();
    bar->more_button()->click();
    bar->exit_button()->click();
    EXPECT_EQ(paste.size() + save.size() + more.size() + exit.size(), 4);
    EXPECT_EQ(paste.size(), 1);
    EXPECT_EQ(exit.size(), 1);
    EXPECT_TRUE(focused->hasFocus());
    for (QWidget* button : {static_cast<QWidget*>(bar->paste_button()), static_cast<QWidget*>(bar->exit_button())})
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
}

class GroupBarTest : public velqa::test::ManagerTest {
  protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        velqa::UIScaleManager::instance()->set_percent(100);
        controller = std::make_unique<ClipboardController>(&manager());
    }

    qint64 group(const QString& name, int type = 0, const QString& icon = QStringLiteral("⭐"))
    {
        const auto id = manager().create_group(name, std::nullopt, icon, type, std::nullopt);
        EXPECT_TRUE(id);
        return id.value_or(0);
    }

    // A bar on its own window, length pixels long.
    GroupBar* bar_of_length(int length, const QString& position = QStringLiteral("top"))
    {
        host = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(host.get());
        column->setContentsMargins(0, 0, 0, 0);
        auto* row = new QHBoxLayout;
        column->addLayout(row);
        auto* content = new QWidget(host.get());
        row->addWidget(content, 1);
        auto* bar = new GroupBar(controller.get(), *find_theme("light"), position, host.get());
        bar->set_host_layouts(row, content, column);
        host->resize(position == QLatin1String("top") ? length : 400, position == QLatin1String("top") ? 400 : length);
        host->show();
        wait_until([&] { return host->isVisible() && (position == "top" ? bar->width() : bar->height()) == length; });
        bar->refresh();
        return bar;
    }

    std::unique_ptr<ClipboardController> controller;
    std::unique_ptr<QWidget> host;
};

TEST_F(GroupBarTest, WithoutGroupsOnlyTheHistoryAndCloseButtonsShowAndSwitchingDoesNothing)
{
    GroupBar* bar = bar_of_length(400);
    EXPECT_TRUE(bar->group_buttons().isEmpty());
    EXPECT_EQ(bar->overflow_button(), nullptr);
    EXPECT_TRUE(bar->history_button()->isChecked());
    QSignalSpy switched(bar, &GroupBar::group_switched);
    bar->switch_group(1);
    bar->switch_group(-1);
    EXPECT_TRUE(switched.isEmpty());
}

TEST_F(GroupBarTest, GroupsThatDoNotFitGoToTheOverflowMenuWithoutHiddenOnes)
{
    for (int i = 0; i < 5; ++i)
        group(QStringLiteral("G%1").arg(i));
    group(QStringLiteral("secret"), 2);
    // (length - 78 - 83) / 38 = 3 at 275 px.
    GroupBar* bar = bar_of_length(275);
    ASSERT_EQ(bar->group_buttons().size(), 3);
    ASSERT_NE(bar->overflow_button(), nullptr);
    EXPECT_EQ(bar->overflow_button()->toolTip(), "More groups (2)");
    QList<QAction*> actions = bar->build_overflow_actions(bar);
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("⭐  G3"));

    // Chosen from the menu, a group takes the last visible place.
    QSignalSpy switched(bar, &GroupBar::group_switched);
    QObject::connect(bar, &GroupBar::group_switched, bar,
                     [bar](std::optional<qint64> id) { bar->set_current_group(id); });
    actions[1]->trigger();
    ASSERT_EQ(switched.size(), 1);
    ASSERT_EQ(bar->group_buttons().size(), 3);
    EXPECT_EQ(bar->group_buttons().back()->toolTip(), "G4");
    EXPECT_TRUE(bar->group_buttons().back()->isChecked());
    EXPECT_EQ(bar->overflow_groups().front().name, "G2");
}

TEST_F(GroupBarTest, ThreeHiddenByLengthShowMoreGroupsThree)
{
    for (int i = 0; i < 3; ++i)
        group(QStringLiteral("G%1").arg(i));
    GroupBar* bar = bar_of_length(170); // capacity 0
    EXPECT_TRUE(bar->group_buttons().isEmpty());
    ASSERT_NE(bar->overflow_button(), nullptr);
    EXPECT_EQ(bar->overflow_button()->toolTip(), "More groups (3)");
}

TEST_F(GroupBarTest, SwitchingRunsCyclicallyThroughHistoryAndGroups)
{
    const qint64 first = group("A");
    const qint64 second = group("B", 0, QString());
    GroupBar* bar = bar_of_length(400);
    ASSERT_EQ(bar->group_buttons().size(), 2);
    EXPECT_EQ(bar->group_buttons()[1]->text(), "📁") << "an empty icon shows a folder";
    QList<std::optional<qint64>> seen;
    QObject::connect(bar, &GroupBar::group_switched, bar, [&](std::optional<qint64> id) {
        seen << id;
        bar->set_current_group(id);
    });
    bar->switch_group(-1);
    bar->switch_group(-1);
    bar->switch_group(-1);
    bar->switch_group(1);
    EXPECT_EQ(seen, (QList<std::optional<qint64>>{second, first, std::nullopt, first}));
    EXPECT_TRUE(bar->group_buttons()[0]->isChecked());
    EXPECT_FALSE(bar->history_button()->isChecked());

    // The checked button clicked again switches to the same group, which stays checked.
    bar->group_buttons()[0]->click();
    EXPECT_EQ(seen.back(), first);
    EXPECT_TRUE(bar->group_buttons()[0]->isChecked());
}

TEST_F(GroupBarTest, EachPositionPutsTheIndicatorOnTheEdgeFacingTheContent)
{
    group("A");
    for (const auto& [position, edge] :
         {std::pair{"top", Qt::BottomEdge}, std::pair{"left", Qt::LeftEdge}, std::pair{"right", Qt::RightEdge}}) {
        SCOPED_TRACE(position);
        GroupBar* bar = bar_of_length(400, QString::fromLatin1(position));
        EXPECT_EQ(bar->history_button()->indicator_edge(), edge);
        const QSize size = bar->history_button()->size();
        EXPECT_EQ(size, QString(position) == "top" ? QSize(34, 41) : QSize(41, 34));
        const QRect mark = bar->history_button()->indicator_rect();
        if (edge == Qt::BottomEdge)
            EXPECT_EQ(mark, QRect(8, size.height() - 4, size.width() - 16, 4));
        else
            EXPECT_EQ(mark.width(), 4);
    }
}

} // namespace
