#include "core/copy_into_folder.h"

#include "tests/support/test_env.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>

namespace velqa {
namespace {

void write_file(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray read_file(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

struct Outcome {
    bool ok = false;
    QStringList missing;
    bool on_gui_thread = false;
};

// Runs one copy and waits (bounded) for its report on the GUI thread.
std::optional<Outcome> copy_and_wait(const QStringList& files, const QString& folder)
{
    std::optional<Outcome> outcome;
    copy_into_folder(files, folder, [&outcome](bool ok, const QStringList& missing) {
        outcome = Outcome{ok, missing, QThread::currentThread() == QCoreApplication::instance()->thread()};
    });
    QDeadlineTimer deadline(10000);
    while (!outcome && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return outcome;
}

class CopyIntoFolderTest : public ::testing::Test {
  protected:
    QString path(const QString& relative) const { return QDir(sandbox.path()).filePath(relative); }
    test::Sandbox sandbox;
};

TEST_F(CopyIntoFolderTest, MissingFilesAreReportedInOrderAndTheRestIsCopied)
{
    write_file(path("src/a.png"), "A");
    write_file(path("src/c.txt"), "C");
    struct Case {
        const char* name;
        QStringList files;
        QStringList missing;
        QStringList copied;
    };
    const Case cases[] = {
        {"all missing", {path("src/x"), path("src/y")}, {path("src/x"), path("src/y")}, {}},
        {"some missing",
         {path("src/y"), path("src/a.png"), path("src/x"), path("src/c.txt")},
         {path("src/y"), path("src/x")},
         {"a.png", "c.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = path(QStringLiteral("out/%1/nested").arg(c.name));
        const std::optional<Outcome> outcome = copy_and_wait(c.files, target);
        ASSERT_TRUE(outcome.has_value());
        EXPECT_TRUE(outcome->ok);
        EXPECT_TRUE(outcome->on_gui_thread);
        EXPECT_EQ(outcome->missing, c.missing);
        EXPECT_EQ(QDir(target).entryList(QDir::Files, QDir::Name), c.copied);
    }
}

TEST_F(CopyIntoFolderTest, TakenNameGivesTheCopyANewNameAndNeverOverwrites)
{
    write_file(path("src/shot.png"), "new");
    write_file(path("out/shot.png"), "old");
    write_file(path("out/shot (2).png"), "older");
    ASSERT_TRUE(shell_copy_files({path("src/shot.png")}, path("out")));
    EXPECT_EQ(read_file(path("out/shot.png")), "old");
    EXPECT_EQ(read_file(path("out/shot (2).png")), "older");
    EXPECT_EQ(read_file(path("out/shot (3).png")), "new");

    // A file copied into its own folder is a copy beside it.
    ASSERT_TRUE(shell_copy_files({path("out/shot.png")}, path("out")));
    EXPECT_EQ(read_file(path("out/shot (4).png")), "old");
}

TEST_F(CopyIntoFolderTest, FreeNameKeepsTheExtensionOfFilesOnly)
{
    write_file(path("d/a.tar.gz"), "");
    write_file(path("d/.profile"), "");
    write_file(path("d/photos.2024/x"), "");
    write_file(path("d/notes"), "");
    write_file(path("d/notes (2)"), "");
    struct Case {
        QString name;
        bool is_folder;
        QString expected;
    };
    const Case cases[] = {
        {"fresh.png", false, "fresh.png"},   {"a.tar.gz", false, "a.tar (2).gz"},
        {".profile", false, ".profile (2)"}, {"photos.2024", true, "photos.2024 (2)"},
        {"notes", false, "notes (3)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(free_name_in_folder(path("d"), c.name, c.is_folder), c.expected) << c.name.toStdString();
}

TEST_F(CopyIntoFolderTest, FolderIsCopiedWithItsContentsAndLinksStayLinks)
{
    write_file(path("src/album/one.png"), "1");
    write_file(path("src/album/deep/two.png"), "2");
    ASSERT_TRUE(QFile::link(QStringLiteral("/"), path("src/album/root-link")));
    ASSERT_TRUE(shell_copy_files({path("src/album")}, path("out")));
    EXPECT_EQ(read_file(path("out/album/one.png")), "1");
    EXPECT_EQ(read_file(path("out/album/deep/two.png")), "2");
    EXPECT_TRUE(QFileInfo(path("out/album/root-link")).isSymLink());
    EXPECT_EQ(QFileInfo(path("out/album/root-link")).symLinkTarget(), QStringLiteral("/"));
}

TEST_F(CopyIntoFolderTest, FolderIntoItselfIsRefused)
{
    write_file(path("src/album/one.png"), "1");
    EXPECT_FALSE(shell_copy_files({path("src/album")}, path("src/album/inner")));
    EXPECT_FALSE(QFileInfo::exists(path("src/album/inner/album")));
}

TEST_F(CopyIntoFolderTest, UnwritableDestinationReportsFailure)
{
    write_file(path("src/a.png"), "A");
    write_file(path("blocker"), "a file where the folder should be");
    const std::optional<Outcome> outcome = copy_and_wait({path("src/a.png")}, path("blocker/out"));
    ASSERT_TRUE(outcome.has_value());
    EXPECT_FALSE(outcome->ok);
    EXPECT_TRUE(outcome->missing.isEmpty());
}

TEST_F(CopyIntoFolderTest, MoveRenamesOnTheSameVolumeKeepsTakenNamesAndLeavesItemsAlreadyThere)
{
    write_file(path("src/shot.png"), "new");
    write_file(path("src/album/deep/one.png"), "1");
    write_file(path("out/shot.png"), "old");
    write_file(path("out/here.txt"), "here");
    ASSERT_TRUE(shell_move_files({path("src/shot.png"), path("src/album"), path("out/here.txt")}, path("out")));
    EXPECT_FALSE(QFileInfo::exists(path("src/shot.png")));
    EXPECT_FALSE(QFileInfo::exists(path("src/album")));
    EXPECT_EQ(read_file(path("out/shot.png")), "old");
    EXPECT_EQ(read_file(path("out/shot (2).png")), "new");
    EXPECT_EQ(read_file(path("out/album/deep/one.png")), "1");
    EXPECT_EQ(read_file(path("out/here.txt")), "here");
    EXPECT_FALSE(QFileInfo::exists(path("out/here (2).txt")));
}

TEST_F(CopyIntoFolderTest, MoveOfAFolderIntoItselfOrIntoNoFolderIsRefusedAndKeepsEverything)
{
    write_file(path("src/album/inner/one.png"), "1");
    EXPECT_FALSE(shell_move_files({path("src/album")}, path("src/album/inner")));
    EXPECT_FALSE(shell_move_files({path("src/album")}, path("nowhere")));
    EXPECT_EQ(read_file(path("src/album/inner/one.png")), "1");
    EXPECT_FALSE(QFileInfo::exists(path("nowhere")));
}

// /dev/shm is another volume than the sandbox on these machines: the move copies and removes.
class CrossVolumeMove : public CopyIntoFolderTest {
  protected:
    void SetUp() override
    {
        if (!other.isValid() || QStorageInfo(other.path()).device() == QStorageInfo(sandbox.path()).device())
            GTEST_SKIP() << "no second volume";
    }
    QString elsewhere(const QString& relative) const { return QDir(other.path()).filePath(relative); }
    QTemporaryDir other{QStringLiteral("/dev/shm/velqa-move-XXXXXX")};
};

TEST_F(CrossVolumeMove, AFolderArrivesWholeAndItsSourceGoes)
{
    write_file(elsewhere("album/one.png"), "1");
    write_file(elsewhere("album/deep/two.png"), "2");
    QDir().mkpath(path("out"));
    std::optional<bool> done;
    move_into_folder({elsewhere("album")}, path("out"), [&done](bool ok, const QStringList&) { done = ok; });
    QDeadlineTimer deadline(10000);
    while (!done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(done.has_value());
    EXPECT_TRUE(*done);
    EXPECT_EQ(read_file(path("out/album/deep/two.png")), "2");
    EXPECT_FALSE(QFileInfo::exists(elsewhere("album")));
}

TEST_F(CrossVolumeMove, AFailedCopyKeepsTheSourceAndLeavesNoPartialCopy)
{
    write_file(elsewhere("album/one.png"), "1");
    // A socket cannot be copied as a file, not even by root.
    QLocalServer socket;
    socket.setSocketOptions(QLocalServer::WorldAccessOption);
    ASSERT_TRUE(socket.listen(elsewhere("album/socket")));
    QDir().mkpath(path("out"));
    EXPECT_FALSE(shell_move_files({elsewhere("album")}, path("out")));
    EXPECT_EQ(read_file(elsewhere("album/one.png")), "1");
    EXPECT_TRUE(QFileInfo::exists(elsewhere("album/socket")));
    EXPECT_FALSE(QFileInfo::exists(path("out/album")));
}

} // namespace
} // namespace velqa
