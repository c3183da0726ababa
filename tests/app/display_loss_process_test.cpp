// The X server going away under the resident, as it does when the display's session ends: at rest,
// with the history window open, during a large import, and a logout whose termination request
// follows the server's end. Each runs on a private X server of its own (with a window manager, for
// the import's file dialog in front), killed under the resident. Qt ends the program with its own
// exit code when its connection breaks; what must hold is the rest: no crash report, the history
// one consistent file that still holds the copy made before, and a log that says why it ended.
// The same end while a worker runs (a text pin being laid out, a text recognition in each of its
// stages in the engines' threads, a translation's recognition and its wait on the service) stops
// that worker first: exit 1, and no crash or worker's error.
#include "tests/app/held_translation_service.h"
#include "tests/app/resident_walk.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSize>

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
// A private X server of up to 3840x2160 and its window manager made ready on two busy processors
// that the other tests share: their start, not a step of the program.
constexpr int kDisplayLossServerStartMs = 60000;
constexpr int kDisplayLossImportRows = 1000000;
// A text whose pin takes seconds to lay out.
constexpr int kDisplayLossPinLines = 400000;
// The desktop of a round: a common one, and a large one that a terminal fills with text, whose
// recognition spends seconds in each stage (finding the text in its tiles, reading its lines).
constexpr QSize kDisplayLossScreen(1920, 1080);
constexpr QSize kDisplayLossPageScreen(3840, 2160);
// What a recognition of the page owes a loaded machine before it reaches a stage (its models
// loaded first).
constexpr int kDisplayLossRecognitionMs = 60000;
// What the whole recognition of the page owes a loaded machine of two processors, where the
// tests beside it share them: its 167 lines read to their end.
constexpr int kDisplayLossWholeRecognitionMs = 240000;

// A private X server and its window manager, made the display of this process (and of what it
// starts) until it goes.
class PrivateDisplay {
  public:
    explicit PrivateDisplay(QSize screen)
    {
        had_display_ = qEnvironmentVariableIsSet("DISPLAY");
        previous_display_ = qgetenv("DISPLAY");
        server_.setProcessChannelMode(QProcess::SeparateChannels);
        server_.start(QStringLiteral("Xvfb"),
                      {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                       QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                       QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                       QStringLiteral("+extension"), QStringLiteral("RANDR")});
        if (!server_.waitForStarted(10000))
            return;
        QByteArray number;
        if (!wait_until(
                [&] {
                    number += server_.readAllStandardOutput();
                    return number.contains('\n');
                },
                kDisplayLossServerStartMs))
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
                kDisplayLossServerStartMs);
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
    explicit DisplayRound(QSize screen = kDisplayLossScreen) : PrivateDisplay(screen) {}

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

// What a process that lost its display must have left: no crash report, no sanitizer's report (a
// sanitizer ends the process with Qt's own code), no fault in its log, Qt's line that says why it
// ended when it ended with Qt's code, and a log that ends in a whole line.
void expect_ended_without_fault(const DisplayRound& round, const test::ProgramRun& run, int code, const QString& output)
{
    const QString crashes = round.crash_text();
    EXPECT_TRUE(crashes.isEmpty()) << crashes.toStdString() << output.toStdString();
    const QString report = test::sanitizer_report(run.pid);
    EXPECT_TRUE(report.isEmpty()) << report.toStdString();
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
        EXPECT_TRUE(code == 0 || code == 1) << "exit " << code << " (-1: a crash or still running)\n"
                                            << output.toStdString();
        expect_ended_without_fault(round, *round.resident, code, output);
        round.resident.reset();
        const QString log = round.log_text();
        const QString check = round.history_query(
            QStringLiteral("PRAGMA integrity_check; SELECT count(*) FROM clipboard WHERE content = '%1';").arg(kept));
        EXPECT_EQ(check.toStdString(), "ok\n1") << "the history is damaged or lost the copy made before\n"
                                                << log.right(6000).toStdString();
    }
}

// Dense text on the desktop, for a recognition that takes the engine seconds: a terminal over the
// whole of the large desktop full of numbers, once its window is shown.
class TextOnScreen {
  public:
    TextOnScreen()
    {
        terminal_.start(QStringLiteral("xterm"),
                        {QStringLiteral("-T"), kTitle, QStringLiteral("-geometry"), QStringLiteral("640x166+0+0"),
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

// What a row brings under way, kept until its round ends.
struct UnderWay {
    std::unique_ptr<TextOnScreen> page;
    std::unique_ptr<test::HeldService> service;
    std::unique_ptr<test::ProgramRun> one_shot;
};

// A one-shot capture of the whole page with action, once the log after before says (stage) that
// its recognition has reached that stage.
test::ProgramRun* capture_page_until(DisplayRound& r, UnderWay& w, const QString& action, const QString& stage)
{
    w.page = std::make_unique<TextOnScreen>();
    EXPECT_TRUE(w.page->shown()) << "no terminal window";
    const qsizetype before = r.log_text().size();
    w.one_shot = std::make_unique<test::ProgramRun>(QStringList{
        QStringLiteral("--capture=") + action, QStringLiteral("--region"),
        QStringLiteral("0,0,%1,%2").arg(kDisplayLossPageScreen.width()).arg(kDisplayLossPageScreen.height())});
    EXPECT_TRUE(wait_until([&] { return r.log_text().mid(before).contains(stage); }, kDisplayLossRecognitionMs))
        << r.log_text().right(4000).toStdString();
    return w.one_shot.get();
}

// The translation's service is the held one on loopback: its answer never comes.
void translate_with_held_service(DisplayRound& r, UnderWay& w)
{
    w.service = std::make_unique<test::HeldService>();
    EXPECT_NE(w.service->port(), 0);
    QSettings stored(r.sandbox.path() + QStringLiteral("/roaming/Velqa/settings.ini"), QSettings::IniFormat);
    stored.setValue(QStringLiteral("translation/active_provider"), QStringLiteral("custom_llm"));
    stored.setValue(QStringLiteral("translation/providers/custom_llm/base_url"),
                    QStringLiteral("http://127.0.0.1:%1/v1").arg(w.service->port()));
    stored.setValue(QStringLiteral("translation/providers/custom_llm/model"), QStringLiteral("local-model"));
}

const QString kFindingText = QStringLiteral("Text recognition finding text");
const QString kReadingLines = QStringLiteral("Text recognition reading lines");

TEST_F(DisplayLossProcess, AWorkerUnderWayIsStoppedBeforeTheExit)
{
    const struct {
        const char* worker;
        // Brings the worker under way; the process that runs it.
        std::function<test::ProgramRun*(DisplayRound&, UnderWay&)> reach;
        // Lines of the log that say the worker had gone past where it was to be caught: none may
        // come before the display's loss.
        QStringList past;
    } workers[] = {
        {"a text pin being laid out",
         [](DisplayRound& r, UnderWay&) -> test::ProgramRun* {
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
         },
         {}},
        // The engines' pool runs the pieces of both stages.
        {"a text recognition finding text",
         [](DisplayRound& r, UnderWay& w) { return capture_page_until(r, w, QStringLiteral("ocr"), kFindingText); },
         {kReadingLines, QStringLiteral("Text recognised")}},
        {"a text recognition reading lines",
         [](DisplayRound& r, UnderWay& w) { return capture_page_until(r, w, QStringLiteral("ocr"), kReadingLines); },
         {QStringLiteral("Text recognised")}},
        {"a translation's recognition reading lines",
         [](DisplayRound& r, UnderWay& w) {
             translate_with_held_service(r, w);
             return capture_page_until(r, w, QStringLiteral("translate"), kReadingLines);
         },
         {QStringLiteral("OCR finished")}},
        {"a translation waiting on its service",
         [](DisplayRound& r, UnderWay& w) {
             translate_with_held_service(r, w);
             test::ProgramRun* run = capture_page_until(r, w, QStringLiteral("translate"), kFindingText);
             EXPECT_TRUE(wait_until([&] { return w.service->waiting() > 0; }, kDisplayLossWholeRecognitionMs))
                 << r.log_text().right(4000).toStdString();
             return run;
         },
         {}},
    };
    for (const auto& w : workers) {
        SCOPED_TRACE(w.worker);
        DisplayRound round(kDisplayLossPageScreen);
        ASSERT_TRUE(round.ready()) << "no private X server with a window manager";
        ASSERT_TRUE(round.driver.ok());
        UnderWay under_way;
        test::ProgramRun* run = w.reach(round, under_way);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        ASSERT_TRUE(run && run->process.state() == QProcess::Running) << round.log_text().right(4000).toStdString();

        round.kill_server();
        const int code = run->finish(kDisplayLossExitMs);
        const QString output = QString::fromUtf8(run->process.readAll());
        EXPECT_EQ(code, 1) << "(-1: a crash or still running)\n" << output.toStdString();
        expect_ended_without_fault(round, *run, code, output);
        // A worker left to run under the exit says so on the error output: the runtime's errors,
        // a fault in a destroyed object, a stop that ran out of time.
        for (const QString& sign :
             {QStringLiteral("onnxruntime"), QStringLiteral("[E:"), QStringLiteral("AddressSanitizer"),
              QStringLiteral("QThreadStorage"), QStringLiteral("did not end in time")})
            EXPECT_FALSE(output.contains(sign, Qt::CaseInsensitive)) << output.toStdString();
        // The display went while the worker was where the row catches it, and no worker failed
        // once it had gone, as one does whose engine is destroyed under it.
        const QString log = round.log_text();
        const qsizetype loss = log.indexOf(QStringLiteral("The X11 connection broke"));
        for (const QString& line : w.past)
            EXPECT_FALSE(log.left(loss).contains(line)) << "the display went after \"" << line.toStdString() << "\"\n"
                                                        << log.right(4000).toStdString();
        const QString after_loss = log.mid(loss);
        EXPECT_FALSE(after_loss.contains(QStringLiteral("[ERROR]"))) << after_loss.toStdString();
        under_way.one_shot.reset();
        round.resident.reset();
    }
}

} // namespace
} // namespace velqa
