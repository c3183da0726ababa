// The instance record: its reading, the identity test and the claim, with a scripted process table.
#include "app/instance_record.h"
#include "platform/base/user_folders.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <map>

using namespace velqa;

namespace instance_record_test {

// Checks reading, identity test, claim and removal of the instance record against a process table
// held in memory, so no real process is looked up or ended. A test writes record bytes, hands the
// code under test the callbacks from control(), then compares the file and the noted terminations.
// This process is pid 100 with creation time 5000, so a full claim leaves "100\n5000\n". The
// callbacks read the fixture's members at call time, so a test may change the table between calls.
class RecordTest : public ::testing::Test {
  protected:
    QString path() const { return QDir(platform::runtime_dir()).filePath("peer.pid"); }
    // Truncation matters to tests that write twice: a shorter record must not keep the tail of a
    // longer one.
    void write(const QByteArray& text)
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    // A missing file and an empty one both give empty bytes, so only a comparison with non-empty
    // text proves that a record exists.
    QByteArray contents() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Processes 100 (this one) and whatever a test adds; terminations are noted.
    ProcessControl control()
    {
        // The first two callbacks capture the fixture, so the returned control must not outlive
        // the test.
        return ProcessControl{
            [this](qint64 pid) -> std::optional<ProcessStamp> {
                const auto it = processes.find(pid);
                return it == processes.end() ? std::nullopt : std::optional(it->second);
            },
            [this](qint64 pid) {
                // Noted before the answer is given, so a refused termination still counts as an
                // attempt. The process also stays in the table after a successful one.
                terminated.push_back(pid);
                return terminate_succeeds;
            },
            [] { return qint64(100); },
        };
    }

    velqa::test::Sandbox sandbox;
    std::map<qint64, ProcessStamp> processes{{100, {5000, "velqa", true}}};
    std::vector<qint64> terminated;
    bool terminate_succeeds = true;
};

TEST_F(RecordTest, ReadsOneOrTwoNumericLines)
{
    // The second row skips blank lines, trims spaces and ignores the third value; its start time
    // is 2^64 - 1, the largest a quint64 holds. "-7" reads as valid because the reader checks only
    // that the line is a number. A second line that is no number spoils the whole record, even
    // after a good pid.
    const struct {
        QByteArray text;
        bool valid;
        qint64 pid;
        bool has_start_time;
        quint64 start_time;
    } cases[] = {
        {"42\n", true, 42, false, 0},
        {"  42 \r\n\r\n 18446744073709551615 \r\nrest\n", true, 42, true, 18446744073709551615ull},
        {"-7\n", true, -7, false, 0},
        {"", false, 0, false, 0},
        {"\n \n", false, 0, false, 0},
        {"pid\n", false, 0, false, 0},
        {"42\nlater\n", false, 0, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        write(c.text);
        const InstanceRecord record = read_instance_record(path());
        EXPECT_EQ(record.valid, c.valid);
        if (!c.valid)
            continue;
        EXPECT_EQ(record.pid, c.pid);
        EXPECT_EQ(record.has_start_time, c.has_start_time);
        EXPECT_EQ(record.start_time, c.start_time);
    }
    EXPECT_FALSE(read_instance_record(path() + ".missing").valid);
}

TEST_F(RecordTest, LinkPlantedInPlaceOfTheRecordIsNeitherReadNorFollowed)
{
    const QString target = QDir(sandbox.path()).filePath("elsewhere");
    QFile elsewhere(target);
    ASSERT_TRUE(elsewhere.open(QIODevice::WriteOnly));
    elsewhere.write("7\n");
    elsewhere.close();
    // The target holds "7\n", which would read as a valid record from a plain file, so only the
    // link can make the read below fail.
    ASSERT_TRUE(QFile::link(target, path()));
    EXPECT_FALSE(read_instance_record(path()).valid);
    claim_instance_record(control(), path());
    EXPECT_EQ(contents(), "100\n5000\n");
    // contents() follows links, so the check above would also pass if the claim had written
    // through the link. The untouched target shows that the link itself was replaced.
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "7\n");
}

TEST_F(RecordTest, OnlyAVerifiedOtherInstanceIsNamed)
{
    processes[200] = {9000, "velqa", true};
    processes[300] = {9100, "velqa", false}; // another user's process of the same program
    processes[400] = {9200, "other", true};
    // Record fields are pid, start time, whether there is a start time, and validity. Process 300
    // matches in name and time, so its user flag alone rejects it; 8999 against 9000 is enough to
    // treat pid 200 as reused.
    const struct {
        const char* name;
        InstanceRecord record;
        QString own_name;
        bool names;
    } cases[] = {
        {"own pid", {100, 5000, true, true}, "velqa", false},
        {"ended", {999, 1, true, true}, "velqa", false},
        {"not a pid", {0, 0, false, true}, "velqa", false},
        {"same creation time", {200, 9000, true, true}, "velqa", true},
        {"pid reused by another program", {200, 8999, true, true}, "velqa", false},
        // A name alone could be anybody's process: without a creation time nothing is named.
        {"no time, same name", {200, 0, false, true}, "velqa", false},
        {"no time, other program", {400, 0, false, true}, "velqa", false},
        {"another user, same creation time", {300, 9100, true, true}, "velqa", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(record_names_other_instance(c.record, 100, c.own_name, control()), c.names);
    }
}

TEST_F(RecordTest, ClaimEndsAVerifiedOlderInstanceAndRewritesTheRecord)
{
    processes[200] = {9000, "velqa", true};
    const struct {
        const char* name;
        QByteArray before;
        bool terminates;
        bool terminate_succeeds;
    } cases[] = {
        {"no record", {}, false, true},
        {"own record", "100\n5000\n", false, true},
        {"ended process", "999\n1\n", false, true},
        {"older instance", "200\n9000\n", true, true},
        {"termination refused", "200\n9000\n", true, false},
        {"malformed", "200\nx\n", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each claim leaves this process's record behind, which would otherwise be the next case's
        // starting point.
        QFile::remove(path());
        if (!c.before.isEmpty())
            write(c.before);
        terminated.clear();
        terminate_succeeds = c.terminate_succeeds;
        claim_instance_record(control(), path());
        // The malformed record names the running pid 200, yet nothing may be ended on the strength
        // of half a record.
        EXPECT_EQ(terminated, c.terminates ? std::vector<qint64>{200} : std::vector<qint64>{});
        // Holds for each row: even when the older instance could not be ended, the record passes
        // to this process.
        EXPECT_EQ(contents(), "100\n5000\n");
    }
}

TEST_F(RecordTest, ClaimWithoutOwnIdentityWritesThePidAlone)
{
    // With no entry for pid 100 the lookup gives nothing, so there is no creation time to write.
    // Such a record reads back without a start time, and the identity test names no process from
    // it.
    processes.clear();
    claim_instance_record(control(), path());
    EXPECT_EQ(contents(), "100\n");
}

TEST_F(RecordTest, ExitRemovesTheRecordOnlyWhileItNamesThisProcess)
{
    write("101\n");
    remove_own_instance_record(path(), 100);
    EXPECT_TRUE(QFile::exists(path()));
    // The removal gets a path and a pid but no process table, so the pid decides: 101 is kept, 100
    // goes.
    write("100\n5000\n");
    remove_own_instance_record(path(), 100);
    EXPECT_FALSE(QFile::exists(path()));
}

} // namespace instance_record_test
