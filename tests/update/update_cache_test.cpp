// The helper cache: where it lies and what refuses it, the locks shared with other processes,
// the collection of old entries, staging a helper copy and the removals that never follow a
// link or touch what is not the cache's.
#include "tests/support/print_qstring.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"
#include "update/updater_cache.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

namespace velqa::test {
namespace {

// Both are 32 hexadecimal digits, the form the cache accepts as an identifier, so entries with
// these names count as its own.
const QString kIdUpdateCache = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString kOtherId = QStringLiteral("fedcba9876543210fedcba9876543210");

// Gives the message of a standard exception, or an empty string when the call succeeds, so
// comparing with QString() means that nothing was thrown.
QString error_of(const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

// Works out the path without asking the cache, so a test can lay out entries before the cache code
// has run, and has an independent value to compare with.
QString root_of(const Sandbox& sandbox)
{
    return QDir(sandbox.path()).filePath("local/velqa/updater");
}

// Creates missing parent folders too. A failed ASSERT leaves only this helper, not the test that
// called it.
void write(const QString& path, const QByteArray& bytes = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The file must be open for its time to be set. Nothing is written, so its content stays as it
// was.
void age(const QString& path, int days)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addDays(-days), QFileDevice::FileModificationTime));
}

// A folder of plain files, everything in it (and the folder) made days old.
void old_folder(const QString& folder, const QStringList& files, int days)
{
    // The files come first and the folder last, because creating an entry renews the folder's own
    // time. With an empty list no folder is made, so it has to exist already.
    for (const QString& name : files) {
        write(QDir(folder).filePath(name));
        age(QDir(folder).filePath(name), days);
    }
    // QFile cannot open a folder to set its time, so touch does it.
    QProcess touch;
    touch.start("touch", {"-d", QStringLiteral("%1 days ago").arg(days), folder});
    ASSERT_TRUE(touch.waitForFinished(10000));
}

TEST(UpdaterCacheRoot, RefusesLinksInItsPlace)
{
    struct Case {
        const char* name;
        QString link; // relative to the sandbox's local folder
    };
    const Case cases[] = {{"product folder is a link", "velqa"}, {"root is a link", "velqa/updater"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox sandbox;
        const QDir local(QDir(sandbox.path()).filePath("local"));
        // The link gets a real folder as its target, so the refusal is about the link itself and
        // not about a broken path.
        QDir().mkpath(local.filePath("elsewhere"));
        // Makes only the parents of the link. For "velqa/updater" that is a real velqa folder, so
        // each case has exactly one link on the way to the root.
        QDir().mkpath(QFileInfo(local.filePath(c.link)).absolutePath());
        ASSERT_TRUE(QFile::link(local.filePath("elsewhere"), local.filePath(c.link)));
        EXPECT_EQ(error_of([] { updater_cache_root(); }), "Updater cache must not be a link or junction");
        EXPECT_EQ(error_of([] { reserve_updater_cache(); }), "Updater cache must not be a link or junction");
        // The refusal has to come before any cache folder is made through the link.
        EXPECT_TRUE(QDir(local.filePath("elsewhere")).isEmpty());
    }
}

TEST(UpdaterCacheRoot, IsMadePrivateAndNamesItsFolders)
{
    Sandbox sandbox;
    const QString root = updater_cache_root();
    EXPECT_EQ(root, root_of(sandbox));
    // Group and other users must not be able to read the folder.
    EXPECT_EQ(QFileInfo(root).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    // Names are matched without regard to case and the path uses the lower-case form, so "HELPERS"
    // and "helpers" give one folder.
    for (const QString name : {"helpers", "HELPERS", "Requests"})
        EXPECT_EQ(updater_cache_dir(name), QDir(root).filePath(name.toLower())) << name.toStdString();
    // Only known names are accepted, so ".." cannot lead out of the root.
    EXPECT_THROW(updater_cache_dir("worker"), std::invalid_argument);
    EXPECT_EQ(error_of([] { updater_cache_dir(".."); }), "Unknown updater cache directory");
}

TEST(UpdaterCacheLocks, RefusesABusyOrMisshapenMaintenanceLock)
{
    {
        Sandbox sandbox;
        // Puts a folder where the lock file belongs.
        QDir().mkpath(QDir(root_of(sandbox)).filePath(".maintenance.lock"));
        EXPECT_EQ(error_of([] { reserve_updater_cache(); }), "Updater cache lock must be a regular file");
    }
    Sandbox sandbox;
    const QString lock = QDir(root_of(sandbox)).filePath(".maintenance.lock");
    // flock creates a missing lock file but not the folder it lies in.
    QDir().mkpath(root_of(sandbox));
    // flock(1) holds the lock for two seconds once it has written its mark.
    const QString mark = QDir(sandbox.path()).filePath("held");
    QProcess holder;
    holder.start("flock", {lock, "sh", "-c", QStringLiteral("touch '%1'; sleep 2").arg(mark)});
    // flock runs its command only after it has taken the lock, so once the mark exists the lock is
    // held.
    ASSERT_TRUE(wait_until([&] { return QFile::exists(mark); }));
    EXPECT_EQ(error_of([] { reserve_updater_cache(); }), "Updater cache is busy; try again");
    ASSERT_TRUE(holder.waitForFinished(10000));
    // The lock file is still there, but a file that nobody locks does not count as busy.
    EXPECT_EQ(error_of([] { reserve_updater_cache(); }), QString());
}

TEST(UpdaterCacheLocks, CollectsOnlyWhenNoOtherSessionLives)
{
    struct Case {
        const char* name;
        QString session; // a session lock file besides this process's
        bool held;       // another live process holds it
        bool collected;
    };
    // What matters is whether the lock is held, not whether the file exists: a stale file does not
    // stop the collection. A session file whose name has no identifier stops it even though nobody
    // holds it.
    const Case cases[] = {
        {"no other session", {}, false, true},
        {"stale session of an ended process", kOtherId + ".session.lock", false, true},
        {"live session", kOtherId + ".session.lock", true, false},
        {"session that is not named by an identifier", "other.session.lock", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox sandbox;
        const QDir root(root_of(sandbox));
        // This entry is old enough to be collected, so whether it is still there afterwards shows
        // if the collection ran.
        old_folder(root.filePath("helpers/" + kIdUpdateCache), {"velqa_updater"}, 8);
        QProcess holder;
        const QString mark = QDir(sandbox.path()).filePath("held");
        if (!c.session.isEmpty())
            write(root.filePath(c.session));
        if (c.held) {
            // Thirty seconds outlast the check below; the holder is killed at the end of the round
            // instead of being waited for.
            holder.start("flock",
                         {root.filePath(c.session), "sh", "-c", QStringLiteral("touch '%1'; sleep 30").arg(mark)});
            ASSERT_TRUE(wait_until([&] { return QFile::exists(mark); }));
        }
        reserve_updater_cache();
        EXPECT_EQ(!root.exists("helpers/" + kIdUpdateCache), c.collected);
        // Stale session files go together with the old entries, and when the collection is held
        // back they stay too.
        if (!c.session.isEmpty()) {
            EXPECT_EQ(root.exists(c.session), !c.collected);
        }
        const QStringList sessions = root.entryList({"*.session.lock"}, QDir::Files | QDir::Hidden);
        // One file is this process's own session lock. The second is the other session's, which
        // remains only when nothing was collected.
        EXPECT_EQ(sessions.size(), c.collected ? 1 : 2) << sessions.join(", ").toStdString();
        holder.kill();
        holder.waitForFinished(10000);
    }
}

TEST(UpdaterCacheCollection, RemovesOnlyOldPlainEntriesThatNoWorkerNeeds)
{
    Sandbox sandbox;
    const QDir root(root_of(sandbox));
    const QString fresh_id = QStringLiteral("11111111111111111111111111111111");
    const QString nested_id = QStringLiteral("22222222222222222222222222222222");
    const QString worker_id = QStringLiteral("33333333333333333333333333333333");
    const QString staged_id = QStringLiteral("44444444444444444444444444444444");
    old_folder(root.filePath(kIdUpdateCache), {"app.exe", "prepared.json"}, 8); // old transaction
    old_folder(root.filePath("helpers/" + fresh_id), {"velqa_updater"}, 6);     // not old enough
    // The inner folder comes first: creating it renews the time of the outer one, which the next
    // line then makes old again. That leaves the nested folder as the only reason to keep this
    // entry.
    old_folder(root.filePath("helpers/" + nested_id + "/inner"), {"file"}, 8);  // holds a folder
    old_folder(root.filePath("helpers/" + nested_id), {}, 8);
    old_folder(root.filePath("not-an-identifier"), {"file"}, 8);
    // Old and plain like the first entry, so only the worker's request below protects it.
    old_folder(root.filePath(staged_id), {"app.exe"}, 8); // an unfinished worker installs from it
    write(root.filePath(worker_id + "/request.json"),
          QStringLiteral("{\"staged\": \"%1\"}").arg(root.filePath(staged_id + "/app.exe")).toUtf8());
    // Ages the folder after the request was written into it, since that write renewed the folder's
    // time.
    old_folder(root.filePath(worker_id), {}, 8);
    write(root.filePath("requests/" + kIdUpdateCache + ".json"));
    age(root.filePath("requests/" + kIdUpdateCache + ".json"), 8);
    // As old as the request above, but its name is no identifier, so it is not the cache's to
    // remove.
    write(root.filePath("requests/notes.json"));
    age(root.filePath("requests/notes.json"), 8);

    // Reserving the cache also runs the collection; there is no separate call for it here.
    reserve_updater_cache();

    EXPECT_FALSE(root.exists(kIdUpdateCache));
    EXPECT_FALSE(root.exists("requests/" + kIdUpdateCache + ".json"));
    for (const QString& kept :
         {"helpers/" + fresh_id, "helpers/" + nested_id + "/inner/file", QStringLiteral("not-an-identifier/file"),
          staged_id + "/app.exe", QStringLiteral("requests/notes.json")})
        EXPECT_TRUE(root.exists(kept)) << kept.toStdString();
}

TEST(UpdaterCacheCollection, AnUnreadableWorkerRequestStopsTheWholeCollection)
{
    // An array, a staged path that is a number and a text that is no JSON. Such a request could
    // refer to any folder, so none can be shown to be unused. The old entry lies in a different
    // folder from the request, which shows that everything is kept and not just the worker's own
    // folder.
    for (const QByteArray& request : {QByteArray("[1]"), QByteArray("{\"staged\": 3}"), QByteArray("not json")}) {
        SCOPED_TRACE(request.toStdString());
        Sandbox sandbox;
        const QDir root(root_of(sandbox));
        old_folder(root.filePath(kIdUpdateCache), {"app.exe"}, 8);
        write(root.filePath(kOtherId + "/request.json"), request);
        reserve_updater_cache();
        EXPECT_TRUE(root.exists(kIdUpdateCache + "/app.exe"));
    }
}

TEST(UpdaterCacheRemoval, RemovesOnlyPlainCacheFolders)
{
    Sandbox sandbox;
    const QDir root(updater_cache_root());
    // The folder's name is a valid identifier, so only its place outside the cache can protect it.
    const QString outside = QDir(sandbox.path()).filePath(kIdUpdateCache);
    write(QDir(outside).filePath("file"));
    write(root.filePath("requests/" + kIdUpdateCache + "/file")); // a folder in the wrong place
    write(root.filePath("helpers/" + kOtherId + "/inner/file"));
    write(root.filePath("helpers/" + kIdUpdateCache + "/velqa_updater"));
    write(root.filePath("helpers/" + kIdUpdateCache + "/log.txt"));
    QDir().mkpath(root.filePath("helpers"));
    // The link also has a valid name in the right folder, so it can be refused only for being a
    // link.
    ASSERT_TRUE(QFile::link(outside, root.filePath("helpers/abcdefabcdefabcdefabcdefabcdefab")));

    remove_cache_folder(outside);
    remove_cache_folder(root.filePath("requests/" + kIdUpdateCache));
    remove_cache_folder(root.filePath("helpers/" + kOtherId));
    remove_cache_folder(root.filePath("helpers/abcdefabcdefabcdefabcdefabcdefab"));
    // Takes the path of the executable but removes its whole folder, including the log beside it.
    remove_helper_copy(root.filePath("helpers/" + kIdUpdateCache + "/velqa_updater"));
    // An empty path is accepted and does nothing.
    remove_helper_copy({});

    EXPECT_TRUE(QFile::exists(QDir(outside).filePath("file")));
    EXPECT_TRUE(root.exists("requests/" + kIdUpdateCache + "/file"));
    EXPECT_TRUE(root.exists("helpers/" + kOtherId + "/inner/file"));
    // Neither the link nor the file behind it is touched.
    EXPECT_TRUE(QFileInfo(root.filePath("helpers/abcdefabcdefabcdefabcdefabcdefab")).isSymLink());
    EXPECT_FALSE(root.exists("helpers/" + kIdUpdateCache));
}

TEST(UpdaterCacheRemoval, RemovesOnlyRequestFilesNamedByAnIdentifier)
{
    Sandbox sandbox;
    const QDir root(updater_cache_root());
    // Each name misses one condition: an identifier as its name, the .json suffix, and the
    // requests folder.
    const QStringList kept{"requests/notes.json", "requests/" + kIdUpdateCache + ".txt", kIdUpdateCache + ".json"};
    for (const QString& name :
         kept + QStringList{"requests/" + kIdUpdateCache + ".json", "requests/" + kOtherId + ".JSON"})
        write(root.filePath(name));
    for (const QString& name :
         kept + QStringList{"requests/" + kIdUpdateCache + ".json", "requests/" + kOtherId + ".JSON"})
        remove_request_file(root.filePath(name));
    for (const QString& name : kept)
        EXPECT_TRUE(root.exists(name)) << name.toStdString();
    EXPECT_FALSE(root.exists("requests/" + kIdUpdateCache + ".json"));
    // The suffix is matched without regard to case.
    EXPECT_FALSE(root.exists("requests/" + kOtherId + ".JSON"));
}

TEST(UpdaterCacheStaging, EachCopyIsFreshPrivateAndRunnable)
{
    Sandbox sandbox;
    // Two calls in a row give two folders, so runs cannot overwrite each other's helper.
    const QString first = stage_updater_helper();
    const QString second = stage_updater_helper();
    EXPECT_NE(first, second);
    const QFileInfo copy(first);
    EXPECT_EQ(copy.fileName(), "velqa_updater");
    EXPECT_TRUE(is_update_identifier(copy.dir().dirName()));
    EXPECT_EQ(copy.absolutePath(), QDir(root_of(sandbox)).filePath("helpers/" + copy.dir().dirName()));
    // All six permission bits of group and others have to be clear, while the owner still needs
    // the right to execute.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(copy.permissions() & others, QFileDevice::Permissions());
    EXPECT_TRUE(copy.permissions().testFlag(QFileDevice::ExeOwner));
    // Equal sizes show that the embedded helper was written out completely.
    EXPECT_EQ(QFile(first).size(), QFile(UPDATER_RESOURCE).size());
    remove_helper_copy(first);
    // The identifier folder goes with the executable, and the other copy is left alone.
    EXPECT_FALSE(QFileInfo::exists(copy.absolutePath()));
    EXPECT_TRUE(QFile::exists(second));
    EXPECT_TRUE(updates_supported());
}

} // namespace
} // namespace velqa::test
