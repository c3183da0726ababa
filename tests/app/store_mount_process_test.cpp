// The resident program over a data folder as a user's machine gives it: a folder that cannot be
// written before the start (on a mount of its own), a small disk that fills during a storm of
// copies, a folder where the history file belongs and a history made by a newer version. The user
// is told once, in words, the log says the real reason, what is stored stays whole, and copying
// goes on by itself once there is space again.
#include "tests/app/program_run.h"
#include "tests/support/accessible_controls.h"
#include "tests/support/clipboard_reader.h"
#include "tests/support/print_qstring.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QSettings>

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/statvfs.h>

namespace velqa {
namespace {

using test::wait_until;

constexpr int kWaitMs = 30000;

class StoreMountProcess : public ::testing::Test {
  protected:
    void SetUp() override
    {
        QSettings stored(sandbox.path() + QStringLiteral("/roaming/Velqa/settings.ini"), QSettings::IniFormat);
        stored.setValue(QStringLiteral("app/log_level"), QStringLiteral("DEBUG"));
        // The tray's balloon is read back as a user's screen reader reads it.
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    }
    void TearDown() override { qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"); }

    QString log_text() const { return test::sandbox_log_text(sandbox.path()); }
    QString data_folder() const { return sandbox.path() + QStringLiteral("/local/pyclipboard"); }
    QString db_path() const { return data_folder() + QStringLiteral("/clipboard.db"); }

    // A session that keeps one copy and ends, leaving the history its first item.
    void first_session(const QString& copied)
    {
        test::ProgramRun first({});
        ASSERT_TRUE(test::wait_for_start(first, sandbox.path(), kWaitMs)) << log_text().toStdString();
        ASSERT_TRUE(test::copy_as_other_program(copied));
        ASSERT_TRUE(wait_until([&] { return log_text().contains("New content: ID=1 text"); }, kWaitMs))
            << log_text().toStdString();
        first.process.terminate();
        ASSERT_EQ(first.finish(20000), 0);
    }

    bool balloon_shown(const test::ProgramRun& run, const QString& text) const
    {
        return bool(test::shown_control(run.process.processId(), QStringLiteral("label"), text));
    }

    test::Sandbox sandbox;
};

// Every file under folder with its bytes, by its path inside it.
QMap<QString, QByteArray> files_under(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator walk(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        QFile file(path);
        files.insert(QDir(folder).relativeFilePath(path), file.open(QIODevice::ReadOnly) ? file.readAll() : "unread");
    }
    return files;
}

TEST_F(StoreMountProcess, AReadOnlyDataFolderIsToldOnceAndTheResidentGoesOn)
{
    ASSERT_NO_FATAL_FAILURE(first_session(QStringLiteral("kept before the folder went read-only")));
    // chmod does not stop root: a read-only bind mount does, for the program alone.
    const QStringList launcher = test::in_private_mounts(
        QStringLiteral("mount --bind \"$1\" \"$1\" && mount -o remount,ro,bind \"$1\" \"$1\""), data_folder());
    if (const QString refusal = test::private_mounts_refusal(launcher); !refusal.isEmpty())
        GTEST_SKIP() << refusal.toStdString();
    const QMap<QString, QByteArray> before = files_under(data_folder());
    ASSERT_TRUE(before.contains(QStringLiteral("clipboard.db")));
    test::ProgramRun run({}, QProcess::MergedChannels, {}, launcher);
    ASSERT_TRUE(test::wait_for_start(run, sandbox.path(), kWaitMs)) << log_text().toStdString();
    const QString told = QStringLiteral("The clipboard history %1 could not be opened: the file or its folder cannot "
                                        "be written. Copies are not kept in the history this session.")
                             .arg(db_path());
    EXPECT_TRUE(wait_until([&] { return balloon_shown(run, told); }, kWaitMs)) << log_text().toStdString();
    // Copies of the session reach a resident that keeps nothing and says nothing more.
    for (int n = 1; n <= 3; ++n)
        ASSERT_TRUE(test::copy_as_other_program(QStringLiteral("made while read-only %1").arg(n)));
    ASSERT_EQ(run.process.state(), QProcess::Running) << log_text().toStdString();
    run.process.terminate();
    EXPECT_EQ(run.finish(20000), 0);

    const QString text = log_text().mid(run.log_start);
    const QString logged = QStringLiteral("Clipboard history %1 could not be opened: ").arg(db_path());
    EXPECT_EQ(text.count(logged), 1) << text.toStdString();
    // The log names the file system's own reason, not only SQLite's guess at one.
    const qsizetype line = text.indexOf(logged);
    EXPECT_TRUE(text.mid(line, text.indexOf('\n', line) - line).contains("Read-only file system"))
        << text.toStdString();
    EXPECT_FALSE(text.contains("pyclipboard not installed")) << text.toStdString();
    EXPECT_FALSE(text.contains("Initialisation failed")) << text.toStdString();
    EXPECT_FALSE(text.contains("New content: ID=")) << text.toStdString();
    EXPECT_TRUE(text.contains("Program exited normally")) << text.toStdString();
    EXPECT_EQ(files_under(data_folder()), before) << "nothing is written into the read-only folder";
}

// A text zstd cannot make much smaller, so that each copy takes its room on the small disk.
QString storm_text(int n, int size)
{
    QString text = QStringLiteral("storm copy %1 ").arg(n);
    quint32 state = 2166136261u ^ quint32(n);
    static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+/";
    while (text.size() < size) {
        state = state * 1664525u + 1013904223u;
        text += QLatin1Char(kAlphabet[(state >> 24) & 63]);
    }
    return text;
}

// The history's rows as SQLite reads them: the integrity check's answer and each row's text.
struct StoredHistory {
    QString integrity;
    QStringList contents;
};

// The database and its log, copied out of the program's view of its folder into copy_to while
// the program is idle: SQLite resolves /proc/<pid>/root to this process's own root, and the small
// disk goes with the program's namespace.
StoredHistory read_history(const QString& seen_folder, const QString& copy_to)
{
    StoredHistory read;
    QDir(copy_to).removeRecursively();
    QDir().mkpath(copy_to);
    for (const QString& part : {QStringLiteral("clipboard.db"), QStringLiteral("clipboard.db-wal")}) {
        if (QFile::exists(seen_folder + '/' + part) && !QFile::copy(seen_folder + '/' + part, copy_to + '/' + part))
            read.integrity = QStringLiteral("not copied: ") + part;
    }
    if (!read.integrity.isEmpty())
        return read;
    const QString path = copy_to + QStringLiteral("/clipboard.db");
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        read.integrity = QString::fromUtf8(db ? sqlite3_errmsg(db) : "no memory");
        sqlite3_close(db);
        return read;
    }
    sqlite3_busy_timeout(db, 10000);
    for (const auto& [sql, into] :
         {std::pair{"PRAGMA integrity_check", 0}, std::pair{"SELECT content FROM clipboard", 1}}) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
            read.integrity = QString::fromUtf8(sqlite3_errmsg(db));
            break;
        }
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const QString value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
            if (into == 0)
                read.integrity += value;
            else
                read.contents.append(value);
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return read;
}

TEST_F(StoreMountProcess, ADiskFilledByCopiesIsToldOnceAndCopyingResumesWhenThereIsSpace)
{
    QDir().mkpath(data_folder());
    const QStringList launcher = test::in_private_mounts(
        QStringLiteral("mount -t tmpfs -o size=3m,mode=0700 velqa-small-disk \"$1\""), data_folder());
    if (const QString refusal = test::private_mounts_refusal(launcher); !refusal.isEmpty())
        GTEST_SKIP() << refusal.toStdString();

    test::ProgramRun run({}, QProcess::MergedChannels, {}, launcher);
    ASSERT_TRUE(test::wait_for_start(run, sandbox.path(), kWaitMs)) << log_text().toStdString();
    ASSERT_TRUE(wait_until([&] { return log_text().contains("Started listening to the clipboard"); }, kWaitMs))
        << log_text().toStdString();
    // The folder as the program sees it, on its small disk.
    const QString seen = QStringLiteral("/proc/%1/root%2").arg(run.process.processId()).arg(data_folder());
    ASSERT_TRUE(QFile::exists(seen + QStringLiteral("/clipboard.db"))) << seen.toStdString();

    // Nearly full before the storm, so that a few copies fill it.
    struct statvfs disk {};
    ASSERT_EQ(::statvfs(seen.toUtf8().constData(), &disk), 0);
    const qint64 free_bytes = qint64(disk.f_bavail) * qint64(disk.f_frsize);
    constexpr qint64 kLeft = 320 * 1024;
    ASSERT_GT(free_bytes, kLeft) << "the store took the small disk at its start";
    QFile filler(seen + QStringLiteral("/filler"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    ASSERT_EQ(filler.write(QByteArray(free_bytes - kLeft, 'f')), free_bytes - kLeft);
    filler.close();

    // A copy every 0.16 s at the most, each given that long to be recorded, until the disk is
    // full and for a few copies more.
    constexpr int kCopySize = 8 * 1024;
    constexpr int kCopyEveryMs = 160;
    constexpr int kMostCopies = 80;
    constexpr int kCopiesAfterFull = 6;
    const QString not_saved = QStringLiteral("Copies are not saved to the clipboard history: ");
    QSet<QString> copied;
    int after_full = -1;
    for (int n = 1; n <= kMostCopies && after_full < kCopiesAfterFull; ++n) {
        const QString text = storm_text(n, kCopySize);
        ASSERT_TRUE(test::copy_as_other_program(text));
        copied.insert(text);
        const int recorded = int(log_text().count("New content: ID="));
        wait_until([&] { return log_text().count("New content: ID=") > recorded; }, kCopyEveryMs);
        if (after_full >= 0)
            ++after_full;
        else if (log_text().contains(not_saved))
            after_full = 0;
    }
    ASSERT_GE(after_full, 0) << "the disk never filled: " << log_text().toStdString();
    const QString told = QStringLiteral("Copies are not kept in the clipboard history: the disk is full. They are "
                                        "kept again by themselves once there is space.");
    EXPECT_TRUE(wait_until([&] { return balloon_shown(run, told); }, kWaitMs));
    const int recorded_when_full = int(log_text().count("New content: ID="));

    const QString copied_out = sandbox.path() + QStringLiteral("/copied-out");
    const StoredHistory full = read_history(seen, copied_out);
    EXPECT_EQ(full.integrity, QStringLiteral("ok"));
    EXPECT_FALSE(full.contents.isEmpty());
    for (const QString& content : full.contents)
        EXPECT_TRUE(copied.contains(content)) << "a stored item changed: " << content.left(40).toStdString();

    // Space again: the next copy is kept without anything done in the program.
    ASSERT_TRUE(QFile::remove(seen + QStringLiteral("/filler")));
    const QString after = QStringLiteral("copied once there was space again");
    ASSERT_TRUE(test::copy_as_other_program(after));
    ASSERT_TRUE(
        wait_until([&] { return log_text().contains("Copies are saved to the clipboard history again"); }, kWaitMs))
        << log_text().toStdString();
    ASSERT_TRUE(wait_until([&] { return int(log_text().count("New content: ID=")) > recorded_when_full; }, kWaitMs));
    const StoredHistory resumed = read_history(seen, copied_out);
    EXPECT_EQ(resumed.integrity, QStringLiteral("ok"));
    EXPECT_TRUE(resumed.contents.contains(after));

    const QString text = log_text();
    EXPECT_EQ(text.count(not_saved), 1) << text.toStdString();
    EXPECT_TRUE(text.contains(not_saved + "the disk is full (database or disk is full)")) << text.toStdString();
    run.process.terminate();
    EXPECT_EQ(run.finish(20000), 0);
    EXPECT_TRUE(log_text().contains("Program exited normally"));
}

// A folder in the history file's place is moved aside whole, as a damaged file is, the user is
// told it was a folder, and a fresh history keeps the session's copies.
TEST_F(StoreMountProcess, AFolderWhereTheHistoryBelongsIsSetAsideAndCopiesAreKept)
{
    ASSERT_TRUE(QDir().mkpath(db_path()));
    {
        QFile inside(db_path() + QStringLiteral("/inside.txt"));
        ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
        inside.write("the folder's own file");
    }
    test::ProgramRun run({});
    ASSERT_TRUE(test::wait_for_start(run, sandbox.path(), kWaitMs)) << log_text().toStdString();
    const QStringList aside = QDir(data_folder()).entryList({QStringLiteral("clipboard.db.damaged-*")}, QDir::Dirs);
    ASSERT_EQ(aside.size(), 1) << log_text().toStdString();
    const QString aside_path = data_folder() + QLatin1Char('/') + aside.front();
    const QString told = QStringLiteral("The clipboard history %1 could not be opened: a folder stands where the file "
                                        "belongs. The folder was moved aside as %2 and a new history was started.")
                             .arg(db_path(), aside_path);
    EXPECT_TRUE(wait_until([&] { return balloon_shown(run, told); }, kWaitMs)) << log_text().toStdString();
    QFile inside(aside_path + QStringLiteral("/inside.txt"));
    ASSERT_TRUE(inside.open(QIODevice::ReadOnly));
    EXPECT_EQ(inside.readAll(), "the folder's own file");

    ASSERT_TRUE(test::copy_as_other_program(QStringLiteral("kept in the fresh history")));
    EXPECT_TRUE(wait_until([&] { return log_text().contains("New content: ID=1 text"); }, kWaitMs))
        << log_text().toStdString();
    run.process.terminate();
    EXPECT_EQ(run.finish(20000), 0);
    const QString text = log_text();
    EXPECT_TRUE(text.contains(
        QStringLiteral("A folder stood in the clipboard history's place; it was moved to %1").arg(aside_path)))
        << text.toStdString();
    EXPECT_FALSE(text.contains("cannot be written")) << text.toStdString();
}

// A history whose user_version is past this version's is not written that session: the user is
// told once it was made by a newer version, and the file keeps every byte through the copies.
TEST_F(StoreMountProcess, AHistoryOfANewerVersionIsToldAndLeftByteForByte)
{
    ASSERT_NO_FATAL_FAILURE(first_session(QStringLiteral("kept by the newer version")));
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(db_path().toUtf8().constData(), &db), SQLITE_OK);
        const int rc = sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK);
    }
    QFile file(db_path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    test::ProgramRun run({});
    ASSERT_TRUE(test::wait_for_start(run, sandbox.path(), kWaitMs)) << log_text().toStdString();
    const QString told = QStringLiteral("The clipboard history %1 could not be opened: it was made by a newer version "
                                        "of Velqa and is left unchanged. Copies are not kept in the history this "
                                        "session.")
                             .arg(db_path());
    EXPECT_TRUE(wait_until([&] { return balloon_shown(run, told); }, kWaitMs)) << log_text().toStdString();
    for (int n = 1; n <= 3; ++n)
        ASSERT_TRUE(test::copy_as_other_program(QStringLiteral("made beside a newer history %1").arg(n)));
    ASSERT_EQ(run.process.state(), QProcess::Running) << log_text().toStdString();
    run.process.terminate();
    EXPECT_EQ(run.finish(20000), 0);

    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before) << "the newer version's file is never written";
    EXPECT_TRUE(QDir(data_folder()).entryList({QStringLiteral("clipboard.db.damaged-*")}, QDir::AllEntries).isEmpty());
    const QString text = log_text().mid(run.log_start);
    EXPECT_EQ(text.count("the database was made by a newer version, which this version does not write"), 1)
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("数据库"))) << "the English log is English: " << text.toStdString();
    EXPECT_FALSE(text.contains("New content: ID=")) << text.toStdString();
}

} // namespace
} // namespace velqa
