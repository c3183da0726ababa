// The page outline over a real side navigation and scrolling pages of card groups: which groups
// it lists and when, which one it marks while scrolling, how a click scrolls (also with
// animations switched off), and the jumps to another page and the expansion of unbuilt pages.
#include "settings_dialog/page_outline.h"
#include "tests/support/wait_until.h"

#include "platform/fake/fake_animation_preference.h"
#include "settings_dialog/settings_page_kit.h"
#include "ui/kit/motion.h"
#include "ui/kit/navigation_panel.h"
#include "ui/ui_scale_manager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "tests/support/print_qstring.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace velqa::test {
namespace {

// A page of titled groups, each holding a card of a given height, under a scroll area of 300 px.
struct Page {
    // Nothing here is owned: the scroll area belongs to the parent widget, and the content with
    // its groups belongs to the scroll area. The pointers are good as long as that parent lives.
    QScrollArea* area = nullptr;
    QWidget* content = nullptr;
    QVBoxLayout* layout = nullptr;
    std::vector<SettingCardGroup*> groups;

    Page(QWidget* parent, const QStringList& titles, int group_height)
    {
        area = new QScrollArea(parent);
        area->setWidgetResizable(true);
        area->setFixedSize(400, 300);
        content = new QWidget;
        layout = new QVBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        for (const QString& title : titles) {
            auto* group = new SettingCardGroup(title, content);
            auto* card = new QWidget(group);
            card->setFixedHeight(group_height);
            group->addSettingCard(card);
            layout->addWidget(group);
            groups.push_back(group);
        }
        // The stretch takes up spare height, so on a page shorter than the view the groups keep
        // their own size and stay at the top.
        layout->addStretch(1);
        area->setWidget(content);
    }
    // Measured in the content's coordinates, so the result is also the scroll value that puts the
    // group at the upper edge. It is meaningful only after a layout.
    int top(int index) const { return groups[index]->mapTo(content, QPoint(0, 0)).y(); }
};

class Outline : public ::testing::Test {
  protected:
    Outline()
    {
        window.resize(700, 320);
        auto* row = new QHBoxLayout(&window);
        navigation = new NavigationInterface(&window);
        navigation->setFixedWidth(240);
        // "plain" never gets a page in these tests, so the lookup below answers null for it.
        for (const char* key : {"first", "second", "plain"})
            navigation->addItem(QString::fromLatin1(key), FluentIcon::Info, QString::fromLatin1(key));
        row->addWidget(navigation);
        outline = new PageOutline(navigation, &window);
        outline->page_for = [this](const QString& key) -> QScrollArea* {
            const auto it = pages.find(key);
            return it == pages.end() ? nullptr : it->second->area;
        };
        // Notes the key, then makes the page current as the dialog would. It does not show the
        // area, so a test that needs a layout has to show it itself.
        outline->open_page = [this](const QString& key) {
            opened << key;
            outline->set_page(pages.at(key)->area, key);
        };
    }
    Page& add_page(const QString& key, const QStringList& titles, int height = 200)
    {
        pages[key] = std::make_unique<Page>(&window, titles, height);
        // The pages are not in the row layout; they are placed by hand to the right of the 240
        // pixel navigation.
        pages[key]->area->move(260, 0);
        return *pages[key];
    }
    void show_page(const QString& key)
    {
        // The areas lie on top of one another, so the others are hidden before the outline is told
        // which page is current.
        for (auto& [name, page] : pages)
            page->area->setVisible(name == key);
        outline->set_page(pages.at(key)->area, key);
    }
    bool settled()
    {
        return wait_until([this] { return !outline->animating(); });
    }
    // Shown and laid out, as a built page of the dialog is.
    bool laid_out(Page& page)
    {
        // A scroll range above zero is the sign that the layout has run. A page that fits its view
        // never gets one, so its test has to wait for something else.
        return wait_until([&page] { return page.area->verticalScrollBar()->maximum() > 0; });
    }

    QWidget window;
    NavigationInterface* navigation = nullptr;
    PageOutline* outline = nullptr;
    std::map<QString, std::unique_ptr<Page>> pages;
    QStringList opened;
};

TEST_F(Outline, ListsTitledGroupsSimplifiedAndSkipsBlankAndHiddenOnes)
{
    Page& page = add_page("first", {"  Alpha \t one\n", "   ", "Beta", "Gamma"});
    // A page that was never shown still has its outline.
    const PageOutline::Collected collected = PageOutline::collect_sections(page.area);
    ASSERT_EQ(collected.sections.size(), 3u);
    EXPECT_EQ(collected.sections[0].title, "Alpha one");
    // The group with the blank title is missing from the sections but still counted among the
    // titled groups, which gives three against four.
    EXPECT_EQ(collected.titled.size(), 4u);

    window.show();
    show_page("first");
    ASSERT_TRUE(wait_until([&] {
        return navigation->subItemTexts("first") == QStringList{"Alpha one", "Beta", "Gamma"};
    }));
    page.groups[2]->hide();
    // Hiding a group reaches the navigation through the event loop, so the shorter list is waited
    // for.
    ASSERT_TRUE(wait_until([&] { return navigation->subItemTexts("first") == QStringList{"Alpha one", "Gamma"}; }));
    page.groups[2]->show();
    EXPECT_TRUE(wait_until([&] {
        return navigation->subItemTexts("first") == QStringList{"Alpha one", "Beta", "Gamma"};
    }));
}

TEST_F(Outline, TheSectionInViewIsCurrentAndTheLastOneAtTheBottom)
{
    Page& page = add_page("first", {"A", "B", "C", "D"}, 250);
    // A short last group never reaches the threshold, even at the bottom.
    page.groups[3]->cards.first()->setFixedHeight(10);
    window.show();
    show_page("first");
    ASSERT_TRUE(wait_until([&] { return outline->current_sections().size() == 4; }));
    ASSERT_TRUE(laid_out(page));
    QScrollBar* bar = page.area->verticalScrollBar();
    EXPECT_EQ(outline->current_index(), 0);
    bar->setValue(page.top(1) + 5);
    EXPECT_EQ(outline->current_index(), 1);
    bar->setValue(bar->maximum());
    // D's top lies far below value + threshold: the bottom still makes it current.
    ASSERT_GT(page.top(3), bar->maximum() + dialog_px(12) + dialog_px(40));
    EXPECT_EQ(outline->current_index(), 3);
    EXPECT_EQ(navigation->currentSubIndex, 3);
    EXPECT_EQ(navigation->currentSubKey, "first");
}

TEST_F(Outline, APageThatDoesNotScrollMarksTheLastSectionNearTheTop)
{
    // Cards of no height leave little more than the titles, so the three groups fit into 300
    // pixels.
    Page& page = add_page("first", {"A", "B", "C"}, 0);
    window.show();
    show_page("first");
    ASSERT_TRUE(wait_until([&] { return outline->current_sections().size() == 3 && page.top(1) > 0; }));
    ASSERT_EQ(page.area->verticalScrollBar()->maximum(), 0);
    // The last top within 12 + 40 of the top; the first when none is.
    const int threshold = dialog_px(12) + dialog_px(40);
    int expected = 0;
    for (int i = 0; i < 3; ++i)
        if (page.top(i) <= threshold)
            expected = i;
    // Without a scroll range the bar stands at its start and its end at once. With C below the
    // threshold, a rule that takes the last section at the end of the bar would give the wrong
    // answer here.
    ASSERT_GT(page.top(2), threshold);
    EXPECT_EQ(outline->current_index(), expected);
}

TEST_F(Outline, WithAnimationsOffAClickScrollsInOneStep)
{
    // The preference holds for the whole process, so the test puts the usual one back with null as
    // its last step.
    motion::use_animation_preference(std::make_unique<platform::FakeAnimationPreference>(false));
    Page& page = add_page("first", {"A", "B", "C", "D"}, 250);
    window.show();
    show_page("first");
    ASSERT_TRUE(wait_until([&] { return outline->current_sections().size() == 4; }));
    ASSERT_TRUE(laid_out(page));
    emit navigation->subItemClicked("first", 2);
    // The clicked section is marked at once, before any scrolling has happened.
    EXPECT_EQ(outline->current_index(), 2);
    // The scroll still runs as an animation, but of one millisecond, so its end has to be waited
    // for before the bar is read.
    EXPECT_EQ(outline->animation_duration(), 1);
    ASSERT_TRUE(settled());
    EXPECT_EQ(page.area->verticalScrollBar()->value(), page.top(2) - dialog_px(12));
    EXPECT_EQ(outline->current_index(), 2);
    motion::use_animation_preference(nullptr);
}

TEST_F(Outline, AUserScrollEndsTheFixedSectionAndTheAnimation)
{
    motion::use_animation_preference(std::make_unique<platform::FakeAnimationPreference>(true));
    Page& page = add_page("first", {"A", "B", "C", "D"}, 250);
    window.show();
    show_page("first");
    ASSERT_TRUE(wait_until([&] { return outline->current_sections().size() == 4; }));
    ASSERT_TRUE(laid_out(page));
    emit navigation->subItemClicked("first", 3);
    EXPECT_TRUE(outline->animating());
    // Moving the bar directly stands for the user's scroll. It must stop the running animation and
    // release the clicked section D; at 5 the view is still within A.
    page.area->verticalScrollBar()->setValue(5);
    EXPECT_FALSE(outline->animating());
    EXPECT_EQ(outline->current_index(), 0);
    motion::use_animation_preference(nullptr);
}

TEST_F(Outline, ASubItemOfAnotherPageOpensItThereOrNowhereWhenTheTitleIsGone)
{
    motion::use_animation_preference(std::make_unique<platform::FakeAnimationPreference>(false));
    add_page("first", {"A", "B"});
    Page& second = add_page("second", {"X", "Y", "Z"});
    window.show();
    show_page("first");
    // The second page is not current, so its list in the navigation has to be asked for.
    outline->refresh_item("second");
    ASSERT_EQ(navigation->subItemTexts("second"), (QStringList{"X", "Y", "Z"}));
    second.area->show();
    ASSERT_TRUE(laid_out(second));
    emit navigation->subItemClicked("second", 1);
    EXPECT_EQ(opened, QStringList{"second"});
    // The page is opened during the click, but the scroll to Y may follow later, so both the mark
    // and the end of the animation are waited for.
    ASSERT_TRUE(wait_until([&] { return outline->current_index() == 1 && !outline->animating(); }));
    EXPECT_EQ(second.area->verticalScrollBar()->value(), second.top(1) - dialog_px(12));

    show_page("first");
    // The list was made while this group was called Z. After the change no group carries that
    // title, so the click has nowhere to go.
    second.groups[2]->title_label->setText("Renamed");
    second.area->verticalScrollBar()->setValue(0);
    emit navigation->subItemClicked("second", 2);
    // Events are run twice so that a jump put off to the event loop would have happened before the
    // bar is checked.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(second.area->verticalScrollBar()->value(), 0);
    motion::use_animation_preference(nullptr);
}

TEST_F(Outline, TwoArrowClicksOnAnUnbuiltPageLeaveItCollapsed)
{
    add_page("first", {"A"});
    add_page("second", {"X", "Y"});
    std::vector<std::function<void()>> waiting;
    // Loading is held back: the callbacks are kept, and the test decides when the page counts as
    // built.
    outline->load_page = [&waiting](const QString&, std::function<void()> done) { waiting.push_back(std::move(done)); };
    window.show();
    show_page("first");
    emit navigation->arrowClicked("second");
    emit navigation->arrowClicked("second");
    // The second click takes back the wish to expand but asks for no second load. When the load
    // ends, the latest wish counts and the item stays closed.
    ASSERT_EQ(waiting.size(), 1u);
    waiting.front()();
    EXPECT_FALSE(navigation->isItemExpanded("second"));

    emit navigation->arrowClicked("second");
    ASSERT_EQ(waiting.size(), 2u);
    waiting.back()();
    EXPECT_TRUE(navigation->isItemExpanded("second"));
    EXPECT_EQ(navigation->subItemTexts("second"), (QStringList{"X", "Y"}));
}

TEST_F(Outline, WidgetsInsideASectionFindIt)
{
    Page& page = add_page("first", {"A", "B", "C", "D"}, 250);
    auto* inside = new QLabel("inside", page.groups[2]);
    window.show();
    show_page("first");
    outline->select_section_of(inside);
    EXPECT_EQ(outline->current_index(), 2);
    // Selecting marks the section without moving the page, although C lies well below the view.
    EXPECT_EQ(page.area->verticalScrollBar()->value(), 0);
    // Neither null nor a widget outside all sections may change anything, so the mark stays on C.
    outline->scroll_to_section_of(nullptr);
    outline->select_section_of(&window);
    EXPECT_EQ(outline->current_index(), 2);
}

} // namespace
} // namespace velqa::test
