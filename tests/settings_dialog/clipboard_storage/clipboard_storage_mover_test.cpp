// The clipboard data mover over real folders: what lands in the target, what is left of the old
// data and of the target's own after every kind of failure, and the path helpers behind it.
#include "clipboard/storage/clipboard_storage_mover.h"
#include "clipboard/storage/storage_paths.h"
#include "test_files.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velqa {
namespace {

using test::make_test_file;

// Twelve hex digits are the first 48 bits of the hash, which keeps a failed map comparison
// readable. Expected values have to go through this function as well, or the shortened strings
// would not match.
std::string sha(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(12).toStdString();
}

// Every file below folder, relative path to its SHA-256.
std::map<std::string, std::string> tree_of(const QString& folder)
{
    std::map<std::string, std::string> files;
    // Hidden is needed to see names such as images/.dot and anything inside the dot-named work
    // folders. Folders are not listed themselves, so an empty one leaves no entry, and a folder
    // that does not exist gives an empty map.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        // Keys are relative to the folder, so a tree under the old folder can be compared directly
        // with one under the target.
        files[QDir(folder).relativeFilePath(path).toStdString()] = sha(file.readAll());
    }
    return files;
}

// What one run of the mover reported. db_path and error stay unset until finished or failed fires,
// so a callback that never came can be told from one that brought an empty string.
struct Outcome {
    std::optional<QString> db_path;
    QString cleanup_error;
    std::optional<QString> error;
    std::vector<int> values;
};

// A device that hands out its bytes and then fails a read, as a failing disk does.
class FailingDevice : public QIODevice {
  public:
    explicit FailingDevice(qint64 good_bytes) : good_(good_bytes) {}
    // Being sequential, the device offers no seeking, so a reader has to take the bytes in order
    // until readData fails.
    bool isSequential() const override { return true; }

  protected:
    qint64 readData(char* data, qint64 max) override
    {
        // With good_bytes at 1048581 the reads add up to exactly that many bytes, and the next one
        // returns -1, which QIODevice takes for an error. The error string set here is the text a
        // test looks for in the mover's message.
        if (given_ >= good_) {
            setErrorString(QStringLiteral("Input/output error"));
            return -1;
        }
        // Cutting the last good read short keeps the point of failure the same whatever block size
        // the reader asks for.
        const qint64 n = std::min(max, good_ - given_);
        std::fill_n(data, n, 'x');
        given_ += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

  private:
    qint64 good_;
    qint64 given_ = 0;
};

// Gives each test its own temporary root with an "old" and a "new" folder below it. Neither folder
// exists until a test puts something there, so a test that never fills the target also covers a
// target that is missing.
class Mover : public ::testing::Test {
  protected:
    QString old_dir() const { return root.filePath(QStringLiteral("old")); }
    QString target() const { return root.filePath(QStringLiteral("new")); }

    // A store in "wal" mode with nested and hidden images.
    QString make_old_data(const QString& db_name = QStringLiteral("clipboard.db"))
    {
        // The extra 17 bytes make the size no multiple of a power-of-two block, so a copy in such
        // blocks ends with a partial one.
        make_test_file(old_dir(), db_name, QByteArray(3 * 1024 * 1024 + 17, 'd'));
        make_test_file(old_dir(), db_name + "-wal", "wal bytes");
        make_test_file(old_dir(), db_name + "-shm", "shm bytes");
        make_test_file(old_dir(), "images/a.png", "png a");
        make_test_file(old_dir(), "images/2026/12/.hidden.png", "hidden");
        make_test_file(old_dir(), "images/.dot", "dot");
        QDir().mkpath(old_dir() + "/images/empty");
        return QDir(old_dir()).filePath(db_name);
    }

    // Runs the mover to its end and collects its reports. The callbacks refer to the local
    // outcome, so they hold only while mover.run() is on the stack, and the mover has to report
    // before that call returns.
    Outcome run(ClipboardStorageMover& mover)
    {
        Outcome outcome;
        mover.progress = [&](int value, const QString&) { outcome.values.push_back(value); };
        mover.finished = [&](const QString& db, const QString& cleanup) {
            outcome.db_path = db;
            outcome.cleanup_error = cleanup;
        };
        mover.failed = [&](const QString& error) { outcome.error = error; };
        mover.run();
        // The two flags must differ: a run that reports both results, or neither, fails here even
        // if the test itself looks at only one of them.
        EXPECT_NE(outcome.db_path.has_value(), outcome.error.has_value()) << "exactly one of finished and failed";
        return outcome;
    }

    // The third text is the one NothingToMoveFailsWithTheCallersText expects back word for word,
    // so the two have to change together.
    ClipboardStorageMover make(const QString& db) const
    {
        return ClipboardStorageMover(db, target(), {"finalizing", "complete", "nothing to move", "{done} / {total}"});
    }

    // Needed besides the tree comparisons, because tree_of cannot see a work folder that was
    // emptied but left behind.
    void expect_no_work_folders() const
    {
        EXPECT_FALSE(QFileInfo::exists(target() + "/.clipboard_migration_tmp"));
        EXPECT_FALSE(QFileInfo::exists(target() + "/.clipboard_migration_backup"));
    }

    // Removed with everything below it when the fixture goes, which is after each single test.
    QTemporaryDir root;
};

TEST_F(Mover, MovesEveryDataFileUnderTheFixedNamesAndRemovesTheOld)
{
    const QString db = make_old_data(QStringLiteral("history.sqlite"));
    std::map<std::string, std::string> expected;
    // The replacement acts inside the name, so history.sqlite-wal becomes clipboard.db-wal, while
    // image paths pass unchanged. The tree is read before the run, since the old files are gone
    // afterwards.
    for (const auto& [name, hash] : tree_of(old_dir()))
        expected[QString::fromStdString(name).replace("history.sqlite", "clipboard.db").toStdString()] = hash;
    ClipboardStorageMover mover = make(db);
    const Outcome outcome = run(mover);

    ASSERT_TRUE(outcome.db_path) << outcome.error.value_or(QString()).toStdString();
    EXPECT_EQ(*outcome.db_path, QDir::toNativeSeparators(target() + "/clipboard.db"));
    EXPECT_TRUE(outcome.cleanup_error.isEmpty());
    // Comparing whole maps catches missing, changed and surplus files at once, the hidden images
    // included.
    EXPECT_EQ(tree_of(target()), expected);
    EXPECT_FALSE(QFileInfo::exists(target() + "/images/empty")) << "empty subfolders are not recreated";
    EXPECT_TRUE(tree_of(old_dir()).empty());
    EXPECT_TRUE(QFileInfo(old_dir()).isDir()) << "the old folder itself stays";
    expect_no_work_folders();

    // Copy reports never pass 98, climb monotonically, then finalising and completion.
    ASSERT_GE(outcome.values.size(), 3U);
    EXPECT_EQ(outcome.values.back(), 100);
    EXPECT_EQ(outcome.values[outcome.values.size() - 2], 99);
    // The last two values, 99 and 100, are left out here. With five reports, i runs over 0, 1 and
    // 2, and each is compared with the one before it.
    for (std::size_t i = 0; i + 2 < outcome.values.size(); ++i) {
        EXPECT_LE(outcome.values[i], 98);
        if (i > 0) {
            EXPECT_GE(outcome.values[i], outcome.values[i - 1]);
        }
    }
}

TEST_F(Mover, SingleFileStoreMovesOnlyTheDatabaseAndImages)
{
    make_test_file(old_dir(), "clipboard.db", "db");
    make_test_file(old_dir(), "images/x.png", "x");
    ClipboardStorageMover mover = make(old_dir() + "/clipboard.db");
    ASSERT_TRUE(run(mover).db_path);
    const std::map<std::string, std::string> moved = tree_of(target());
    // The count rules out a -wal or -shm file in the target that the old store never had.
    EXPECT_EQ(moved.size(), 2U);
    EXPECT_TRUE(moved.count("clipboard.db") && moved.count("images/x.png"));
}

// The target's own items of the data names go aside and are deleted; others are kept.
TEST_F(Mover, ReplacesTheTargetsDataButNothingElse)
{
    struct Case {
        const char* name;
        bool old_has_images;
    };
    for (const Case& c : {Case{"with images", true}, Case{"without images", false}}) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty root. The call deletes the root folder too, so it has to
        // be made again at the same path before files can go in.
        QDir(root.path()).removeRecursively();
        QDir().mkpath(root.path());
        make_test_file(old_dir(), "clipboard.db", "new db");
        if (c.old_has_images)
            make_test_file(old_dir(), "images/mine.png", "mine");
        make_test_file(target(), "clipboard.db", "their db");
        make_test_file(target(), "clipboard.db-wal", "their wal");
        // A stale rollback journal would be replayed into the moved database.
        make_test_file(target(), "clipboard.db-journal", "stale journal");
        // Left empty on purpose: the mover must put even this folder aside, and when the old store
        // has no images nothing takes its place.
        QDir().mkpath(target() + "/images");
        make_test_file(target(), "notes.txt", "keep me");

        ClipboardStorageMover mover = make(old_dir() + "/clipboard.db");
        ASSERT_TRUE(run(mover).db_path);
        // The target's -wal and -journal are missing from the expected tree although the old store
        // has neither, so they must go even without a file to replace them.
        std::map<std::string, std::string> expected = {{"clipboard.db", sha("new db")}, {"notes.txt", sha("keep me")}};
        if (c.old_has_images)
            expected["images/mine.png"] = sha("mine");
        EXPECT_EQ(tree_of(target()), expected);
        // tree_of would not show a leftover empty images folder, so the folder is checked
        // directly.
        EXPECT_EQ(QFileInfo(target() + "/images").isDir(), c.old_has_images);
        expect_no_work_folders();
    }
}

// Each fault must leave the old data and the target's own data exactly as they were.
TEST_F(Mover, AFailureLeavesOldAndTargetDataUntouched)
{
    // One way to make a run fail. fault swaps one of the mover's file operations before the run,
    // and error_part is a piece of the message that proves this fault, not some other, ended it.
    struct Case {
        const char* name;
        std::function<void(ClipboardStorageMover&)> fault;
        const char* error_part;
    };
    const std::vector<Case> cases = {
        {"a read fails in the middle of the database",
         [](ClipboardStorageMover& m) {
             m.open_source = [](const QString& path) -> std::unique_ptr<QIODevice> {
                 // Matching the end of the path leaves clipboard.db-wal and clipboard.db-shm
                 // readable. The database is 3145745 bytes long and the device fails after
                 // 1048581, about a third of the way in.
                 if (path.endsWith(QLatin1String("clipboard.db")))
                     return std::make_unique<FailingDevice>(1024 * 1024 + 5);
                 return std::make_unique<QFile>(path);
             };
         },
         "Input/output error"},
        {"a source ends before its listed size",
         [](ClipboardStorageMover& m) {
             m.open_source = [](const QString& path) -> std::unique_ptr<QIODevice> {
                 // The file on disk has 5 bytes but the empty buffer yields none, so the copy
                 // comes up short without any read error.
                 if (path.endsWith(QLatin1String("a.png")))
                     return std::make_unique<QBuffer>();
                 return std::make_unique<QFile>(path);
             };
         },
         "a.png"},
        {"a staged item cannot be renamed into place",
         [](ClipboardStorageMover& m) {
             m.rename_item = [](const QString& from, const QString& to) {
                 // Only the step from the staging folder into place fails. Renames out of the
                 // backup folder still work, so the target's own images can come back.
                 if (from.contains(QLatin1String(".clipboard_migration_tmp")) && from.endsWith(QLatin1String("images")))
                     return false;
                 return QDir().rename(from, to);
             };
         },
         "Cannot move "},
        {"a target item cannot be moved aside",
         [](ClipboardStorageMover& m) {
             m.rename_item = [](const QString& from, const QString& to) {
                 // The test is on the destination, so moving an item back out of the backup folder
                 // is not blocked and the rollback can do its work.
                 if (to.contains(QLatin1String(".clipboard_migration_backup")) &&
                     from.endsWith(QLatin1String("images")))
                     return false;
                 return QDir().rename(from, to);
             };
         },
         "Cannot move "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(root.path()).removeRecursively();
        QDir().mkpath(root.path());
        const QString db = make_old_data();
        make_test_file(target(), "clipboard.db", "their db");
        make_test_file(target(), "images/theirs.png", "theirs");
        // Both snapshots are taken after the folders are filled and before the fault is set, so
        // they are the state a failed run has to restore.
        const auto old_before = tree_of(old_dir());
        const auto target_before = tree_of(target());

        ClipboardStorageMover mover = make(db);
        c.fault(mover);
        const Outcome outcome = run(mover);
        ASSERT_TRUE(outcome.error);
        EXPECT_TRUE(outcome.error->contains(QLatin1String(c.error_part))) << outcome.error->toStdString();
        EXPECT_EQ(tree_of(old_dir()), old_before);
        EXPECT_EQ(tree_of(target()), target_before);
        expect_no_work_folders();
    }
}

TEST_F(Mover, RefusesATargetInsideTheOldImagesFolderHoweverItIsSpelt)
{
    const QString db = make_old_data();
    const QString link = root.filePath(QStringLiteral("link-to-old"));
    ASSERT_TRUE(QFile::link(old_dir(), link));
    const auto before = tree_of(old_dir());
    // The old images folder is emptied after a move, which would take the moved files along if the
    // target lay inside it. The spellings cover the folder itself, a subfolder that does not exist
    // yet, a way in through a symbolic link, and a path with "..".
    for (const QString& inside :
         {old_dir() + "/images", old_dir() + "/images/sub", link + "/images/sub", old_dir() + "/images/../images/x"}) {
        SCOPED_TRACE(inside.toStdString());
        ClipboardStorageMover mover(db, inside, {"f", "c", "none", "{done}"});
        Outcome outcome;
        mover.progress = [](int, const QString&) {};
        mover.finished = [&](const QString& path, const QString&) { outcome.db_path = path; };
        mover.failed = [&](const QString& error) { outcome.error = error; };
        mover.run();
        EXPECT_TRUE(outcome.error);
        EXPECT_EQ(tree_of(old_dir()), before);
    }
}

TEST_F(Mover, NothingToMoveFailsWithTheCallersText)
{
    // There is no database, and the images folder holds only an empty subfolder. Folders alone do
    // not count as data, so this must end like a store with nothing in it.
    QDir().mkpath(old_dir() + "/images/empty");
    ClipboardStorageMover mover = make(old_dir() + "/clipboard.db");
    const Outcome outcome = run(mover);
    EXPECT_EQ(outcome.error.value_or(QString()), QStringLiteral("nothing to move"));
    EXPECT_FALSE(QFileInfo::exists(target() + "/.clipboard_migration_tmp"));
}

TEST_F(Mover, AnOldFileThatCannotBeRemovedStillFinishesTheMove)
{
    make_test_file(old_dir(), "clipboard.db", "db");
    // Not a file, so not moved, and a folder does not go with a file's removal.
    make_test_file(old_dir(), "clipboard.db-wal/inner", "x");
    ClipboardStorageMover mover = make(old_dir() + "/clipboard.db");
    const Outcome outcome = run(mover);
    // By the time the old files are removed the data is already in the target, so the problem
    // arrives as the second argument of finished and not through failed.
    ASSERT_TRUE(outcome.db_path);
    EXPECT_TRUE(outcome.cleanup_error.startsWith(QLatin1String("Cannot remove ")))
        << outcome.cleanup_error.toStdString();
    EXPECT_TRUE(QFileInfo::exists(target() + "/clipboard.db"));
}

TEST(StorageSize, ReadableUnits)
{
    // Bytes are shown whole, KB and MB with one decimal, GB with two: 1536 / 1024 gives 1.5 KB and
    // 1342177280 / 1073741824 gives 1.25 GB. The unit is chosen before rounding, so one byte below
    // 1 GB reads 1024.0 MB.
    const std::vector<std::pair<qint64, QString>> cases = {{0, "0 B"},
                                                           {512, "512 B"},
                                                           {1023, "1023 B"},
                                                           {1024, "1.0 KB"},
                                                           {1536, "1.5 KB"},
                                                           {2048, "2.0 KB"},
                                                           {20LL * 1048576, "20.0 MB"},
                                                           {1073741823, "1024.0 MB"},
                                                           {1342177280, "1.25 GB"}};
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(format_storage_size(bytes), text) << bytes;
}

TEST(StoragePaths, FolderIdentityAndContainment)
{
    QTemporaryDir root;
    const QString data = root.filePath("data");
    QDir().mkpath(data + "/images");
    // Has to become a second folder beside data, so the row for it below relies on a file system
    // that tells letter case apart.
    QDir().mkpath(root.filePath("Data"));
    ASSERT_TRUE(QFile::link(data, root.filePath("alias")));
    struct Case {
        QString path;
        bool same_as_data;
        bool inside_images;
    };
    // The images folder counts as inside itself, and imagesX does not although its path starts
    // with the same characters, so a plain prefix comparison would not do. Several paths do not
    // exist, yet the alias in front of them must still be resolved.
    const std::vector<Case> cases = {
        {data + "/", true, false},
        {root.filePath("alias"), true, false},
        {data + "/images/../", true, false},
        {root.filePath("Data"), false, false}, // letter case names another folder here
        {data + "/images", false, true},
        {data + "/images/deeper/still", false, true},
        {root.filePath("alias") + "/images/x", false, true},
        {data + "/imagesX", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(same_folder(c.path, data), c.same_as_data);
        EXPECT_EQ(is_same_or_inside(c.path, data + "/images"), c.inside_images);
    }
}

TEST(StoragePaths, RemovePathTakesFilesFoldersAndLinksButNotLinkTargets)
{
    QTemporaryDir root;
    make_test_file(root.path(), "kept/file", "x");
    ASSERT_TRUE(QFile::link(root.filePath("kept"), root.filePath("link")));
    make_test_file(root.path(), "tree/a/b", "x");
    make_test_file(root.path(), "plain", "x");
    // "missing" was never created: having nothing to remove counts as success.
    for (const char* name : {"link", "tree", "plain", "missing"}) {
        EXPECT_TRUE(remove_path(root.filePath(name))) << name;
        // exists() follows a link to its target, so isSymLink() is asked too, or a link left
        // pointing nowhere would pass as removed.
        EXPECT_FALSE(QFileInfo(root.filePath(name)).exists() || QFileInfo(root.filePath(name)).isSymLink()) << name;
    }
    // Would be gone if removing "link" had followed it into the folder it points to.
    EXPECT_TRUE(QFileInfo::exists(root.filePath("kept/file")));
}

} // namespace
} // namespace velqa
