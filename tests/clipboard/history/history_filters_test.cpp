// The search row's and filter bar's decisions: every menu entry filters the store by a kind it
// knows, a filter group fixes the type, the date edits' text reads back as the range typed by
// hand, and a burst of keystrokes gives one search with the last text after the pause.
#include "clipboard/history/clipboard_controller.h"
#include "clipboard/history/date_range.h"
#include "clipboard/history/history_filters.h"
#include "tests/clipboard/manager_fixture.h"
#include "wait_until.h"

#include <QElapsedTimer>
#include <QStringList>

#include <vector>

namespace {

using namespace velqa::clipboard;
using velqa::test::wait_until;

class FilterMenu : public velqa::test::ManagerTest {};

TEST_F(FilterMenu, EveryEntryNarrowsTheHistoryToItsKind)
{
    add("plain words");
    add("https://example.com/page");
    add("#12ab34");
    add("/usr/share/doc");
    add("[4x4]", "image");
    add(R"({"files": ["/tmp/a.txt"]})", "file");
    ClipboardController controller(&manager());
    controller.pages().reload();
    const qsizetype everything = controller.rows().items().size();
    ASSERT_EQ(everything, 6);
    // Links, colours and paths are texts too.
    const std::vector<std::pair<const char*, qsizetype>> selected = {{"text", 4}, {"url", 1},   {"color", 1},
                                                                     {"path", 1}, {"image", 1}, {"file", 1}};
    ASSERT_EQ(qsizetype(selected.size()), filter_type_count() - 1);
    for (int index = 1; index < filter_type_count(); ++index) {
        const std::optional<QString> kind = filter_type_id(index);
        ASSERT_TRUE(kind);
        SCOPED_TRACE(kind->toStdString());
        EXPECT_EQ(*kind, selected[index - 1].first);
        controller.pages().set_kind_filter(kind);
        EXPECT_EQ(controller.rows().items().size(), selected[index - 1].second);
    }
    controller.pages().set_kind_filter(filter_type_id(0));
    EXPECT_EQ(controller.rows().items().size(), everything) << "\"All\" filters nothing";
    EXPECT_FALSE(filter_type_id(filter_type_count()));
}

TEST(FilterType, AFilterGroupWithAKindFixesIt)
{
    const auto rule = [](std::optional<QString> kind, std::optional<QString> app = std::nullopt) {
        return std::optional(FilterRule{std::move(kind), std::move(app)});
    };
    struct Case {
        const char* name;
        std::optional<FilterRule> group_rule;
        int chosen;
        EffectiveFilterType shown;
    };
    const std::vector<Case> cases = {
        {"no filter group", std::nullopt, 3, {3, false}},
        {"a rule on the app only", rule(std::nullopt, "editor"), 2, {2, false}},
        {"the rule's kind", rule("image"), 1, {5, true}},
        {"a kind the menu lacks", rule("sticker"), 4, {0, true}},
        {"kinds compare by case", rule("Image"), 4, {0, true}},
        {"a choice outside the menu", std::nullopt, 42, {0, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(effective_filter_type(c.group_rule, c.chosen), c.shown);
    }
    EXPECT_NE(filter_type_tool_tip(true), filter_type_tool_tip(false));
}

TEST(FilterDates, TheDateEditsTextReadsAsTheTypedRange)
{
    const auto [start, end] = default_filter_dates(QDate(2024, 3, 2));
    EXPECT_EQ(start, QDate(2024, 2, 24)) << "across the month's end, a leap February";
    EXPECT_EQ(end, QDate(2024, 3, 2));
    const QString text = date_range_text(QDate(2024, 1, 5), QDate(2024, 1, 31));
    const std::optional<DateRange> range = parse_date_range(text);
    ASSERT_TRUE(range) << text.toStdString();
    EXPECT_EQ(range, parse_date_range(QStringLiteral("2024-01-05 ~ 2024-01-31")));
    EXPECT_FALSE(parse_date_range(date_range_text(QDate(2024, 1, 31), QDate(2024, 1, 5))))
        << "an end before the start is refused";
}

TEST(SearchDelay, ABurstOfKeystrokesSearchesOnceForTheLastText)
{
    QString box;
    QStringList searches;
    SearchDelay delay([&] { return box; }, [&](const QString& text) { searches.append(text); });
    QElapsedTimer since_last_key;
    for (const char* typed : {"c", "cl", "cli"}) {
        box = QString::fromLatin1(typed);
        delay.restart();
        since_last_key.start();
    }
    box = QStringLiteral("clip"); // the box as it stands when the pause ends
    ASSERT_TRUE(wait_until([&] { return !searches.isEmpty(); }));
    EXPECT_GE(since_last_key.elapsed(), SearchDelay::kDelayMs);
    EXPECT_EQ(searches, QStringList{"clip"});

    delay.restart();
    delay.stop();
    EXPECT_FALSE(delay.is_pending());
    // A later search that must come after the dropped one shows the dropped one never ran.
    delay.restart();
    box = QStringLiteral("after");
    ASSERT_TRUE(wait_until([&] { return searches.size() > 1; }));
    EXPECT_EQ(searches, (QStringList{"clip", "after"}));
}

} // namespace
