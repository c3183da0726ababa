// The history controller over a real store: paging by 38, the scroll rule that loads the next
// page, deferred reloads, filters that reload only on a change, the date-range grammar, and new
// items put below the pinned ones.
#include "clipboard/history/clipboard_controller.h"
#include "clipboard/history/date_range.h"
#include "clipboard/item_display.h"
#include "tests/clipboard/manager_fixture.h"
#include "wait_until.h"

#include <QSignalSpy>

#include <QSet>
#include <QThreadPool>
#include <QTimer>

#include <functional>
#include <vector>

namespace {

using velqa::clipboard::ClipboardController;
using velqa::clipboard::ClipboardItem;
using velqa::clipboard::DateRange;
using velqa::clipboard::HistoryPages;
using velqa::clipboard::LoadedRows;
using velqa::clipboard::parse_date_range;
using velqa::test::wait_until;

class Controller : public velqa::test::ManagerTest {
  protected:
    void add(int count, const QString& prefix = QStringLiteral("item"))
    {
        for (int k = 0; k < count; ++k)
            ASSERT_TRUE(manager().add_item(QStringLiteral("%1 %2").arg(prefix).arg(k), "text", std::nullopt));
    }

    // A search's pages are read on a worker: the one loading comes in.
    bool settled()
    {
        return wait_until([&] { return !controller.pages().is_loading(); });
    }

    ClipboardController controller{&manager()};
};

TEST_F(Controller, PagesOf38UntilAShortOne)
{
    add(38);
    QSignalSpy loaded(&controller.pages(), &HistoryPages::data_loaded);
    controller.pages().reload();
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_EQ(loaded[0][0].value<QList<ClipboardItem>>().size(), 38);
    EXPECT_TRUE(loaded[0][1].toBool());
    EXPECT_TRUE(controller.rows().has_more()) << "a full page may have more behind it";

    controller.pages().load_more();
    ASSERT_EQ(loaded.size(), 2);
    EXPECT_TRUE(loaded[1][0].value<QList<ClipboardItem>>().isEmpty());
    EXPECT_FALSE(loaded[1][1].toBool());
    EXPECT_FALSE(controller.rows().has_more());
    controller.pages().load_more();
    EXPECT_EQ(loaded.size(), 2) << "no query after a short page";
}

// A search reads its pages on a worker. One typed over a search still reading drops it: its rows
// never reach the list, and what the list shows is the search typed last; a controller that goes
// while its search reads leaves nothing behind that would touch it.
TEST_F(Controller, ASearchTypedOverOneStillReadingShowsOnlyTheLast)
{
    add(150, "alpha");
    add(3, "beta");
    QSignalSpy loaded(&controller.pages(), &HistoryPages::data_loaded);
    controller.pages().set_search_text("alpha");
    controller.pages().set_search_text("beta");
    ASSERT_TRUE(settled());
    ASSERT_FALSE(loaded.isEmpty());
    EXPECT_EQ(loaded.back()[0].value<QList<ClipboardItem>>().size(), 3);
    ASSERT_EQ(controller.rows().items().size(), 3);
    for (const ClipboardItem& item : controller.rows().items())
        EXPECT_TRUE(item.content.startsWith(QStringLiteral("beta"))) << item.content.toStdString();
    controller.pages().set_search_text({});
    ASSERT_TRUE(settled());
    EXPECT_EQ(controller.rows().items().size(), ClipboardController::kPageSize);

    {
        ClipboardController gone{&manager()};
        gone.pages().set_search_text("alpha");
    }
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
}

TEST_F(Controller, ScrollingNearTheEndLoadsTheNextPage)
{
    add(40);
    struct Case {
        std::vector<std::pair<int, int>> reports; // value, maximum
        bool loads;
    };
    const std::vector<Case> cases = {
        {{{951, 1000}}, true},               // 49 px and 95.1 % from the top
        {{{949, 1000}}, false},              // 51 px left
        {{{45, 50}}, false},                 // exactly 90 %
        {{{990, 1000}, {960, 1000}}, false}, // the second report moved up
        {{{10, 0}}, false},                  // nothing to scroll
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reports.front().first);
        controller.pages().reload();
        QSignalSpy loaded(&controller.pages(), &HistoryPages::data_loaded);
        // The last report decides; earlier ones only set where the list was.
        for (std::size_t k = 0; k + 1 < c.reports.size(); ++k) {
            controller.pages().on_scroll(c.reports[k].first, c.reports[k].second);
            loaded.clear();
        }
        controller.pages().on_scroll(c.reports.back().first, c.reports.back().second);
        EXPECT_EQ(loaded.size(), c.loads ? 1 : 0);
    }
}

TEST_F(Controller, ReloadsAskedForDuringALoadRunOnceLater)
{
    add(3);
    QSignalSpy loaded(&controller.pages(), &HistoryPages::data_loaded);
    QObject::connect(&controller.pages(), &HistoryPages::loading_state_changed, &controller, [&](bool loading) {
        if (loading && loaded.size() == 0) {
            controller.pages().reload();
            controller.pages().reload();
            controller.pages().reload();
        }
    });
    controller.pages().reload();
    ASSERT_EQ(loaded.size(), 1) << "the deferred reload waits for a later turn of the event loop";
    ASSERT_TRUE(wait_until([&] { return loaded.size() >= 2; }));
    // A later event must come first before we can say no third load happened.
    bool turned = false;
    QTimer::singleShot(0, &controller, [&] { turned = true; });
    ASSERT_TRUE(wait_until([&] { return turned; }));
    EXPECT_EQ(loaded.size(), 2);
    EXPECT_EQ(controller.rows().items().size(), 3);
}

TEST_F(Controller, FiltersReloadOnlyWhenTheyChange)
{
    add(5, "plain");
    ASSERT_TRUE(manager().add_item("https://example.com/a", "text", std::nullopt));
    QSignalSpy loaded(&controller.pages(), &HistoryPages::data_loaded);
    const std::vector<std::pair<std::function<void()>, int>> steps = {
        {[&] { controller.pages().set_search_text("  plain 3 "); }, 1},
        {[&] { controller.pages().set_search_text("plain 3"); }, 0},
        {[&] { controller.pages().set_search_text("   "); }, 1},
        {[&] { controller.pages().set_kind_filter(QStringLiteral("url")); }, 1},
        {[&] { controller.pages().set_kind_filter(QStringLiteral("url")); }, 0},
        {[&] { controller.pages().clear_filters(); }, 1},
        {[&] { controller.pages().clear_filters(); }, 0},
        {[&] { EXPECT_TRUE(controller.pages().set_date_range_text("")); }, 0},
        {[&] { EXPECT_TRUE(controller.pages().set_date_range_text("2024-01-05 ~ 2024-01-31")); }, 1},
        {[&] { EXPECT_TRUE(controller.pages().set_date_range_text(" 2024/1/5到2024.1.31 ")); }, 0},
        {[&] { EXPECT_FALSE(controller.pages().set_date_range_text("2024-02-30 - 2024-03-01")); }, 0},
        {[&] { EXPECT_TRUE(controller.pages().set_date_range_text(" ")); }, 1},
        {[&] { controller.pages().set_current_group(std::nullopt); }, 0},
    };
    for (std::size_t k = 0; k < steps.size(); ++k) {
        SCOPED_TRACE(k);
        loaded.clear();
        steps[k].first();
        ASSERT_TRUE(settled());
        EXPECT_EQ(loaded.size(), steps[k].second);
    }
    controller.pages().set_search_text("plain 3");
    ASSERT_TRUE(settled());
    EXPECT_EQ(controller.rows().items().size(), 1);
    controller.pages().set_search_text({});
    controller.pages().set_kind_filter(QStringLiteral("url"));
    ASSERT_EQ(controller.rows().items().size(), 1);
    EXPECT_EQ(controller.rows().items()[0].content, "https://example.com/a");
}

TEST_F(Controller, ADateRangeTakesWholeLocalDays)
{
    add(2);
    controller.pages().reload();
    const QDate today = QDate::currentDate();
    const QString day = today.toString("yyyy-MM-dd");
    ASSERT_TRUE(controller.pages().set_date_range_text(day + " - " + day));
    EXPECT_EQ(controller.rows().items().size(), 2);
    const QString yesterday = today.addDays(-1).toString("yyyy-MM-dd");
    ASSERT_TRUE(controller.pages().set_date_range_text(yesterday + " ~ " + yesterday));
    EXPECT_TRUE(controller.rows().items().isEmpty());
}

TEST(DateRangeText, Grammar)
{
    const DateRange january{QDate(2024, 1, 5).startOfDay(), QDate(2024, 2, 1).startOfDay()};
    const std::vector<std::pair<QString, std::optional<DateRange>>> cases = {
        {"2024-01-05 ~ 2024-01-31", january},
        {"  2024/1/5到2024.1.31  ", january},
        {"2024.01.05至2024/01/31", january},
        {QString::fromUtf8("٢٠٢٤-٠١-٠٥ - 2024-01-31"), january}, // Arabic-Indic digits
        {"2024-01-05-2024-01-31", january},
        {"2024-02-30 - 2024-03-01", std::nullopt},
        {"2024-03-02 - 2024-03-01", std::nullopt},
        {"2024-01-05", std::nullopt},
        {"0000-01-01 - 2024-01-01", std::nullopt},
        {"24-01-05 - 2024-01-31", std::nullopt},
        {"2024-01-05 + 2024-01-31", std::nullopt},
        {"2024-1-5 ~ 2024-1-5", DateRange{QDate(2024, 1, 5).startOfDay(), QDate(2024, 1, 6).startOfDay()}},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(parse_date_range(text), expected);
    }
    EXPECT_EQ(velqa::clipboard::parse_decimal_u64("18446744073709551615"), 18446744073709551615ull);
    EXPECT_EQ(velqa::clipboard::parse_decimal_u64("18446744073709551616"), 18446744073709551615ull);
}

TEST_F(Controller, NewItemsGoBelowThePinnedOnesAndShiftTheNextPage)
{
    add(40);
    const auto page = manager().history_page(0, 2, std::nullopt, {}, std::nullopt, std::nullopt, false);
    ASSERT_EQ(page.size(), 2);
    for (const ClipboardItem& item : page)
        ASSERT_TRUE(manager().toggle_pin(item.id));
    controller.pages().reload();
    const qint64 offset_before = controller.rows().offset();
    QSignalSpy inserted(&controller.rows(), &LoadedRows::item_inserted);
    const auto id = manager().add_item("fresh", "text", std::nullopt);
    ASSERT_TRUE(id);
    controller.pages().handle_new_item(true, manager().item(*id));
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 2);
    EXPECT_EQ(controller.rows().items()[2].id, *id);
    EXPECT_EQ(controller.rows().offset(), offset_before + 1);
    // The next page starts one row further: no row comes twice.
    controller.pages().load_more();
    QSet<qint64> seen;
    for (const ClipboardItem& item : controller.rows().items()) {
        EXPECT_FALSE(seen.contains(item.id)) << item.id;
        seen.insert(item.id);
    }
    EXPECT_EQ(seen.size(), 41);
}

// The store keeps its newest rows up to the history limit (and every pinned one): a list kept
// open through more copies than that lets the rows of the items it let go go too, the oldest
// first, and the next page still follows on without a gap or a row twice.
TEST_F(Controller, RowsOfItemsTheStoreLetGoLeaveTheList)
{
    const velqa::test::ScopedHistoryLimit limit(45);
    add(45);
    const auto oldest = manager().history_page(44, 1, std::nullopt, {}, std::nullopt, std::nullopt, false);
    ASSERT_EQ(oldest.size(), 1);
    ASSERT_TRUE(manager().toggle_pin(oldest[0].id));
    const auto group = manager().create_group("kept", std::nullopt, std::nullopt, 0, std::nullopt);
    ASSERT_TRUE(group);
    const auto grouped = manager().add_item("grouped", "text", std::nullopt);
    ASSERT_TRUE(grouped && manager().move_item_to_group(*grouped, group));
    controller.pages().reload();
    while (controller.rows().has_more())
        controller.pages().load_more();
    ASSERT_EQ(controller.rows().items().size(), 46);

    QSignalSpy removed(&controller.rows(), &LoadedRows::item_removed);
    for (int k = 0; k < 50; ++k) {
        const auto id = manager().add_item(QStringLiteral("fresh %1").arg(k), "text", std::nullopt);
        ASSERT_TRUE(id);
        // As a capture does, the store lets its oldest row go.
        manager().apply_settings();
        controller.pages().handle_new_item(true, manager().item(*id));
    }
    EXPECT_EQ(removed.size(), 50);
    const auto stored = manager().history_page(0, 100, std::nullopt, {}, std::nullopt, std::nullopt, false);
    QList<qint64> stored_ids;
    for (const ClipboardItem& item : stored)
        stored_ids.push_back(item.id);
    QList<qint64> loaded_ids;
    for (const ClipboardItem& item : controller.rows().items())
        loaded_ids.push_back(item.id);
    EXPECT_EQ(loaded_ids, stored_ids) << "the pinned and the grouped rows stay";
    EXPECT_EQ(controller.rows().offset(), stored.size());
    controller.pages().load_more();
    EXPECT_EQ(controller.rows().items().size(), stored.size());
}

TEST_F(Controller, NewItemsUnderASearchOrWhileHiddenDoNotGoIn)
{
    add(3, "plain");
    controller.pages().set_search_text("plain");
    ASSERT_TRUE(settled());
    QSignalSpy inserted(&controller.rows(), &LoadedRows::item_inserted);
    QSignalSpy loaded(&controller.pages(), &HistoryPages::data_loaded);
    const auto id = manager().add_item("plain new", "text", std::nullopt);
    controller.pages().handle_new_item(false, manager().item(*id));
    EXPECT_EQ(loaded.size(), 0);
    controller.pages().handle_new_item(true, manager().item(*id));
    ASSERT_TRUE(settled());
    EXPECT_EQ(inserted.size(), 0);
    EXPECT_EQ(loaded.size(), 1) << "the view reloads instead";
    EXPECT_FALSE(controller.pages().insert_new_item(controller.rows().items().front())) << "already loaded";
}

TEST_F(Controller, FilterGroupsShowTheHistoryTheirRuleSelects)
{
    add(2, "plain");
    ASSERT_TRUE(manager().add_item("https://example.com/b", "text", std::nullopt));
    const auto group = manager().create_group("links", std::nullopt, std::nullopt, 3,
                                              velqa::clipboard::FilterRule{QStringLiteral("url"), std::nullopt});
    const auto manual = manager().create_group("manual", std::nullopt, std::nullopt, 0, std::nullopt);
    ASSERT_TRUE(group && manual);
    controller.pages().set_current_group(group);
    EXPECT_TRUE(controller.pages().follows_history_order());
    ASSERT_EQ(controller.rows().items().size(), 1);
    EXPECT_EQ(controller.rows().items()[0].content, "https://example.com/b");
    controller.pages().set_current_group(manual);
    EXPECT_FALSE(controller.pages().follows_history_order());
    EXPECT_FALSE(controller.pages().current_filter_rule());
    EXPECT_TRUE(controller.rows().items().isEmpty());
}

} // namespace

namespace {

using velqa::clipboard::kRowTextLength;

// A long text is held by its list row only as far as a row shows it, whether it came with a
// page, a search or a capture; the whole text is read back for what needs it.
TEST_F(Controller, ALongTextIsHeldByWhatItsRowShowsAndReadWholeWhenAskedFor)
{
    const QString whole = QString(3 * kRowTextLength, QLatin1Char('x')) + QStringLiteral(" needle at the end");
    const auto id = manager().add_item(whole, "text", std::nullopt);
    ASSERT_TRUE(id);
    add(2, "short");
    const auto check_rows = [&] {
        ASSERT_FALSE(controller.rows().items().isEmpty());
        for (const ClipboardItem& row : controller.rows().items()) {
            const bool is_long = row.id == *id;
            EXPECT_EQ(row.content_cut, is_long) << row.id;
            if (is_long) {
                EXPECT_EQ(row.content, whole.left(kRowTextLength));
            }
        }
        const std::optional<ClipboardItem> read = controller.rows().loaded_item(*id);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->content, whole);
        EXPECT_FALSE(read->content_cut);
        EXPECT_EQ(controller.rows().loaded_record(*id)->content.size(), kRowTextLength);
    };
    controller.pages().reload();
    check_rows();
    controller.pages().set_search_text(QStringLiteral("needle at the end"));
    ASSERT_TRUE(settled());
    ASSERT_EQ(controller.rows().items().size(), 1);
    check_rows();

    controller.pages().set_search_text(QString());
    ASSERT_TRUE(manager().delete_item(*id));
    controller.pages().reload();
    const auto again = manager().add_item(whole, "text", std::nullopt);
    ASSERT_TRUE(again);
    controller.pages().handle_new_item(true, manager().item(*again));
    ASSERT_EQ(controller.rows().items().front().id, *again);
    EXPECT_TRUE(controller.rows().items().front().content_cut);
    EXPECT_EQ(controller.rows().items().front().content.size(), kRowTextLength);
    EXPECT_EQ(controller.rows().loaded_item(*again)->content, whole);
}

} // namespace

namespace {

QList<qint64> ids_of(const QList<ClipboardItem>& items)
{
    QList<qint64> ids;
    for (const ClipboardItem& item : items)
        ids << item.id;
    return ids;
}

// The next page is read ahead on a worker once a page is in. It is taken only while it is still
// the page the list asks for: after a change of search, a row deleted or a row captured the list
// goes on exactly where the store's order says, no row twice and none left out.
TEST_F(Controller, APageReadAheadIsTakenOnlyWhileItIsStillTheNextPage)
{
    add(120, "row");
    const QList<qint64> history =
        ids_of(manager().history_page(0, 1000, std::nullopt, {}, std::nullopt, std::nullopt, false));
    controller.pages().reload();
    while (controller.rows().has_more())
        controller.pages().load_more();
    EXPECT_EQ(ids_of(controller.rows().items()), history);

    controller.pages().reload();
    ASSERT_TRUE(controller.edits().delete_item(controller.rows().items().front().id));
    controller.pages().load_more();
    EXPECT_EQ(ids_of(controller.rows().items()), history.mid(1, 2 * ClipboardController::kPageSize - 1));

    controller.pages().reload();
    const auto fresh = manager().add_item("row fresh", "text", std::nullopt);
    ASSERT_TRUE(fresh);
    controller.pages().handle_new_item(true, manager().item(*fresh));
    controller.pages().load_more();
    EXPECT_EQ(ids_of(controller.rows().items()),
              QList<qint64>{*fresh} + history.mid(1, 2 * ClipboardController::kPageSize));

    controller.pages().set_search_text(QStringLiteral("row 11"));
    ASSERT_TRUE(settled());
    controller.pages().load_more();
    ASSERT_TRUE(settled());
    const QList<qint64> found =
        ids_of(manager().history_page(0, 1000, QStringLiteral("row 11"), {}, std::nullopt, std::nullopt, false));
    EXPECT_EQ(ids_of(controller.rows().items()), found);
}

} // namespace
