// Monitoring and the database's location through the facade, on the platform's clipboard double:
// copies reach the receiver, the log names items without their content, and closing, replacing
// and reopening the store keep the listener where it belongs.
#include "clipboard/clipboard_manager.h"
#include "clipboard/clipboard_pin_read.h"
#include "clipboard/system_clipboard_link.h"
#include "clipboard_store.h"
#include "core/logger.h"
#include "log_capture.h"
#include "manager_fixture.h"
#include "platform/fake/fake_clipboard.h"
#include "wait_until.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <mutex>
#include <vector>

namespace {

using velqa::clipboard::ClipboardItem;
using velqa::clipboard::ClipboardManager;
using velqa::platform::ClipboardTarget;
using velqa::platform::FakeClipboard;
using velqa::test::LogCapture;
using velqa::test::wait_until;

// What a receiver got, from the listener's thread.
class Received {
  public:
    ClipboardManager::ItemCallback receiver()
    {
        return [this](const ClipboardItem& item) {
            std::lock_guard lock(mutex_);
            contents_.push_back(item.content);
        };
    }
    bool has(const QString& content)
    {
        std::lock_guard lock(mutex_);
        return std::find(contents_.begin(), contents_.end(), content) != contents_.end();
    }

  private:
    std::mutex mutex_;
    std::vector<QString> contents_;
};

class Monitoring : public velqa::test::ManagerTest {
  protected:
    void copy(const std::string& text) { clipboard->copy({{"UTF8_STRING", {text.begin(), text.end()}}}); }

    // Members, so that they outlive the listener, which TearDown stops.
    Received received;
    Received other;
    std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
    velqa::clipboard::SystemClipboardLink link{clipboard};
};

TEST_F(Monitoring, CopiesReachTheReceiverAndTheLogKeepsTheirContentOut)
{
    const LogCapture log;
    manager().start_monitoring(received.receiver());
    ASSERT_TRUE(manager().is_monitoring());
    copy("secret words 42");
    ASSERT_TRUE(wait_until([&] { return received.has("secret words 42"); }));
    ASSERT_TRUE(wait_until([&] { return log.text().contains("New content: ID="); }));
    const QString text = log.text();
    EXPECT_TRUE(text.contains("Started listening to the clipboard")) << text.toStdString();
    EXPECT_FALSE(text.contains("secret words")) << text.toStdString();

    manager().stop_monitoring();
    EXPECT_FALSE(manager().is_monitoring());
    manager().stop_monitoring();
    EXPECT_EQ(log.text().count("🛑 Stopped listening"), 2);
}

// A copied text holding a NUL is one text: the listener stores it and hands it on whole.
TEST_F(Monitoring, ACopyHoldingANulIsStoredWhole)
{
    const QString whole = QStringLiteral("copied") + QChar(u'\0') + QStringLiteral("whole");
    manager().start_monitoring(received.receiver());
    ASSERT_TRUE(manager().is_monitoring());
    copy(whole.toStdString());
    ASSERT_TRUE(wait_until([&] { return received.has(whole); }));
    const QList<ClipboardItem> page =
        manager().history_page(0, 10, std::nullopt, velqa::clipboard::FilterRule{}, std::nullopt, std::nullopt, false);
    ASSERT_EQ(page.size(), 1);
    EXPECT_EQ(manager().item(page[0].id)->content, whole);
}

TEST_F(Monitoring, ASecondStartIsRefusedButItsReceiverTakesOver)
{
    manager().start_monitoring(received.receiver());
    const LogCapture log;
    manager().start_monitoring(other.receiver());
    EXPECT_TRUE(log.text().contains("Failed to start listening: the clipboard history refused the request"))
        << log.text().toStdString();
    copy("after the second start");
    ASSERT_TRUE(wait_until([&] { return other.has("after the second start"); }));
    EXPECT_FALSE(received.has("after the second start"));
}

TEST_F(Monitoring, WithoutAStoreNothingStartsAndTheReceiverIsDropped)
{
    manager().release_database();
    const LogCapture log;
    manager().start_monitoring(received.receiver());
    EXPECT_FALSE(manager().is_monitoring());
    EXPECT_TRUE(log.text().contains("[ERROR] [Clipboard] Manager unavailable")) << log.text().toStdString();
}

TEST_F(Monitoring, ReleaseAndReopenElsewhereResumeWithTheSameReceiver)
{
    manager().start_monitoring(received.receiver());
    ASSERT_TRUE(manager().release_database());
    EXPECT_FALSE(manager().is_monitoring());
    const QString moved = db_path("moved/clipboard.db");
    ASSERT_TRUE(manager().reopen(moved));
    EXPECT_EQ(manager().database_path(), moved);
    ASSERT_TRUE(manager().is_monitoring());
    copy("recorded in the moved store");
    ASSERT_TRUE(wait_until([&] { return received.has("recorded in the moved store"); }));
    const auto page = manager().history_page(0, 5, std::nullopt, {}, std::nullopt, std::nullopt, false);
    ASSERT_FALSE(page.isEmpty());
    EXPECT_EQ(page[0].content, "recorded in the moved store");
}

// A worker that still holds the replaced store closes it late; the new store's listener must go on.
TEST_F(Monitoring, AReplacedStoreDroppedLateLeavesTheNewListenerRunning)
{
    manager().start_monitoring(received.receiver());
    std::shared_ptr<VqClipboard> held_by_worker = manager().backend();
    ASSERT_TRUE(manager().reopen(db_path("second.db")));
    ASSERT_TRUE(manager().is_monitoring());
    held_by_worker.reset();
    EXPECT_TRUE(manager().is_monitoring());
    copy("after the late close");
    ASSERT_TRUE(wait_until([&] { return received.has("after the late close"); }));
}

// A file SQLite cannot read as a database is set aside unchanged beside itself, and a fresh store
// takes its place with monitoring going on: copies are kept again.
TEST_F(Monitoring, UnreadableDatabasesAreSetAsideAsTheyWereForAFreshStore)
{
    manager().start_monitoring(received.receiver());
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    QByteArray random(8192, '\0');
    for (int k = 0; k < random.size(); ++k)
        random[k] = char((k * 131 + 17) ^ (k >> 3));
    // The first page of an SQLite file and nothing after it.
    const QByteArray truncated = QByteArray("SQLite format 3") + '\0' + QByteArray(84, '\x10');
    const std::vector<Case> cases = {{"random.db", random}, {"truncated.db", truncated}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = db_path(c.name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        const LogCapture log;
        ASSERT_TRUE(manager().reopen(path));
        EXPECT_TRUE(manager().is_monitoring());
        EXPECT_TRUE(log.text().contains("Clipboard history damaged, moved to " + path + ".damaged-"))
            << log.text().toStdString();
        const QStringList aside =
            QFileInfo(path).dir().entryList({QFileInfo(path).fileName() + QStringLiteral(".damaged-*")}, QDir::Files);
        ASSERT_EQ(aside.size(), 1) << aside.join(' ').toStdString();
        QFile kept(QFileInfo(path).dir().filePath(aside.front()));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), c.bytes);
        const std::string kept_text = std::string("kept after ") + c.name;
        copy(kept_text);
        ASSERT_TRUE(wait_until([&] { return received.has(QString::fromStdString(kept_text)); }));
    }
}

// Copies the store cannot write (a full disk) are one fault to the user: told once, again only
// after a copy was saved in between; the refused-copy receiver never hears them.
TEST_F(Monitoring, CopiesNotSavedAreToldOnceUntilACopyIsSavedAgain)
{
    QStringList told;
    set_store_notice_receiver([&](const QString& text) { told.append(text); });
    told.clear(); // what earlier openings of this process told before anyone listened
    int refusals = 0;
    manager().set_refusal_callback([&](const CopyRefusal&) { ++refusals; });
    CopyRefusal full;
    full.not_saved = true;
    full.cause = VQ_CLIPBOARD_DISK_FULL;
    full.detail = QStringLiteral("添加失败: database or disk is full");
    const LogCapture log;
    for (int k = 0; k < 3; ++k)
        manager().dispatch_refusal(full);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.front().contains("the disk is full")) << told.front().toStdString();
    EXPECT_EQ(
        log.text().count("Copies are not saved to the clipboard history: the disk is full (database or disk is full)"),
        1)
        << log.text().toStdString();
    manager().dispatch_native_item(ClipboardItem{}, 0);
    EXPECT_TRUE(log.text().contains("Copies are saved to the clipboard history again")) << log.text().toStdString();
    manager().dispatch_refusal(full);
    EXPECT_EQ(told.size(), 2);
    EXPECT_EQ(refusals, 0);
    set_store_notice_receiver({});
    manager().clear_item_callback();
}

// The user is told the cause its status names, whatever the message's words say; a status
// without words of its own is told by SQLite's reason, the store's step names left out.
TEST(StoreFailureWords, TheStatusTellsTheCauseNeverTheMessagesWords)
{
    const struct {
        int status;
        const char* message;
        const char* words;
    } cases[] = {{VQ_CLIPBOARD_DISK_FULL, "导入失败: 记录导入失败: disk I/O error", "the disk is full"},
                 {VQ_CLIPBOARD_FAILED, "导入失败: database or disk is full", "database or disk is full"},
                 {VQ_CLIPBOARD_DAMAGED, "打开数据库失败: file is not a database", "the file is damaged"},
                 {VQ_CLIPBOARD_READ_ONLY, "打开数据库失败: unable to open database file (Read-only file system)",
                  "the file or its folder cannot be written"},
                 {VQ_CLIPBOARD_BUSY, "another import is running", "another program is using the history"},
                 {VQ_CLIPBOARD_TOO_LARGE, "拼接后的图片太大", "it is larger than the history can hold"},
                 {VQ_CLIPBOARD_NOT_FOUND, "分组不存在", "the item or group is no longer there"},
                 {VQ_CLIPBOARD_NEWER_VERSION, "打开数据库失败: 数据库由更新的版本创建",
                  "it was made by a newer version of Velqa and is left unchanged"},
                 {VQ_CLIPBOARD_NOT_A_FILE, "打开数据库失败: 数据库的位置上是一个文件夹",
                  "a folder stands where the file belongs"},
                 {VQ_CLIPBOARD_FAILED, "导入失败: 记录导入失败: constraint failed", "constraint failed"},
                 {VQ_CLIPBOARD_OK, "a: b", "a: b"}};
    for (const auto& c : cases)
        EXPECT_EQ(store_cause_words(c.status, QString::fromUtf8(c.message)), QString::fromUtf8(c.words)) << c.message;
}

// In a log written in English the store's Chinese step names never show: the status's words in
// English, with SQLite's reason when that ends the message.
TEST(StoreFailureWords, AnEnglishLogTellsTheStoresFailureInEnglish)
{
    ASSERT_TRUE(velqa::log_is_translated());
    const struct {
        int status;
        const char* message;
        const char* logged;
    } cases[] = {
        {VQ_CLIPBOARD_DISK_FULL, "导入失败: database or disk is full", "the disk is full (database or disk is full)"},
        {VQ_CLIPBOARD_FAILED, "导入失败: 记录导入失败: constraint failed",
         "the clipboard history store failed (constraint failed)"},
        {VQ_CLIPBOARD_NOT_FOUND, "分组不存在", "no item or group has this id"},
        {VQ_CLIPBOARD_REFUSED, "该分组不接受这类内容", "the clipboard history refused the request"},
        {VQ_CLIPBOARD_NEWER_VERSION, "打开数据库失败: 数据库由更新的版本创建 (user_version 99)，本版本不写入它",
         "the database was made by a newer version, which this version does not write"},
        {VQ_CLIPBOARD_OK, "the CSV file could not be read", "the CSV file could not be read"}};
    for (const auto& c : cases)
        EXPECT_EQ(store_log_reason(c.status, QString::fromUtf8(c.message)), QString::fromUtf8(c.logged)) << c.message;
}

using DatabaseLocation = velqa::test::ManagerTest;

TEST_F(DatabaseLocation, GivenPathThenSettingThenTheDataFolder)
{
    const QString default_path = ClipboardManager::default_database_path();
    EXPECT_EQ(default_path, world().sandbox.path() + "/local/pyclipboard/clipboard.db");
    EXPECT_EQ(ClipboardManager::resolve_database_path({}), default_path);
    const QString chosen = db_path("chosen/history.db");
    world().settings->set_value(QStringLiteral("clipboard_db_path"), chosen);
    EXPECT_EQ(ClipboardManager::resolve_database_path(QStringLiteral("a//b/../c.db")), "a//b/../c.db");
    EXPECT_EQ(ClipboardManager::resolve_database_path({}), chosen);
    ASSERT_TRUE(manager().reopen());
    EXPECT_EQ(manager().database_path(), chosen);
    world().settings->set_value(QStringLiteral("clipboard_db_path"), QString());
    ASSERT_TRUE(manager().reopen());
    EXPECT_EQ(manager().database_path(), default_path);
}

TEST_F(DatabaseLocation, StorageModeSwitchesBothWays)
{
    const LogCapture log;
    ASSERT_TRUE(manager().set_storage_mode(true));
    EXPECT_TRUE(manager().is_single_file_storage());
    ASSERT_TRUE(manager().set_storage_mode(false));
    EXPECT_FALSE(manager().is_single_file_storage());
    EXPECT_TRUE(log.text().contains("Storage mode switched: single_file=true")) << log.text().toStdString();
}

TEST_F(DatabaseLocation, HistoryLimitIsPushedIntoTheStore)
{
    for (const char* text : {"one", "two", "three"})
        ASSERT_TRUE(manager().add_item(text, "text", std::nullopt));
    world().settings->set_value(QStringLiteral("clipboard_history_limit"), 2);
    const LogCapture log;
    manager().apply_settings();
    world().settings->set_value(QStringLiteral("clipboard_history_limit"), 1000);
    const auto page = manager().history_page(0, 10, std::nullopt, {}, std::nullopt, std::nullopt, false);
    ASSERT_EQ(page.size(), 2);
    EXPECT_EQ(page[0].content, "three");
    EXPECT_TRUE(log.text().contains("History limit set to: 2")) << log.text().toStdString();
}

// What a refusal receiver got, from the listener's thread.
class Refused {
  public:
    ClipboardManager::RefusalCallback receiver()
    {
        return [this](const velqa::clipboard::CopyRefusal& refusal) {
            std::lock_guard lock(mutex_);
            refusals_.push_back(refusal);
        };
    }
    std::vector<velqa::clipboard::CopyRefusal> all()
    {
        std::lock_guard lock(mutex_);
        return refusals_;
    }

  private:
    std::mutex mutex_;
    std::vector<velqa::clipboard::CopyRefusal> refusals_;
};

// A copy past the history's bound is refused once, told with its size as offered (the bytes the
// user copied), and leaves no row; the copy after it is kept as usual. 110 MB are not read whole.
TEST_F(Monitoring, ACopyPastTheBoundIsRefusedOnceWithItsSizeAndNotStored)
{
    constexpr qint64 kBound = 64LL * 1024 * 1024;
    struct Case {
        const char* name;
        std::size_t characters;
        qint64 reported;
    };
    const std::vector<Case> cases = {
        {"past the bound", 70'000'000, 70'000'000},
        {"far past the bound", 110'000'000, 110'000'000},
    };
    Refused refused;
    manager().set_refusal_callback(refused.receiver());
    manager().start_monitoring(received.receiver());
    ASSERT_TRUE(manager().is_monitoring());
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.name);
        const LogCapture log;
        clipboard->copy({{"UTF8_STRING", std::vector<std::uint8_t>(c.characters, 'x')},
                         {"text/plain", std::vector<std::uint8_t>(c.characters, 'x')}});
        ASSERT_TRUE(wait_until([&] { return refused.all().size() == k + 1; }));
        const velqa::clipboard::CopyRefusal refusal = refused.all().back();
        EXPECT_FALSE(refusal.too_late);
        EXPECT_EQ(refusal.format, "CF_UNICODETEXT");
        // Told in the words of this system's clipboard: the target the copy offered its text as.
        EXPECT_EQ(refusal.detail, "UTF8_STRING");
        EXPECT_EQ(refusal.size, c.reported);
        EXPECT_EQ(refusal.limit, kBound);
        const std::string after = "kept after a refused copy " + std::to_string(k);
        copy(after);
        ASSERT_TRUE(wait_until([&] { return received.has(QString::fromStdString(after)); }));
        EXPECT_EQ(refused.all().size(), k + 1);
        EXPECT_EQ(log.text().count("Not kept in the clipboard history: the copied UTF8_STRING is"), 1)
            << log.text().toStdString();
        const auto page = manager().history_page(0, 10, std::nullopt, {}, std::nullopt, std::nullopt, false);
        ASSERT_EQ(page.size(), qsizetype(k + 1));
        for (const ClipboardItem& item : page)
            EXPECT_LT(item.content.size(), 100) << "a refused copy was stored";
    }
}

// Beside a text that fits, a larger extra is left out and the text kept: it is what was copied.
TEST_F(Monitoring, AnExtraPastTheBoundBesideAFittingTextKeepsTheText)
{
    Refused refused;
    manager().set_refusal_callback(refused.receiver());
    manager().start_monitoring(received.receiver());
    std::vector<std::uint8_t> html(70'000'000, 'h');
    clipboard->copy({{"UTF8_STRING", {'k', 'e', 'p', 't'}}, {"text/html", std::move(html)}});
    ASSERT_TRUE(wait_until([&] { return received.has("kept"); }));
    EXPECT_TRUE(refused.all().empty());
}

// The bound is on the text as offered, in the unit the pin bounds it in too: 50 MB of ASCII, 100 MB
// once held as UTF-16, are kept whole; 70 MB of CJK, 47 MB as UTF-16, are refused with their 70 MB.
TEST_F(Monitoring, TheBoundIsOnTheTextAsOfferedWhateverItTakesAsHeld)
{
    Refused refused;
    manager().set_refusal_callback(refused.receiver());
    manager().start_monitoring(received.receiver());
    constexpr std::size_t kAscii = 50'000'000;
    clipboard->copy({{"UTF8_STRING", std::vector<std::uint8_t>(kAscii, 'a')}});
    ASSERT_TRUE(wait_until([&] { return received.has(QString(kAscii, QLatin1Char('a'))); }, 60000));
    EXPECT_TRUE(refused.all().empty());

    constexpr std::size_t kCharacters = 23'400'000;
    std::vector<std::uint8_t> wide;
    wide.reserve(kCharacters * 3);
    for (std::size_t k = 0; k < kCharacters; ++k)
        wide.insert(wide.end(), {0xE4, 0xB8, 0x80});
    clipboard->copy({{"UTF8_STRING", std::move(wide)}});
    ASSERT_TRUE(wait_until([&] { return refused.all().size() == 1; }, 60000));
    EXPECT_EQ(refused.all().front().size, qint64(kCharacters * 3));
    EXPECT_EQ(refused.all().front().limit, qint64(velqa::clipboard::pin_text_bytes()));
}

TEST(ByteSizeText, UnitsAndTheirDecimals)
{
    const std::vector<std::pair<qint64, QString>> cases = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1.0 KiB"},
        {1048575, "1024.0 KiB"},
        {1048576, "1.00 MiB"},
        {5 * 1048576 + 1048576 / 4, "5.25 MiB"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(velqa::clipboard::format_byte_size(bytes), text) << bytes;
}

// The packed value carries uncompressed × 10000000 + stored; the line shows both when they differ.
TEST_F(DatabaseLocation, NoticeLinesCarryTheSizesAndDefaultsForBrokenRecords)
{
    struct Case {
        const char* json;
        QString expected;
    };
    const std::vector<Case> cases = {
        {R"({"id":7,"content_type":"text","content":"abc","char_count":0})", "New content: ID=7 text\n"},
        // The engine's packing: the uncompressed total in the high 32 bits, the stored one below.
        {R"({"id":8,"content_type":"text","content":"abc","char_count":8796093024256})",
         "New content: ID=8 text  [2.0 KiB]"},
        {R"({"id":9,"content_type":"image","char_count":87960930227200})",
         "New content: ID=9 image  [20.0 KiB → 5.0 KiB (4.0x)]"},
        {R"({"id":11,"content_type":"image","char_count":107374182412000000})",
         "New content: ID=11 image  [23.84 MiB → 11.44 MiB (2.1x)]"},
        {R"({"id":10,"content_type":"file","char_count":5120})", "New content: ID=10 file  [0 B]"},
        {R"([1,2,3])", "New content: ID=0 \n"},
    };
    // A receiver that keeps nothing: no copies happen in this test.
    manager().start_monitoring([](const ClipboardItem&) {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const LogCapture log;
        ClipboardManager::on_native_item(c.json, nullptr, &manager());
        EXPECT_TRUE(log.text().contains(c.expected)) << log.text().toStdString();
    }
}

} // namespace
