// The export rows and the import into groups over a real store: what is exported and in which
// order, the paging at its edges, groups made once and filled in file order, rows that a group
// refuses kept out of the store and counted as skipped, texts the store already holds counted as
// merged, and, between the import's steps, the history's reads and the user's copies in either
// storage mode.
#include "clipboard/csv/csv_export_task.h"
#include "clipboard/csv/csv_transfer.h"
#include "clipboard/system_clipboard_link.h"
#include "handshake.h"
#include "platform/fake/fake_clipboard.h"
#include "tests/clipboard/manager_fixture.h"
#include "wait_until.h"

#include <QHash>

#include <chrono>
#include <thread>

using namespace velqa::clipboard;

namespace {

class CsvTransfer : public velqa::test::ManagerTest {
  protected:
    static qint64 group(const QString& name, int type = 0, std::optional<FilterRule> rule = std::nullopt)
    {
        const auto id = manager().create_group(name, std::nullopt, std::nullopt, type, rule);
        EXPECT_TRUE(id);
        return id.value_or(0);
    }
    static qint64 add_to(qint64 group_id, const QString& content, const QString& type = QStringLiteral("text"),
                         const std::optional<QString>& title = std::nullopt)
    {
        const auto id = manager().add_item(content, type, title);
        EXPECT_TRUE(id);
        EXPECT_TRUE(manager().move_item_to_group(id.value_or(0), group_id));
        return id.value_or(0);
    }
    static QStringList contents(qint64 group_id)
    {
        QStringList texts;
        for (const ClipboardItem& item : manager().group_items(group_id, 0, 1000))
            texts << item.content;
        return texts;
    }
    static qsizetype stored_items()
    {
        return manager().history_page(0, 100000, std::nullopt, FilterRule{}, std::nullopt, std::nullopt, false).size();
    }
    // The rows of the file the manage dialog's export task writes, read back as the import reads them.
    QList<QStringList> exported_rows() const
    {
        const QString path = folder.filePath(QStringLiteral("export.csv"));
        CsvExportTask task(manager(), path, {"Group", "Content", "Title"}, QStringLiteral("utf-8-sig"));
        task.start();
        task.wait();
        EXPECT_TRUE(task.outcome().succeeded()) << task.outcome().error.toStdString();
        QList<QStringList> rows;
        for (const ImportRow& row : read_import_csv(path))
            rows.append({row.group_name, row.content, row.title});
        EXPECT_EQ(task.outcome().rows, rows.size());
        return rows;
    }
    static QHash<QString, QList<qint64>> groups_by_name()
    {
        QHash<QString, QList<qint64>> ids;
        for (const ClipboardGroup& g : manager().groups())
            ids[g.name] << g.id;
        return ids;
    }
};

TEST_F(CsvTransfer, ExportsTheTextsOfGroupsInTheirOrderAndNothingElse)
{
    const qint64 a = group("A");
    add_to(a, "x,y");
    add_to(a, "say \"hi\"");
    add_to(a, "one\ntwo", QStringLiteral("text"), QStringLiteral("T"));
    add_to(a, "[4x3]", QStringLiteral("image"));
    const qint64 pictures = group("Pictures");
    add_to(pictures, "[2x2]", QStringLiteral("image"));
    const qint64 b = group("B");
    add_to(b, "b text");
    ASSERT_TRUE(manager().add_item("loose history text", "text", std::nullopt));

    const QList<QStringList> expected = {
        {"A", "x,y", ""}, {"A", "say \"hi\"", ""}, {"A", "one\ntwo", "T"}, {"B", "b text", ""}};
    EXPECT_EQ(exported_rows(), expected);
}

TEST_F(CsvTransfer, ExportsAGroupLargerThanAPageWholeAndInOrder)
{
    // The task reads 500 items at a time: a group of one more than two pages crosses both edges.
    const qint64 big = group("Big");
    QList<QStringList> expected;
    QList<ImportRow> rows;
    for (int k = 0; k < 1001; ++k) {
        rows.append({QString(), QStringLiteral("text %1").arg(k), QStringLiteral("Big")});
        expected.append({"Big", QStringLiteral("text %1").arg(k), ""});
    }
    ASSERT_EQ(import_rows(manager(), rows).added, 1001);
    ASSERT_EQ(manager().group_item_count(big), 1001);
    EXPECT_EQ(exported_rows(), expected);
}

TEST_F(CsvTransfer, AnEmptyStoreExportsNoRows)
{
    EXPECT_TRUE(exported_rows().isEmpty());
    group("Empty");
    EXPECT_TRUE(exported_rows().isEmpty());
}

TEST_F(CsvTransfer, ImportMakesEachGroupOnceAndKeepsFileOrder)
{
    const QList<ImportRow> rows = {{"", "first a", "A"}, {"titled", "only b", "B"}, {"", "second a", "A"}};
    EXPECT_EQ(import_rows(manager(), rows).added, 3);
    const auto groups = groups_by_name();
    ASSERT_EQ(groups.value("A").size(), 1);
    ASSERT_EQ(groups.value("B").size(), 1);
    EXPECT_EQ(contents(groups["A"][0]), (QStringList{"first a", "second a"}));
    const QList<ClipboardItem> b = manager().group_items(groups["B"][0], 0, 10);
    ASSERT_EQ(b.size(), 1);
    EXPECT_EQ(b[0].title.value_or(QString()), "titled");
    EXPECT_FALSE(manager().group_items(groups["A"][0], 0, 10)[0].title) << "an empty title stays unset";

    // An existing group of the name takes the rows, after what it held; names are exact.
    const qint64 existing = group("Existing");
    EXPECT_EQ(import_rows(manager(), {{"", "into it", "Existing"}, {"", "third a", "A"}, {"", "lower", "a"}}).added, 3);
    EXPECT_EQ(contents(existing), QStringList{"into it"});
    EXPECT_EQ(contents(groups["A"][0]), (QStringList{"first a", "second a", "third a"}));
    EXPECT_EQ(groups_by_name().value("A").size(), 1);
    EXPECT_EQ(groups_by_name().value("a").size(), 1);
}

TEST_F(CsvTransfer, RowsAGroupRefusesAreNotStoredAndCountAsSkipped)
{
    const qint64 launch = group("Quick Launch", 1);
    const qint64 filter = group("Pictures", 3, FilterRule{QStringLiteral("image"), std::nullopt});
    const qint64 plain = group("Plain");
    const qsizetype before = stored_items();

    struct Case {
        const char* group;
        const char* content;
        bool taken;
    };
    const Case cases[] = {
        {"Quick Launch", "plain words", false},   {"Quick Launch", "https://example.com/docs", true},
        {"Quick Launch", "/usr/share/doc", true}, {"Pictures", "https://example.com/cat.png", false},
        {"Plain", "plain words too", true},
    };
    QList<ImportRow> rows;
    int taken = 0;
    for (const Case& c : cases) {
        rows.append({QString(), QString::fromUtf8(c.content), QString::fromUtf8(c.group)});
        taken += c.taken ? 1 : 0;
    }
    const ImportOutcome outcome = import_rows(manager(), rows);
    EXPECT_EQ(outcome.added, taken);
    EXPECT_EQ(outcome.skipped, rows.size() - taken);
    EXPECT_EQ(stored_items(), before + taken) << "a refused row leaves nothing in the history";
    EXPECT_EQ(contents(launch), (QStringList{"https://example.com/docs", "/usr/share/doc"}));
    EXPECT_TRUE(contents(filter).isEmpty());
    EXPECT_EQ(contents(plain), QStringList{"plain words too"});
}

TEST_F(CsvTransfer, TextsTheStoreAlreadyHoldsAreMergedIntoTheGroupTheirRowNames)
{
    const qint64 work = group("Work");
    add_to(work, "kept in work");
    ASSERT_TRUE(manager().add_item("loose in the history", "text", std::nullopt));
    const QList<ImportRow> rows = {{"", "kept in work", "A"},
                                   {"", "twice", "A"},
                                   {"", "loose in the history", "A"},
                                   {"", "twice", "A"},
                                   {"titled", "twice", "A"}};
    const ImportOutcome outcome = import_rows(manager(), rows);
    EXPECT_EQ(outcome.added, 2) << "twice and its titled copy";
    EXPECT_EQ(outcome.merged, 3) << "the item of work, the loose history item and twice again";
    EXPECT_TRUE(contents(work).isEmpty());
    const qint64 a = groups_by_name().value("A").value(0);
    QStringList in_a = contents(a);
    in_a.sort();
    EXPECT_EQ(in_a, (QStringList{"kept in work", "loose in the history", "twice", "twice"}));
}

// A backup imported into a fresh store, then again: the second import finds every row's item in
// its group and changes nothing, and each group holds what its rows name, two rows of one text
// and title, or one untitled text in two groups, included.
TEST_F(CsvTransfer, ABackupImportedTwiceGivesTheStoreOfOneImport)
{
    const QList<ImportRow> rows = {{"", "shared", "A"},      {"Note", "same", "A"}, {"Note", "same", "A"},
                                   {"", "plain", "A"},       {"", "shared", "B"},   {"Other", "same", "B"},
                                   {"", "loose before", "B"}};
    ASSERT_TRUE(manager().add_item("loose before", "text", std::nullopt));
    const auto store_listing = [] {
        QStringList listing;
        for (const ClipboardItem& item :
             manager().history_page(0, 1000, std::nullopt, FilterRule{}, std::nullopt, std::nullopt, false))
            listing << item.content + "|" + item.title.value_or("-") + "|" + QString::number(item.group_id.value_or(0));
        for (const ClipboardGroup& g : manager().groups())
            listing << g.name + ": " + contents(g.id).join(",");
        return listing;
    };
    const ImportOutcome first = import_rows(manager(), rows);
    ASSERT_TRUE(first.succeeded()) << first.error.toStdString();
    EXPECT_EQ(first.added, 6);
    EXPECT_EQ(first.merged, 1) << "the loose text went into B";
    const QStringList once = store_listing();
    const QHash<QString, QList<qint64>> ids = groups_by_name();
    EXPECT_EQ(contents(ids.value("A").value(0)), (QStringList{"shared", "same", "same", "plain"}));
    EXPECT_EQ(contents(ids.value("B").value(0)), (QStringList{"shared", "same", "loose before"}));

    const ImportOutcome second = import_rows(manager(), rows);
    ASSERT_TRUE(second.succeeded()) << second.error.toStdString();
    EXPECT_EQ(second.added, 0);
    EXPECT_EQ(second.merged, 0);
    EXPECT_EQ(second.present, rows.size());
    EXPECT_EQ(store_listing(), once);
}

// The program's end stops an import of a large file while its rows are still handed to the
// store: it is heard then, before the first step, with nothing stored.
TEST_F(CsvTransfer, AStopIsHeardBeforeTheFirstStepOfALargeFile)
{
    QList<ImportRow> rows;
    for (int k = 0; k < 200000; ++k)
        rows.append({QString(), QStringLiteral("row %1").arg(k), QStringLiteral("A")});
    QList<quint64> done_when_asked;
    const ImportOutcome outcome =
        import_rows(ClipboardManager::instance().backend(), std::move(rows), false, [&](bool, quint64 done, quint64) {
            done_when_asked << done;
            return ImportStep::leave;
        });
    EXPECT_TRUE(outcome.interrupted);
    EXPECT_EQ(done_when_asked, QList<quint64>{0}) << "asked only after a step";
    EXPECT_EQ(stored_items(), 0);
}

// An import of 5000 rows into group A on a worker that stops at its first question once two rows
// or more are stored (between two of its steps, the first of them on a quiet machine) until it is
// let go, or until a wait for that gives up: whatever waited for the
// import to end would only come once that wait gave up.
class ImportHeldAfterItsFirstStep {
  public:
    ImportHeldAfterItsFirstStep()
    {
        for (int k = 0; k < 5000; ++k)
            rows_.append({QString(), QStringLiteral("imported %1").arg(k), QStringLiteral("A")});
        worker_ = std::thread([this] {
            bool asked = false;
            outcome_ = import_rows(ClipboardManager::instance().backend(), rows_, false,
                                   [this, &asked](bool, quint64 done, quint64) {
                                       // Held once two rows or more are stored: a step is
                                       // bounded by its time too, and on a busy machine the
                                       // first may store a single row.
                                       if (!asked && done >= 2) {
                                           asked = true;
                                           done_at_first_step_ = done;
                                           held_.mark();
                                           let_go_in_time_ = let_go_.wait(std::chrono::seconds(10));
                                       }
                                       return ImportStep::go_on;
                                   });
        });
    }
    ~ImportHeldAfterItsFirstStep() { end(); }
    bool held() { return held_.wait(std::chrono::seconds(20)); }
    // Lets it go and waits for its end.
    void end()
    {
        let_go_.mark();
        if (worker_.joinable())
            worker_.join();
    }
    bool let_go_in_time() const { return let_go_in_time_; }
    quint64 done_at_first_step() const { return done_at_first_step_; }
    qsizetype rows() const { return rows_.size(); }
    const ImportOutcome& outcome() const { return outcome_; }

  private:
    QList<ImportRow> rows_;
    velqa::test::Handshake held_;
    velqa::test::Handshake let_go_;
    bool let_go_in_time_ = false;
    quint64 done_at_first_step_ = 0;
    ImportOutcome outcome_;
    std::thread worker_;
};

// Between two steps the store is free in either storage mode; on a single file the reads share
// the import's connection.
TEST_F(CsvTransfer, TheHistoryIsReadBetweenTheImportsStepsInEitherStorageMode)
{
    for (const bool single_file : {false, true}) {
        SCOPED_TRACE(single_file ? "single file" : "write-ahead log");
        ASSERT_TRUE(manager().reopen(db_path(single_file ? "single.db" : "log.db")));
        ASSERT_TRUE(manager().set_storage_mode(single_file));
        add("copied before the import");
        ImportHeldAfterItsFirstStep import;
        ASSERT_TRUE(import.held());
        const QList<ClipboardItem> page =
            manager().history_page(0, 100000, std::nullopt, FilterRule{}, std::nullopt, std::nullopt, false, 100);
        const QList<ClipboardGroup> groups = manager().groups();
        import.end();

        EXPECT_TRUE(import.let_go_in_time()) << "the reads waited for the import";
        EXPECT_GT(import.done_at_first_step(), 0u);
        EXPECT_LT(import.done_at_first_step(), quint64(import.rows())) << "the first step is one of several";
        EXPECT_EQ(page.size(), qsizetype(import.done_at_first_step()) + 1)
            << "the reads see the steps committed so far";
        EXPECT_EQ(groups.size(), 1);
        EXPECT_EQ(import.outcome().added, import.rows());
        EXPECT_EQ(stored_items(), import.rows() + 1) << "the import itself is whole";
    }
}

// A copy made between two steps is stored and reported at once, and the history shows it before
// the import ends.
TEST_F(CsvTransfer, ACopyMadeDuringAnImportIsInTheHistoryBeforeTheImportEnds)
{
    auto clipboard = std::make_shared<velqa::platform::FakeClipboard>();
    velqa::clipboard::SystemClipboardLink link{clipboard};
    std::mutex mutex;
    QStringList reported;
    manager().start_monitoring([&](const ClipboardItem& item) {
        std::lock_guard lock(mutex);
        reported << item.content;
    });
    ASSERT_TRUE(manager().is_monitoring());
    ImportHeldAfterItsFirstStep import;
    ASSERT_TRUE(import.held());
    const std::string text = "copied during the import";
    clipboard->copy({{"UTF8_STRING", {text.begin(), text.end()}}});
    const bool was_reported = velqa::test::wait_until([&] {
        std::lock_guard lock(mutex);
        return reported.contains(QString::fromStdString(text));
    });
    const QList<ClipboardItem> page =
        manager().history_page(0, 1, std::nullopt, FilterRule{}, std::nullopt, std::nullopt, true);
    import.end();
    manager().stop_monitoring();

    EXPECT_TRUE(was_reported);
    EXPECT_TRUE(import.let_go_in_time()) << "the copy waited for the import";
    ASSERT_EQ(page.size(), 1);
    EXPECT_EQ(page[0].content, QString::fromStdString(text));
    EXPECT_EQ(import.outcome().added, import.rows());
}

// Items of the import the user deletes between two of its steps are not counted as imported: the
// outcome counts what the import leaves in the store.
TEST_F(CsvTransfer, TheOutcomeCountsTheImportsItemsThatAreStillStored)
{
    ImportHeldAfterItsFirstStep import;
    ASSERT_TRUE(import.held());
    const std::optional<qint64> group_a = groups_by_name().value(QStringLiteral("A")).value(0);
    const QList<ClipboardItem> first = manager().group_items(group_a, 0, 2);
    ASSERT_EQ(first.size(), 2);
    for (const ClipboardItem& item : first)
        EXPECT_TRUE(manager().delete_item(item.id));
    import.end();

    EXPECT_EQ(stored_items(), import.rows() - 2);
    EXPECT_EQ(import.outcome().added, stored_items());
}

TEST_F(CsvTransfer, AStoreThatRefusesEverythingCountsNothing)
{
    manager().release_database();
    const ImportOutcome outcome = import_rows(manager(), {{"", "text", "A"}});
    EXPECT_EQ(outcome.added, 0);
    EXPECT_FALSE(outcome.succeeded());
    EXPECT_TRUE(exported_rows().isEmpty());
}

} // namespace
