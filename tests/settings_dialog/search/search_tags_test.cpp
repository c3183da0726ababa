// The tags through which a page makes its rows, sub-pages and hidden sections findable: what each
// setter stores, that a tag is read back only when it is the right kind of object, and that a
// tag lives and dies with the widget it is on.
#include "settings_dialog/search/search_tags.h"

#include <QLabel>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace velqa {
namespace {

QObject* stored(const QObject* object, const char* property)
{
    return object->property(property).value<QObject*>();
}

TEST(SearchTags, LabelsNameTheTitleAndOnlyAGivenDescription)
{
    QWidget row;
    auto* title = new QLabel(QStringLiteral("Title"), &row);
    auto* description = new QLabel(QStringLiteral("Description"), &row);

    set_search_labels(&row, title);
    EXPECT_EQ(stored(&row, kSearchTitleProperty), title);
    EXPECT_FALSE(row.property(kSearchDescriptionProperty).isValid());
    EXPECT_EQ(search_tag_label(&row, kSearchTitleProperty), title);
    EXPECT_EQ(search_tag_label(&row, kSearchDescriptionProperty), nullptr);

    set_search_labels(&row, title, description);
    EXPECT_EQ(search_tag_label(&row, kSearchDescriptionProperty), description);
}

TEST(SearchTags, PageLinkCarriesItsFunctionsAndDiesWithTheContainer)
{
    auto container = std::make_unique<QWidget>();
    auto* first = new QWidget(container.get());
    auto* second = new QWidget(container.get());
    QString selected;
    set_search_pages(
        container.get(),
        [first, second] {
            return QList<QWidget*>{first, second};
        },
        {QStringLiteral("a"), QStringLiteral("b")}, [](const QString& key) { return key.toUpper(); },
        [&selected](const QString& key) { selected = key; });

    PageLink* link = search_page_link(container.get());
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->parent(), container.get());
    EXPECT_EQ(link->pages(), (QList<QWidget*>{first, second}));
    EXPECT_EQ(link->keys, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(link->page_title(QStringLiteral("b")), QStringLiteral("B"));
    link->select_page(QStringLiteral("b"));
    EXPECT_EQ(selected, QStringLiteral("b"));

    // Tagging again replaces the link rather than leaving two behind.
    set_search_pages(
        container.get(), [] { return QList<QWidget*>{}; }, {}, [](const QString&) { return QString(); },
        [](const QString&) {});
    EXPECT_NE(search_page_link(container.get()), nullptr);
    const QObjectList children = container->children();
    EXPECT_EQ(std::count_if(children.begin(), children.end(),
                            [](QObject* child) { return dynamic_cast<PageLink*>(child) != nullptr; }),
              1);

    QPointer<QObject> guard = search_page_link(container.get());
    container.reset();
    EXPECT_TRUE(guard.isNull());
}

TEST(SearchTags, RevealerRunsItsFunction)
{
    QWidget body;
    int reveals = 0;
    set_search_reveal(&body, [&reveals] { ++reveals; });
    Revealer* revealer = search_revealer(&body);
    ASSERT_NE(revealer, nullptr);
    EXPECT_EQ(revealer->parent(), &body);
    revealer->reveal();
    EXPECT_EQ(reveals, 1);
}

TEST(SearchTags, MissingOrForeignTagsReadAsNone)
{
    EXPECT_EQ(search_page_link(nullptr), nullptr);
    EXPECT_EQ(search_revealer(nullptr), nullptr);

    QWidget widget;
    EXPECT_EQ(search_page_link(&widget), nullptr);
    EXPECT_EQ(search_revealer(&widget), nullptr);

    // A property that holds some other object, or no object at all, is no tag.
    QObject other;
    widget.setProperty(kSearchPagesProperty, QVariant::fromValue(&other));
    widget.setProperty(kSearchRevealProperty, QStringLiteral("text"));
    widget.setProperty(kSearchTitleProperty, QVariant::fromValue(&other));
    EXPECT_EQ(search_page_link(&widget), nullptr);
    EXPECT_EQ(search_revealer(&widget), nullptr);
    EXPECT_EQ(search_tag_label(&widget, kSearchTitleProperty), nullptr);

    // A page link put where a revealer belongs is not taken for one.
    set_search_pages(
        &widget, [] { return QList<QWidget*>{}; }, {}, [](const QString&) { return QString(); }, [](const QString&) {});
    widget.setProperty(kSearchRevealProperty, widget.property(kSearchPagesProperty));
    EXPECT_EQ(search_revealer(&widget), nullptr);
}

} // namespace
} // namespace velqa
