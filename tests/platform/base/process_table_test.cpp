// The Qt-free process services of the updater: who a process is (and stays once its image is
// replaced), waiting for its end, the exclusive lock, and the detached start.
#include "platform/base/detached_start.h"
#include "platform/base/file_lock.h"
#include "platform/base/process_table.h"
#include "tests/support/wait_until.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>

namespace velqa::platform::base {
namespace {

using test::wait_until;

// A copy of sleep(1) under a name of the test's own, so that its image can be replaced.
class OwnProgram : public ::testing::Test {
  protected:
    void SetUp() override
    {
        program_ = dir_.filePath("program");
        ASSERT_TRUE(QFile::copy("/bin/sleep", program_));
    }
    QTemporaryDir dir_;
    QString program_;
};

TEST_F(OwnProgram, IdentityHoldsWhileTheProcessRunsEvenWhenItsImageIsReplaced)
{
    QProcess child;
    child.start(program_, {"600"});
    ASSERT_TRUE(child.waitForStarted());
    const auto pid = static_cast<std::uint32_t>(child.processId());

    ProcessIdentity first;
    ASSERT_EQ(read_process_identity(pid, first), ProcessRead::found);
    EXPECT_EQ(first.pid, pid);
    EXPECT_EQ(first.image, program_.toStdString());
    ProcessIdentity own;
    ASSERT_EQ(read_process_identity(current_process_id(), own), ProcessRead::found);
    EXPECT_NE(own.created, 0u);

    // Another file takes the image's name: the process still reads as started from that path.
    const QString replacement = dir_.filePath("replacement");
    ASSERT_TRUE(QFile::copy("/bin/true", replacement));
    ASSERT_EQ(std::rename(replacement.toLocal8Bit().constData(), program_.toLocal8Bit().constData()), 0);
    ProcessIdentity replaced;
    ASSERT_EQ(read_process_identity(pid, replaced), ProcessRead::found);
    EXPECT_EQ(replaced.image, first.image);
    EXPECT_EQ(replaced.created, first.created);

    std::vector<std::uint32_t> pids;
    ASSERT_FALSE(list_process_ids(pids));
    EXPECT_NE(std::find(pids.begin(), pids.end(), pid), pids.end());

    FileError error;
    ProcessWatch watch = ProcessWatch::open(pid, error);
    ASSERT_FALSE(error) << error.text;
    EXPECT_EQ(watch.state(), ProcessWatch::State::running);
    child.kill();
    EXPECT_TRUE(wait_until([&] { return watch.state() == ProcessWatch::State::ended; }));
    child.waitForFinished();
    ProcessIdentity gone;
    EXPECT_EQ(read_process_identity(pid, gone), ProcessRead::gone);
    ProcessWatch::open(pid, error);
    EXPECT_TRUE(error) << "no watch on a process that is gone";
}

TEST_F(OwnProgram, TheLockIsExclusiveAndFreeOnceItsHolderEnds)
{
    const std::string path = dir_.filePath("lock").toStdString();
    FileLock::Outcome outcome;
    FileError error;
    {
        FileLock held = FileLock::try_exclusive(path, outcome, error);
        EXPECT_EQ(outcome, FileLock::Outcome::held);
        EXPECT_TRUE(held.held());
        FileLock second = FileLock::try_exclusive(path, outcome, error);
        EXPECT_EQ(outcome, FileLock::Outcome::busy);
        EXPECT_FALSE(second.held());
    }
    QProcess holder;
    holder.start("flock", {QString::fromStdString(path), "sh", "-c", "echo held; exec cat"});
    ASSERT_TRUE(holder.waitForStarted());
    ASSERT_TRUE(wait_until([&] { return holder.canReadLine(); }));
    FileLock::try_exclusive(path, outcome, error);
    EXPECT_EQ(outcome, FileLock::Outcome::busy);
    // Its holders are flock(1) and the program it runs: both end when the input does.
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished());
    FileLock after = FileLock::try_exclusive(path, outcome, error);
    EXPECT_EQ(outcome, FileLock::Outcome::held) << "a lock whose holder ended is free";

    FileLock::try_exclusive(dir_.filePath("missing/lock").toStdString(), outcome, error);
    EXPECT_EQ(outcome, FileLock::Outcome::failed);
    EXPECT_TRUE(error);
}

TEST_F(OwnProgram, ADetachedStartHasItsOwnSessionFolderAndNoStreams)
{
    const QString report = dir_.filePath("report");
    // The shell's own streams, read before any redirection of its own.
    const std::string script = "streams=$(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2); "
                               "printf '%s\\n' \"$streams\" > \"$0\"; pwd >> \"$0\"; "
                               "echo $$ $(cut -d' ' -f6 /proc/$$/stat) >> \"$0\"; mv \"$0\" \"$0.done\"";
    std::uint32_t pid = 0;
    ASSERT_FALSE(start_detached("/bin/sh", {"-c", script, report.toStdString()}, dir_.path().toStdString(), pid));
    EXPECT_GT(pid, 0u);
    ASSERT_TRUE(wait_until([&] { return QFile::exists(report + ".done"); }));
    QFile file(report + ".done");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLocal8Bit(file.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines.mid(0, 3), QStringList({"/dev/null", "/dev/null", "/dev/null"}));
    EXPECT_EQ(lines[3], dir_.path());
    const QStringList session = lines[4].split(' ');
    EXPECT_EQ(session.value(0), session.value(1)) << "the program leads a session of its own";

    EXPECT_TRUE(start_detached(dir_.filePath("absent").toStdString(), {}, "", pid));
}

} // namespace
} // namespace velqa::platform::base
