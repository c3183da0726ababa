// The X server going away under the resident, as it does when the display's session ends: at rest,
// with the history window open, during a large import, and a logout whose termination request
// follows the server's end. Each runs on a private X server of its own (with a window manager, for
// the import's file dialog in front), killed under the resident. Qt ends the program with its own
// exit code when its connection breaks; what must hold is the rest: no crash report, the history
// one consistent file that still holds the copy made before, and a log that says why it ended.
#include "tests/app/resident_walk.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <sys/types.h>

namespace velqa {
namespace {

using test::wait_until;

constexpr int kDisplayLossStepMs = 20000;
// What a loaded machine owes the end once the display has gone: the listener's join and the
// store's last write.
constexpr int kDisplayLossExitMs = 20000;
constexpr int kDisplayLossImportRows = 1000000;

// A private X server and its window manager, made the display of this process (and of what it
// starts) until it goes.
class PrivateDisplay {
  public:
    PrivateDisplay()
    {
        had_display_ = qEnvironmentVariableIsSet("DISPLAY");
        previous_display_ = qgetenv("DISPLAY");
        server_.setProcessChannelMode(QProcess::SeparateChannels);
        server_.start(QStringLiteral("Xvfb"),
                      {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                       QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                       QStringLiteral("1920x1080x24"), QStringLiteral("+extension"), QStringLiteral("RANDR")});
        if (!server_.waitForStarted(10000))
            return;
        QByteArray number;
        if (!wait_until(
                [&] {
                    number += server_.readAllStandardOutput();
                    return number.contains('\n');
                },
                kDisplayLossStepMs))
            return;
        display_ = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
        qputenv("DISPLAY", display_.toUtf8());
        manager_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        manager_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        ready_ =
            manager_.waitForStarted(10000) &&
            wait_until(
                [] {
                    return test::walk_run_text(QStringLiteral("xprop"),
                                               {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                        .contains(QStringLiteral("window id"));
                },
                kDisplayLossStepMs);
    }
    ~PrivateDisplay()
    {
        for (QProcess* process : {&manager_, &server_}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
        if (had_display_)
            qputenv("DISPLAY", previous_display_);
        else
            qunsetenv("DISPLAY");
    }
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    bool ready() const { return ready_; }
    QString name() const { return display_; }

    // The server ends at once, as when it crashes or its session is torn down.
    void kill_server()
    {
        server_.kill();
        server_.waitForFinished(5000);
    }

  private:
    QProcess server_;
    QProcess manager_;
    QString display_;
    QByteArray previous_display_;
    bool had_display_ = false;
    bool ready_ = false;
};

// One round: its display made first, so that the walk's driver and helpers connect to it.
class DisplayRound : public PrivateDisplay, public test::ResidentWalk {
  public:
    QString log_folder() const { return sandbox.path() + QStringLiteral("/local/Velqa/Logs"); }

    // The crash reports and fatal faults of the round: the fault log holds only the start's
    // session markers when nothing failed.
    QString crash_text() const
    {
        QString text = test::read_text(log_folder() + QStringLiteral("/crash_cpp.log"));
        const QStringList faults =
            test::read_text(log_folder() + QStringLiteral("/faulthandler_cpp.log")).split(QLatin1Char('\n'));
        for (const QString& line : faults)
            if (!line.isEmpty() && !line.startsWith(QLatin1String("--- session ")))
                text += line + QLatin1Char('\n');
        return text;
    }
};

class DisplayLossProcess : public ::testing::Test {};

TEST_F(DisplayLossProcess, EndsWithoutCrashAndKeepsTheHistoryWhole)
{
    const struct {
        const char* state;
        std::function<void(DisplayRound&)> reach;
        bool logout; // the session's termination request follows the server's end
    } states[] = {
        {"at rest", [](DisplayRound&) {}, false},
        {"the history window open", [](DisplayRound& r) { ASSERT_NO_FATAL_FAILURE(r.open_history()); }, false},
        {"a large import running",
         [](DisplayRound& r) {
             ASSERT_NO_FATAL_FAILURE(r.open_csv_page());
             ASSERT_NO_FATAL_FAILURE(r.start_import(kDisplayLossImportRows));
             ASSERT_TRUE(r.import_progress()) << "the import ended too soon";
         },
         false},
        {"a logout", [](DisplayRound& r) { ASSERT_NO_FATAL_FAILURE(r.open_history()); }, true},
    };
    int count = 0;
    for (const auto& s : states) {
        SCOPED_TRACE(s.state);
        DisplayRound round;
        ASSERT_TRUE(round.ready()) << "no private X server with a window manager";
        ASSERT_TRUE(round.driver.ok());
        ASSERT_NO_FATAL_FAILURE(round.start_resident());
        const QString kept = QStringLiteral("kept through the end of the display %1").arg(++count);
        ASSERT_NO_FATAL_FAILURE(round.copy_before(kept));
        ASSERT_NO_FATAL_FAILURE(s.reach(round));

        round.kill_server();
        if (s.logout && round.resident->process.state() != QProcess::NotRunning)
            ::kill(pid_t(round.pid()), SIGTERM);
        const int code = round.resident->finish(kDisplayLossExitMs);
        const QString output = QString::fromUtf8(round.resident->process.readAll());
        round.resident.reset();
        EXPECT_TRUE(code == 0 || code == 1) << "exit " << code << " (-1: a crash or still running)\n"
                                            << output.toStdString();
        const QString crashes = round.crash_text();
        EXPECT_TRUE(crashes.isEmpty()) << crashes.toStdString() << output.toStdString();
        const QString log = round.log_text();
        EXPECT_FALSE(log.contains(QStringLiteral("[CRASH]"))) << log.right(4000).toStdString();
        // Qt's own line, through the log's message handler: the log says why the program ended.
        if (code == 1) {
            EXPECT_TRUE(log.contains(QStringLiteral("The X11 connection broke"))) << log.right(4000).toStdString();
        }
        EXPECT_TRUE(log.endsWith(QLatin1Char('\n'))) << "the log ends in a cut line";
        const QString check = round.history_query(
            QStringLiteral("PRAGMA integrity_check; SELECT count(*) FROM clipboard WHERE content = '%1';").arg(kept));
        EXPECT_EQ(check.toStdString(), "ok\n1") << "the history is damaged or lost the copy made before\n"
                                                << log.right(6000).toStdString();
    }
}

} // namespace
} // namespace velqa
