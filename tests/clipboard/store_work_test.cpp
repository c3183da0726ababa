// What runs through the store beside the user, over a real store: an import marks it busy for
// as long as it runs, and the removal of an unfinished import that an opening started is watched
// to its end, which tells the windows. Neither end trims the history: a removal gives the items
// the import had taken over back to the history, past the limit the copies kept meanwhile, and
// every one of them is the user's; the next capture trims, as any capture does.
#include "clipboard/clipboard_data_notifier.h"
#include "clipboard/csv/csv_transfer.h"
#include "tests/clipboard/manager_fixture.h"
#include "wait_until.h"

#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>

#include <algorithm>

using namespace velqa::clipboard;

namespace {

constexpr int kStoreWorkLimit = 5;
// Enough rows for the import to take more than one step, so that it can stop between two.
constexpr int kStoreWorkRows = 6000;

class WorkOnTheStore : public velqa::test::ManagerTest {
  protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        world().settings->set_value(QStringLiteral("clipboard_history_limit"), kStoreWorkLimit);
        manager().apply_settings();
    }
    void TearDown() override
    {
        world().settings->set_value(QStringLiteral("clipboard_history_limit"), 1000);
        ManagerTest::TearDown();
    }

    static qsizetype loose_items()
    {
        return manager().history_page(0, 100000, std::nullopt, FilterRule{}, std::nullopt, std::nullopt, true).size();
    }
    static bool has_group(const QString& name)
    {
        const QList<ClipboardGroup> groups = manager().groups();
        return std::any_of(groups.begin(), groups.end(), [&](const ClipboardGroup& g) { return g.name == name; });
    }
    // The history's own items, each also a row of the file (so the import takes them into its
    // group), at both ends of many rows of its own.
    static QList<ImportRow> rows_taking(const QStringList& taken)
    {
        QList<ImportRow> rows;
        for (const QString& text : taken)
            rows.append({QString(), text, QStringLiteral("Imported")});
        for (int i = 0; i < kStoreWorkRows; ++i)
            rows.append({QString(), QStringLiteral("imported row %1").arg(i), QStringLiteral("Imported")});
        for (const QString& text : taken)
            rows.append({QString(), text, QStringLiteral("Imported")});
        return rows;
    }
    // The history full to its limit with texts the file names too.
    static QStringList fill_history()
    {
        QStringList texts;
        for (int i = 0; i < kStoreWorkLimit; ++i) {
            texts << QStringLiteral("copied %1").arg(i);
            add(texts.back());
        }
        EXPECT_EQ(loose_items(), kStoreWorkLimit);
        return texts;
    }
    // Copies made between two of the import's steps fill the history again while the items the
    // import took sit in its group.
    static void copy_while_importing(const char* prefix)
    {
        for (int i = 0; i < kStoreWorkLimit; ++i)
            add(QStringLiteral("%1 %2").arg(QLatin1String(prefix)).arg(i));
    }
};

TEST_F(WorkOnTheStore, AnImportMarksTheStoreBusyAndItsEndRemovesNothing)
{
    const QList<ImportRow> rows = rows_taking(fill_history());
    EXPECT_EQ(manager().store_work(), StoreWork::none);
    std::optional<StoreWork> seen;
    bool copied = false;
    {
        const ImportRun run(manager());
        const ImportOutcome outcome =
            import_rows(manager().backend(), rows, false, [&](bool removing, quint64, quint64) {
                if (removing || copied)
                    return ImportStep::go_on;
                seen = manager().store_work();
                copy_while_importing("copied meanwhile");
                copied = true;
                return ImportStep::cancel;
            });
        ASSERT_TRUE(outcome.cancelled);
        EXPECT_EQ(loose_items(), 2 * kStoreWorkLimit) << "the cancel gave the taken items back";
    }
    EXPECT_EQ(seen, StoreWork::importing);
    EXPECT_EQ(manager().store_work(), StoreWork::none);
    EXPECT_EQ(loose_items(), 2 * kStoreWorkLimit) << "the import's end removed items of the user's";
    EXPECT_FALSE(has_group(QStringLiteral("Imported")));
}

// The opening trims the history to the limit before the removal starts, so the items given back
// are never counted against it, whichever of the two a loaded machine would have run first.
TEST_F(WorkOnTheStore, TheRemovalOfAnUnfinishedImportIsWatchedToItsEnd)
{
    struct Case {
        const char* name;
        int limit_at_opening; // the settings' limit when the store opens again
    };
    for (const Case& c : {Case{"the same limit", kStoreWorkLimit}, Case{"a limit lowered meanwhile", 2}}) {
        SCOPED_TRACE(c.name);
        const QString path = db_path(QStringLiteral("%1.db").arg(c.limit_at_opening));
        ASSERT_TRUE(manager().reopen(path));
        const QStringList taken = fill_history();
        const ImportOutcome outcome = import_rows(manager().backend(), rows_taking(taken), false,
                                                  [](bool, quint64, quint64) { return ImportStep::leave; });
        ASSERT_TRUE(outcome.interrupted);
        copy_while_importing("copied after the end");
        ASSERT_TRUE(has_group(QStringLiteral("Imported")));

        // The program ended mid-way: its next opening removes what the import added, in the background.
        QSignalSpy removed(&ClipboardDataNotifier::instance(), &ClipboardDataNotifier::import_removed);
        manager().release_database();
        world().settings->set_value(QStringLiteral("clipboard_history_limit"), c.limit_at_opening);
        ASSERT_TRUE(manager().reopen(path));
        ASSERT_TRUE(velqa::test::wait_until([&] { return !removed.isEmpty(); }, 60000))
            << "the removal's end went unheard";
        EXPECT_EQ(removed.size(), 1);
        EXPECT_EQ(manager().store_work(), StoreWork::none);
        EXPECT_FALSE(has_group(QStringLiteral("Imported")));
        // The copies made after the import beyond the opening's limit went at the opening; every
        // item the import had taken is back.
        const qsizetype expected = c.limit_at_opening + kStoreWorkLimit;
        EXPECT_EQ(loose_items(), expected) << "the removal's end removed items of the user's";
        const auto texts = manager().history_page(0, 100, std::nullopt, FilterRule{}, std::nullopt, std::nullopt, true);
        for (const QString& text : taken)
            EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const auto& item) { return item.content == text; }))
                << qPrintable(text);
        world().settings->set_value(QStringLiteral("clipboard_history_limit"), kStoreWorkLimit);
    }
}

// A limit the user lowers while the removal runs trims the history as it stands then: while the
// import's group still holds the user's newest items, or while a row of the import that the user
// moved into the history between two steps is still there (the removal takes it away, so it must
// not count). Once the removal is done the user's items that fit the limit are all there and
// nothing of the import is.
TEST_F(WorkOnTheStore, ALimitLoweredWhileTheRemovalRunsKeepsTheUsersNewestItems)
{
    constexpr int kLowered = 2;
    struct Case {
        const char* name;
        bool taken_by_the_import; // the newest copies are rows of the file too
        bool row_moved_out;       // one of the import's rows moved into the history meanwhile
    };
    for (const Case& c : {Case{"the newest items in the import's group", true, false},
                          Case{"an imported row moved into the history", false, true}}) {
        SCOPED_TRACE(c.name);
        const QString path = db_path(QStringLiteral("lowered %1.db").arg(c.taken_by_the_import));
        ASSERT_TRUE(manager().reopen(path));
        const QStringList copies = fill_history();
        const QStringList newest = copies.mid(kStoreWorkLimit - kLowered);
        const ImportOutcome outcome = import_rows(
            manager().backend(), rows_taking(c.taken_by_the_import ? newest : QStringList()), false,
            [&](bool, quint64, quint64) {
                for (const ClipboardGroup& group : manager().groups()) {
                    if (c.row_moved_out && group.name == QStringLiteral("Imported")) {
                        EXPECT_TRUE(manager().move_items_to_group(manager().group_item_ids(group.id, 1), std::nullopt));
                    }
                }
                return ImportStep::leave;
            });
        ASSERT_TRUE(outcome.interrupted);

        // The next opening's removal waits after its first step until the hold file goes.
        const QString hold = folder.filePath(QStringLiteral("removal.hold"));
        ASSERT_TRUE(QFile(hold).open(QIODevice::WriteOnly));
        qputenv("VELQA_TEST_REMOVAL_HOLD", QFile::encodeName(hold));
        const auto unset = qScopeGuard([] { qunsetenv("VELQA_TEST_REMOVAL_HOLD"); });
        QSignalSpy removed(&ClipboardDataNotifier::instance(), &ClipboardDataNotifier::import_removed);
        manager().release_database();
        ASSERT_TRUE(manager().reopen(path));
        ASSERT_EQ(manager().store_work(), StoreWork::removing);
        const velqa::test::ScopedHistoryLimit lowered(kLowered);
        ASSERT_TRUE(QFile::remove(hold));
        ASSERT_TRUE(velqa::test::wait_until([&] { return !removed.isEmpty(); }, 60000))
            << "the removal's end went unheard";

        EXPECT_FALSE(has_group(QStringLiteral("Imported")));
        const QList<ClipboardItem> items =
            manager().history_page(0, 100000, std::nullopt, FilterRule{}, std::nullopt, std::nullopt, false);
        const auto holds = [&](const QString& text) {
            return std::any_of(items.begin(), items.end(),
                               [&](const ClipboardItem& item) { return item.content == text; });
        };
        for (const QString& text : newest)
            EXPECT_TRUE(holds(text)) << "the trim took " << qPrintable(text);
        EXPECT_FALSE(std::any_of(items.begin(), items.end(), [](const ClipboardItem& item) {
            return item.content.startsWith(QLatin1String("imported row"));
        })) << "rows of the import are left";
    }
}

} // namespace
