// The X server going away under the resident, as it does when the display's session ends: at rest,
// with the history window open, during a large import, and a logout whose termination request
// follows the server's end. Each runs on a private X server of its own (with a window manager, for
// the import's file dialog in front), killed under the resident. Qt ends the program with its own
// exit code when its connection breaks; what must hold is the rest: no crash report, the history
// one consistent file that still holds the copy made before, and a log that says why it ended.
// The same end while a worker runs (a text pin being laid out, a text recognition in the engines'
// threads) stops that worker first: exit 1, and no crash or worker's error.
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
// A text whose pin takes seconds to lay out.
constexpr int kDisplayLossPinLines = 400000;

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

// What a process that lost its display must have left: no crash report, no fault in its log, Qt's
// line that says why it ended when it ended with Qt's code, and a log that ends in a whole line.
void expect_ended_without_fault(const DisplayRound& round, int code, const QString& output)
{
    const QString crashes = round.crash_text();
    EXPECT_TRUE(crashes.isEmpty()) << crashes.toStdString() << output.toStdString();
    const QString log = round.log_text();
    EXPECT_FALSE(log.contains(QStringLiteral("[CRASH]"))) << log.right(4000).toStdString();
    // Qt's own line, through the log's message handler: the log says why the program ended.
    if (code == 1) {
        EXPECT_TRUE(log.contains(QStringLiteral("The X11 connection broke"))) << log.right(4000).toStdString();
    }
    EXPECT_TRUE(log.endsWith(QLatin1Char('\n'))) << "the log ends in a cut line";
}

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
        expect_ended_without_fault(round, code, output);
        const QString log = round.log_text();
        const QString check = round.history_query(
            QStringLiteral("PRAGMA integrity_check; SELECT count(*) FROM clipboard WHERE content = '%1';").arg(kept));
        EXPECT_EQ(check.toStdString(), "ok\n1") << "the history is damaged or lost the copy made before\n"
                                                << log.right(6000).toStdString();
    }
}

// Dense text on the desktop, for a recognition that takes the engine seconds: a terminal full of
// numbers, once its window is shown.
class TextOnScreen {
  public:
    TextOnScreen()
    {
        terminal_.start(QStringLiteral("xterm"),
                        {QStringLiteral("-T"), kTitle, QStringLiteral("-geometry"), QStringLiteral("220x68+0+0"),
                         QStringLiteral("-e"), QStringLiteral("sh"), QStringLiteral("-c"),
                         QStringLiteral("seq 1 40000 | paste -sd' '; exec sleep 600")});
        shown_ = terminal_.waitForStarted(10000) &&
                 wait_until(
                     [] {
                         return !test::walk_run_text(QStringLiteral("xdotool"),
                                                     {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                      QStringLiteral("--name"), kTitle})
                                     .isEmpty();
                     },
                     kDisplayLossStepMs);
    }
    ~TextOnScreen()
    {
        terminal_.kill();
        terminal_.waitForFinished(5000);
    }
    TextOnScreen(const TextOnScreen&) = delete;
    TextOnScreen& operator=(const TextOnScreen&) = delete;

    bool shown() const { return shown_; }

  private:
    static inline const QString kTitle = QStringLiteral("velqa-display-loss-page");
    QProcess terminal_;
    bool shown_ = false;
};

TEST_F(DisplayLossProcess, AWorkerUnderWayIsStoppedBeforeTheExit)
{
    const struct {
        const char* worker;
        // Brings the worker under way; the process that runs it.
        std::function<test::ProgramRun*(DisplayRound&, std::unique_ptr<test::ProgramRun>& one_shot,
                                        std::unique_ptr<TextOnScreen>& page)>
            reach;
    } workers[] = {
        {"a text pin being laid out",
         [](DisplayRound& r, std::unique_ptr<test::ProgramRun>&, std::unique_ptr<TextOnScreen>&) -> test::ProgramRun* {
             EXPECT_NO_FATAL_FAILURE(r.start_with_pin_hotkey());
             QString text;
             for (int line = 0; line < kDisplayLossPinLines; ++line)
                 text += QStringLiteral("line %1 of a long text to pin\n").arg(line);
             EXPECT_NO_FATAL_FAILURE(r.copy_before(text));
             const qsizetype before = r.log_text().size();
             r.driver.chord({test::kWalkControlL}, r.pin_digit);
             r.driver.sync();
             EXPECT_TRUE(
                 wait_until([&] { return r.log_text().mid(before).contains(QStringLiteral("Laying out a text pin")); },
                            kDisplayLossStepMs))
                 << r.log_text().right(4000).toStdString();
             return r.resident.get();
         }},
        {"a text recognition running",
         [](DisplayRound& r, std::unique_ptr<test::ProgramRun>& one_shot,
            std::unique_ptr<TextOnScreen>& page) -> test::ProgramRun* {
             page = std::make_unique<TextOnScreen>();
             EXPECT_TRUE(page->shown()) << "no terminal window";
             const qsizetype before = r.log_text().size();
             one_shot = std::make_unique<test::ProgramRun>(QStringList{
                 QStringLiteral("--capture=ocr"), QStringLiteral("--region"), QStringLiteral("0,0,1320,880")});
             EXPECT_TRUE(wait_until(
                 [&] { return r.log_text().mid(before).contains(QStringLiteral("Text recognition thread started")); },
                 kDisplayLossStepMs))
                 << r.log_text().right(4000).toStdString();
             return one_shot.get();
         }},
    };
    for (const auto& w : workers) {
        SCOPED_TRACE(w.worker);
        DisplayRound round;
        ASSERT_TRUE(round.ready()) << "no private X server with a window manager";
        ASSERT_TRUE(round.driver.ok());
        std::unique_ptr<test::ProgramRun> one_shot;
        std::unique_ptr<TextOnScreen> page;
        test::ProgramRun* run = w.reach(round, one_shot, page);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        ASSERT_TRUE(run && run->process.state() == QProcess::Running) << round.log_text().right(4000).toStdString();

        round.kill_server();
        const int code = run->finish(kDisplayLossExitMs);
        const QString output = QString::fromUtf8(run->process.readAll());
        EXPECT_EQ(code, 1) << "(-1: a crash or still running)\n" << output.toStdString();
        expect_ended_without_fault(round, code, output);
        // A worker left to run under the exit says so on the error output: the runtime's errors,
        // a fault in a destroyed object, a stop that ran out of time.
        for (const QString& sign :
             {QStringLiteral("onnxruntime"), QStringLiteral("[E:"), QStringLiteral("AddressSanitizer"),
              QStringLiteral("QThreadStorage"), QStringLiteral("did not end in time")})
            EXPECT_FALSE(output.contains(sign, Qt::CaseInsensitive)) << output.toStdString();
        // Nor does a worker fail once the display has gone, as one does whose engine is destroyed
        // under it.
        const QString log = round.log_text();
        const QString after_loss = log.mid(log.indexOf(QStringLiteral("The X11 connection broke")));
        EXPECT_FALSE(after_loss.contains(QStringLiteral("[ERROR]"))) << after_loss.toStdString();
        if (one_shot)
            one_shot.reset();
        round.resident.reset();
    }
}

} // namespace
} // namespace velqa
