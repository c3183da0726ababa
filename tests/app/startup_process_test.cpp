// The program as a user starts it: rejected command lines, help and version, the first start in a
// fresh sandbox, pins forwarded to the running instance in one batch, and a plain start taking
// over.
#include "core/global_constants.h"
#include "settings/tool_settings_manager.h"
#include "tests/app/program_run.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <functional>
#include <memory>
#include <sys/types.h>

namespace velqa {
namespace {

using test::wait_until;

using test::ProgramRun;

// Every file and folder under root, relative to it.
QStringList files_in(const QString& root)
{
    QStringList found;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(root).relativeFilePath(it.next());
    found.sort();
    return found;
}

// The README's command-line block, which "--help" prints.
QString readme_command_lines()
{
    QFile readme(test::source_dir() + QStringLiteral("/README.md"));
    if (!readme.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(readme.readAll());
    const qsizetype section = text.indexOf(QStringLiteral("## Command line"));
    const qsizetype open = text.indexOf(QStringLiteral("```\n"), section);
    const qsizetype close = text.indexOf(QStringLiteral("```\n"), open + 4);
    if (section < 0 || open < 0 || close < 0)
        return {};
    return text.mid(open + 4, close - open - 4);
}

// The program's pins on the desktop, as another client lists them.
int pin_windows()
{
    QProcess search;
    search.start(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", "^velqa pin$"});
    if (!search.waitForFinished(10000))
        return -1;
    return int(QString::fromLatin1(search.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts).size());
}

class StartupProcess : public ::testing::Test {
  protected:
    QString log_text() const { return test::sandbox_log_text(sandbox.path()); }
    QString settings_file() const { return sandbox.path() + QStringLiteral("/roaming/Velqa/settings.ini"); }
    QString runtime_dir() const { return sandbox.path() + QStringLiteral("/runtime/velqa"); }
    // Started, its warm-ups done: the resident instance as the user works with it.
    std::unique_ptr<ProgramRun> start_resident()
    {
        auto run = std::make_unique<ProgramRun>(QStringList{});
        test::WizardCloser wizard;
        const bool ready = wait_until(
            [&] {
                wizard.look();
                return log_text().count(QStringLiteral("Start-up preload finished")) > warm_ups_seen;
            },
            20000);
        EXPECT_TRUE(ready) << run->process.readAll().toStdString();
        warm_ups_seen = log_text().count(QStringLiteral("Start-up preload finished"));
        return run;
    }
    int warm_ups_seen = 0;
    test::Sandbox sandbox;
};

TEST_F(StartupProcess, RejectedCommandLinesEndWithCodeTwoBeforeAnythingStarts)
{
    const QStringList cases[] = {
        {"--capture=bogus"},
        {"--capture", "--pin-clipboard"},
    };
    for (const QStringList& args : cases) {
        ProgramRun run(args);
        EXPECT_EQ(run.finish(), 2) << args.join(' ').toStdString();
    }
    EXPECT_TRUE(log_text().isEmpty()) << "no application started, so nothing was logged";
}

TEST_F(StartupProcess, StartWithoutReachableDisplaySaysSoInOneLineAndFails)
{
    // A capture of a region asks the display for its screens before anything else a start asks.
    const QStringList region{"--capture=copy", "--region", "0,0,10,10"};
    struct Case {
        const char* display; // nullptr: DISPLAY unset
        const char* named;
        QStringList args;
    } const cases[] = {
        {nullptr, "(DISPLAY is not set)", {}},
        {":65533", "\":65533\"", {}}, // no server listens there
        {nullptr, "(DISPLAY is not set)", region},
        {":65533", "\":65533\"", region},
    };
    const QStringList before = files_in(sandbox.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        if (c.display)
            environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(c.display));
        process.setProcessEnvironment(environment);
        process.start(test::program(), c.args);
        ASSERT_TRUE(process.waitForFinished(20000)) << c.named;
        const QString error = QString::fromLocal8Bit(process.readAllStandardError());
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << error.toStdString();
        EXPECT_NE(process.exitCode(), 0) << error.toStdString();
        EXPECT_EQ(error, QStringLiteral("velqa: cannot open the X display %1: velqa needs an X11 session\n")
                             .arg(QString::fromLatin1(c.named)));
        // A start that cannot run leaves no settings file, log folder or lock behind.
        EXPECT_EQ(files_in(sandbox.path()).join(' ').toStdString(), before.join(' ').toStdString()) << c.named;
    }
}

TEST_F(StartupProcess, FirstStartForwardedPinsAndTakeOver)
{
    ProgramRun first({});
    test::WizardCloser wizard;
    ASSERT_TRUE(wait_until(
        [&] {
            wizard.look();
            return log_text().contains(QStringLiteral("Start-up preload finished"));
        },
        20000))
        << first.process.readAll().toStdString();
    EXPECT_TRUE(wizard.closed()) << "a first start shows the welcome wizard";
    const QString log = log_text();
    EXPECT_TRUE(log.contains(QString(80, QLatin1Char('=')))) << "the day's log opens with the banner";
    EXPECT_TRUE(log.contains(QStringLiteral("First start, detected system language: en")));
    // The hotkeys are installed by a preload step, before the preload ends.
    EXPECT_TRUE(log.contains(QStringLiteral("Global hotkey registered: screenshot slot 1 = ctrl+1")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Global hotkey registered: clipboard slot 1 = ctrl+3")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Global hotkey registered: translation slot 1 = ctrl+4")))
        << log.toStdString();
    // The models and the runtime beside the program make the first start's engine ready.
    EXPECT_TRUE(wait_until([&] { return log_text().contains(QStringLiteral("OCR preloaded")); }, 15000))
        << log_text().toStdString();
    {
        QSettings stored(settings_file(), QSettings::IniFormat);
        EXPECT_EQ(stored.value("app/hotkey_defaults_version").toInt(), 2);
        // The first start's mark is bound to the machine: the sandbox's machine store keeps it.
        EXPECT_TRUE(open_machine_store()->value("app/has_run_before").toBool());
    }

    const QString a = sandbox.path() + QStringLiteral("/a.png");
    const QString b = sandbox.path() + QStringLiteral("/b.png");
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(a) && image.save(b));
    {
        ProgramRun pin_a({"--pin", a});
        ProgramRun pin_b({"--pin", b});
        EXPECT_EQ(pin_a.finish(), 0);
        EXPECT_EQ(pin_b.finish(), 0);
    }
    // Both reach the running instance; whether in one batch depends on how far apart the two
    // starts ran (the batching itself is the queue's own test).
    const auto pinned_files = [&] {
        int files = 0;
        static const QRegularExpression batch(QStringLiteral("Pin request received: (\\d+) files"));
        for (auto it = batch.globalMatch(log_text()); it.hasNext();)
            files += it.next().captured(1).toInt();
        return files;
    };
    EXPECT_TRUE(wait_until([&] { return pinned_files() == 2; }, 15000)) << log_text().toStdString();
    EXPECT_EQ(first.process.state(), QProcess::Running);

    ProgramRun second({});
    EXPECT_TRUE(first.process.waitForFinished(15000)) << "a plain start replaces the running instance";
    EXPECT_EQ(second.process.state(), QProcess::Running);
    EXPECT_TRUE(log_text().contains(QStringLiteral("Replaced by a newer start of velqa (PID %1), closing in order")
                                        .arg(second.process.processId())))
        << log_text().toStdString();
}

// A second start while the first start's wizard is still open takes over. The wizard closed by
// that takeover was not finished by the user: it writes no page's choices (no entry that starts
// velqa at sign-in, no desktop shortcut), and the new instance shows it again.
TEST_F(StartupProcess, ANewerStartDuringTheFirstWizardLeavesItUnfinished)
{
    const QString title = QStringLiteral("Welcome to Velqa");
    test::X11Driver x11;
    ASSERT_TRUE(x11.ok());
    ProgramRun first({});
    ASSERT_NE(x11.window_titled(title), 0u) << first.process.readAll().toStdString();
    ProgramRun second({});
    EXPECT_TRUE(first.process.waitForFinished(15000)) << "a plain start replaces the running instance";
    const QString log = log_text();
    EXPECT_FALSE(log.contains(QStringLiteral("Autostart entry written"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Desktop shortcut created"))) << log.toStdString();
    EXPECT_FALSE(open_machine_store()->value("app/has_run_before").toBool());
    test::WizardCloser wizard;
    EXPECT_TRUE(wait_until(
        [&] {
            wizard.look();
            return wizard.closed();
        },
        20000))
        << "the newer start shows the wizard again";
    EXPECT_EQ(second.process.state(), QProcess::Running);
}

// The settings a user writes by hand as the README shows them are the ones the program reads.
TEST(Readme, SettingsExampleReadsBackAsItsCommentsSay)
{
    QFile readme(test::source_dir() + QStringLiteral("/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    const qsizetype open = text.indexOf(QStringLiteral("```\n[app]\n"));
    ASSERT_GE(open, 0);
    const qsizetype close = text.indexOf(QStringLiteral("```\n"), open + 4);
    test::Sandbox sandbox;
    const QString path = sandbox.path() + QStringLiteral("/settings.ini");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.mid(open + 4, close - open - 4).toUtf8());
    file.close();
    const QSettings stored(path, QSettings::IniFormat);
    EXPECT_EQ(stored.value(QStringLiteral("app/ui_theme_mode")).toString(), QStringLiteral("dark"));
    EXPECT_EQ(stored.value(QStringLiteral("app/ui_scale_percent")).toString(), QStringLiteral("150"));
    EXPECT_EQ(stored.value(QStringLiteral("app/language")).toString(), QStringLiteral("en"));
}

// A value the program cannot use is named in the log as the file holds it.
TEST_F(StartupProcess, AnUnsupportedLanguageIsLoggedWithTheValueRead)
{
    {
        QFile file(settings_file());
        QDir().mkpath(QFileInfo(settings_file()).path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[app]\nlanguage=en    # en, zh or ja\n");
    }
    auto resident = start_resident();
    EXPECT_TRUE(log_text().contains(QStringLiteral("Unsupported language: en    # en,zh or ja\n")))
        << log_text().toStdString();
}

// A capture another start hands over leaves its line in the resident's log, as one the resident
// carries out for its own start does.
TEST_F(StartupProcess, AForwardedCaptureIsLoggedLikeALocalOne)
{
    const QString line =
        QStringLiteral("Capture request received: action scan_code, area region 0,0,200,200, delay 0 s");
    auto resident = start_resident();
    ProgramRun forwarded(
        {QStringLiteral("--capture=scan_code"), QStringLiteral("--region"), QStringLiteral("0,0,200,200")});
    EXPECT_EQ(forwarded.finish(), 0);
    EXPECT_TRUE(wait_until([&] { return log_text().contains(line); }, 10000)) << log_text().toStdString();
}

TEST_F(StartupProcess, HelpVersionAndUnknownArgumentsLeaveTheResidentAndItsPinsAlone)
{
    auto resident = start_resident();
    QStringList pins;
    for (const QColor colour : {QColor(Qt::red), QColor(Qt::blue)}) {
        const QString path = sandbox.path() + QStringLiteral("/%1.png").arg(colour.name().mid(1));
        QImage image(60, 40, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(path));
        pins << QStringLiteral("--pin") << path;
    }
    ProgramRun pin(pins);
    ASSERT_EQ(pin.finish(), 0);
    ASSERT_TRUE(wait_until([] { return pin_windows() == 2; }, 20000)) << log_text().toStdString();

    const QString usage = readme_command_lines();
    ASSERT_FALSE(usage.isEmpty());
    const struct {
        QStringList args;
        int exit_code;
        QString out;   // exactly, when not empty
        QString error; // contained
    } cases[] = {
        {{"--help"}, 0, usage, {}},
        {{"--capture=copy", "--help"}, 0, usage, {}},
        {{"--version"}, 0, QStringLiteral("velqa %1\n").arg(APP_VERSION), {}},
        {{"--frobnicate"}, 2, {}, QStringLiteral("velqa: unknown argument \"--frobnicate\"")},
        {{"--capture", "--region", "0,0,10,10", "-v"}, 2, {}, QStringLiteral("unknown argument \"-v\"")},
        {{"picture.png"}, 2, {}, QStringLiteral("unknown argument \"picture.png\"")},
        {{"--pin", sandbox.path() + QStringLiteral("/missing.png")}, 2, {}, QStringLiteral("no such image file")},
        {{"--capture=copy", "--pin-clipboard"}, 2, {}, QStringLiteral("--capture=copy --pin-clipboard: ")},
        {{"--capture", "--delay", "61"},
         2,
         {},
         QStringLiteral("velqa: --delay 61: the delay is a whole number of seconds from 0 to 60\n")},
        {{"--full", "--region", "0,0,10,10"},
         2,
         {},
         QStringLiteral("velqa: --full and --region cannot be combined: --full captures the whole screen, --region "
                        "one rectangle of it\n")},
        {{"--capture=OCR"}, 2, {}, QStringLiteral("velqa: --capture=OCR: no such action; the actions are copy, pin")},
        {{"--region", "1,2,3"}, 2, {}, QStringLiteral("velqa: --region 1,2,3: the region is x,y,width,height")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        ProgramRun run(c.args, QProcess::SeparateChannels);
        EXPECT_EQ(run.finish(), c.exit_code);
        const QString out = QString::fromLocal8Bit(run.process.readAllStandardOutput());
        const QString error = QString::fromLocal8Bit(run.process.readAllStandardError());
        // Either the answer, or one refusal on the error output and nothing besides.
        EXPECT_EQ(out, c.out);
        EXPECT_TRUE(error.contains(c.error)) << error.toStdString();
        EXPECT_LE(error.count(u'\n'), 1) << error.toStdString();
        EXPECT_EQ(error.isEmpty(), c.error.isEmpty()) << error.toStdString();
    }
    EXPECT_EQ(resident->process.state(), QProcess::Running);
    EXPECT_EQ(pin_windows(), 2);
    EXPECT_FALSE(log_text().contains(QStringLiteral("closing in order"))) << log_text().toStdString();
}

// The tests' network is loopback alone (./test.sh runs them in a network namespace of their
// own): the automatic check a test asks for fails there, and the program records it and goes on.
bool network_is_loopback_only()
{
    // /proc/self/net shows the network namespace of this process (/sys/class/net that of the
    // mount): its device table lists "lo" alone in a loopback-only namespace.
    QFile table(QStringLiteral("/proc/self/net/dev"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    QStringList devices;
    for (const QByteArray& line : table.readAll().split('\n')) {
        const int colon = line.indexOf(':');
        if (colon > 0)
            devices << QString::fromLatin1(line.left(colon).trimmed());
    }
    return devices == QStringList{QStringLiteral("lo")};
}

TEST_F(StartupProcess, AutomaticUpdateCheckWithoutNetworkIsLoggedAndTheProgramStaysUp)
{
    if (!network_is_loopback_only())
        GTEST_SKIP() << "the release host may be reachable from here: the test runs only where loopback is all";
    qputenv("VELQA_TEST_AUTO_UPDATE_DELAY_MS", "0");
    auto resident = start_resident();
    qunsetenv("VELQA_TEST_AUTO_UPDATE_DELAY_MS");
    EXPECT_TRUE(
        wait_until([&] { return log_text().contains(QStringLiteral("Automatic update check failed: ")); }, 30000))
        << log_text().toStdString();
    ASSERT_EQ(resident->process.state(), QProcess::Running) << resident->process.readAll().toStdString();
    // Still serving: it answers a termination request with its orderly exit.
    ASSERT_EQ(::kill(pid_t(resident->process.processId()), SIGTERM), 0);
    EXPECT_EQ(resident->finish(), 0) << resident->process.readAll().toStdString();
}

// Fifteen: from sixteen images on, the resident asks before it opens so many windows.
TEST_F(StartupProcess, FifteenPinsOfOneStartArriveAsOneBatchAndOpenInTheResident)
{
    auto resident = start_resident();
    QStringList args;
    for (int i = 0; i < 15; ++i) {
        const QString path = sandbox.path() + QStringLiteral("/pin_%1.png").arg(i);
        QImage image(40 + i, 30, QImage::Format_RGB32);
        image.fill(QColor(10 * i, 100, 200));
        ASSERT_TRUE(image.save(path));
        args << QStringLiteral("--pin") << path;
    }
    ProgramRun pins(args);
    EXPECT_EQ(pins.finish(), 0);
    EXPECT_TRUE(wait_until([&] { return log_text().count(QStringLiteral("Created: ")) == 15; }, 20000))
        << log_text().toStdString();
    EXPECT_EQ(log_text().count(QStringLiteral("Pin request received: 15 files")), 1);
    EXPECT_EQ(log_text().count(QStringLiteral("Pin request received:")), 1);
    EXPECT_TRUE(log_text().contains(QStringLiteral("Created: 54x30")));
}

// A long screenshot's shape, 1920 x 17,600: more pixels than Qt decodes unless told otherwise.
TEST_F(StartupProcess, APictureAboveQtsDefaultDecodeLimitIsPinned)
{
    auto resident = start_resident();
    const QString path = sandbox.path() + QStringLiteral("/long.png");
    {
        QImage image(1920, 17600, QImage::Format_RGB32);
        image.fill(QColor(40, 90, 160));
        ASSERT_TRUE(image.save(path));
    }
    ProgramRun pin({QStringLiteral("--pin"), path});
    EXPECT_EQ(pin.finish(), 0);
    EXPECT_TRUE(wait_until([&] { return log_text().contains(QStringLiteral("Created: 1920x17600")); }, 20000))
        << log_text().toStdString();
}

// The Developer page's "Preload Toolbar" decides whether the resident's warm-ups build it.
TEST_F(StartupProcess, TheToolbarPreloadFollowsItsSwitch)
{
    const QString done = QStringLiteral("[DEBUG] [Preload] Toolbar preloaded");
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        {
            QSettings stored(settings_file(), QSettings::IniFormat);
            stored.setValue(QStringLiteral("app/log_level"), QStringLiteral("DEBUG"));
            stored.setValue(QStringLiteral("app/preload_toolbar"), on);
        }
        const qsizetype before = log_text().count(done);
        auto resident = start_resident();
        EXPECT_EQ(log_text().count(done) - before, on ? 1 : 0) << log_text().toStdString();
        EXPECT_FALSE(log_text().contains(QStringLiteral("Toolbar preload failed")));
    }
}

TEST_F(StartupProcess, PinsRefusedInEveryPartEndTheStartAndLeaveTheResidentAlone)
{
    auto resident = start_resident();
    const QStringList refused[] = {
        {"--pin", "a.png"},         {"--pin", "/"}, {"--pin", "/" + QString(32768, u'a')}, {"--pin", "/tmp/a\"b.png"},
        {"--pin", "/tmp/a\nb.png"},
    };
    for (const QStringList& args : refused) {
        SCOPED_TRACE(args.join(' ').left(40).toStdString());
        ProgramRun run(args);
        EXPECT_EQ(run.finish(), 2);
        EXPECT_TRUE(run.process.readAll().contains("velqa: --pin needs an absolute path"));
    }
    const QString image = sandbox.path() + QStringLiteral("/a.png");
    QImage pixels(4, 4, QImage::Format_RGB32);
    pixels.fill(Qt::blue);
    ASSERT_TRUE(pixels.save(image));
    ProgramRun valid({"--pin", image});
    EXPECT_EQ(valid.finish(), 0);
    EXPECT_TRUE(wait_until([&] { return log_text().contains(QStringLiteral("Pin request received: 1 files")); }, 15000))
        << "the resident the refused starts met is still the one that answers";
}

TEST_F(StartupProcess, TerminationRequestsCloseInOrderAndLeaveNothingBehind)
{
    const int signals_sent[] = {SIGTERM, SIGINT, SIGHUP};
    for (const int signal_number : signals_sent) {
        SCOPED_TRACE(signal_number);
        auto resident = start_resident();
        const qint64 pid = resident->process.processId();
        ASSERT_TRUE(QFile::exists(runtime_dir() + QStringLiteral("/velqa.pid")));
        ASSERT_FALSE(QDir(runtime_dir()).entryList({QStringLiteral("inbox.*.sock")}, QDir::System).isEmpty());
        // The clipboard history, open while the resident runs, is one file again after the exit.
        const QString history = sandbox.path() + QStringLiteral("/local/pyclipboard/clipboard.db");
        ASSERT_TRUE(wait_until([&] { return QFile::exists(history + QStringLiteral("-wal")); }));
        const int exits_before = log_text().count(QStringLiteral("Program exited normally"));
        ASSERT_EQ(::kill(pid_t(pid), signal_number), 0);
        EXPECT_EQ(resident->finish(), 0);
        EXPECT_EQ(log_text().count(QStringLiteral("Program exited normally")), exits_before + 1);
        EXPECT_FALSE(QFile::exists(runtime_dir() + QStringLiteral("/velqa.pid")));
        EXPECT_TRUE(QDir(runtime_dir()).entryList({QStringLiteral("inbox.*.sock")}, QDir::System).isEmpty());
        EXPECT_TRUE(QFile::exists(history));
        EXPECT_FALSE(QFile::exists(history + QStringLiteral("-wal")));
        EXPECT_FALSE(QFile::exists(history + QStringLiteral("-shm")));
    }
}

// Whether the process catches SIGTERM by now (its handler is in place): before that the system's
// default ends it, as it ends any process that has not started yet.
// Whether the process's signal mask of that name ("SigCgt:" caught, "SigIgn:" ignored) holds the
// signal.
bool signal_in_mask(qint64 pid, const QByteArray& mask, int signal_number)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(mask))
            return (line.mid(mask.size()).trimmed().toULongLong(nullptr, 16) >> (signal_number - 1)) & 1U;
    }
    return false;
}

bool catches_termination(qint64 pid)
{
    return signal_in_mask(pid, "SigCgt:", SIGTERM);
}

// A request to end that comes while the program is still starting ends it as it ends the running
// program: in order, with its log line and the running program's exit code, and nothing left
// behind. The moments are the start's own steps, each seen from outside as it is reached.
TEST_F(StartupProcess, ATerminationRequestDuringTheStartEndsItInOrder)
{
    open_machine_store()->setValue(QStringLiteral("app/has_run_before"), true);
    const struct {
        const char* moment;
        std::function<bool(const ProgramRun&, const QString&)> reached;
    } moments[] = {
        {"the request can be caught",
         [](const ProgramRun& run, const QString&) { return catches_termination(run.process.processId()); }},
        {"the log is open",
         [](const ProgramRun&, const QString& log) { return log.contains(QStringLiteral("Logging system started")); }},
        {"the language is set",
         [](const ProgramRun&, const QString& log) { return log.contains(QStringLiteral("Language setting:")); }},
        {"the hotkeys are registered",
         [](const ProgramRun&, const QString& log) {
             return log.contains(QStringLiteral("Global hotkey registered"));
         }},
        {"the start has finished",
         [](const ProgramRun&, const QString& log) {
             return log.contains(QStringLiteral("Start-up preload finished"));
         }},
    };
    for (const auto& m : moments) {
        SCOPED_TRACE(m.moment);
        const qsizetype before = log_text().size();
        ProgramRun run({});
        ASSERT_TRUE(wait_until([&] { return m.reached(run, log_text().mid(before)); }, 20000))
            << run.process.readAll().toStdString();
        ASSERT_EQ(::kill(pid_t(run.process.processId()), SIGTERM), 0);
        EXPECT_EQ(run.finish(), 0) << run.process.readAll().toStdString();
        const QString log = log_text().mid(before);
        EXPECT_EQ(log.count(QStringLiteral("Received SIGTERM, closing in order")), 1) << log.toStdString();
        EXPECT_EQ(log.count(QStringLiteral("Program exited normally")), 1) << log.toStdString();
        EXPECT_FALSE(QFile::exists(runtime_dir() + QStringLiteral("/velqa.pid")));
        EXPECT_TRUE(QDir(runtime_dir()).entryList({QStringLiteral("inbox.*.sock")}, QDir::System).isEmpty());
    }
}

// A second request to end, at any moment of the end the first began, is caught like the first:
// the end goes on in order to its exit code 0 and its last log line, never cut short by the
// system's default end (exit 143).
TEST_F(StartupProcess, ASecondTerminationRequestNeverCutsTheEndShort)
{
    open_machine_store()->setValue(QStringLiteral("app/has_run_before"), true);
    const struct {
        const char* moment;
        bool resident;   // the first request goes to the running program, not to its start
        QString reached; // the log line after which the second comes; empty: at once
    } moments[] = {
        {"the start, at once after the first", false, {}},
        {"the start, once the first is carried out", false, QStringLiteral("Received SIGTERM, closing in order")},
        {"the running program, at once after the first", true, {}},
        {"the running program, once the end has begun", true, QStringLiteral("Received SIGTERM, closing in order")},
        {"the running program, once the last log line is written", true, QStringLiteral("Program exited normally")},
    };
    for (const auto& m : moments) {
        SCOPED_TRACE(m.moment);
        const qsizetype before = log_text().size();
        std::unique_ptr<ProgramRun> run = m.resident ? start_resident() : std::make_unique<ProgramRun>(QStringList{});
        const pid_t pid = pid_t(run->process.processId());
        ASSERT_TRUE(wait_until([&] { return catches_termination(pid); }, 20000));
        ASSERT_EQ(::kill(pid, SIGTERM), 0);
        wait_until([&] { return m.reached.isEmpty() || log_text().mid(before).contains(m.reached); }, 20000);
        if (run->process.state() != QProcess::NotRunning)
            ::kill(pid, SIGTERM);
        EXPECT_EQ(run->finish(), 0) << "exit status " << int(run->process.exitStatus()) << ", code "
                                    << run->process.exitCode() << "\n"
                                    << run->process.readAll().toStdString();
        const QString log = log_text().mid(before);
        EXPECT_EQ(log.count(QStringLiteral("Program exited normally")), 1) << log.toStdString();
        EXPECT_FALSE(QFile::exists(runtime_dir() + QStringLiteral("/velqa.pid")));
    }
}

// A program started with the hang-up and the interrupt ignored (nohup, a shell's background job)
// keeps them ignored: the terminal's end leaves it running, and it still ends in order when asked
// to with SIGTERM.
TEST_F(StartupProcess, RequestsIgnoredAtTheStartStayIgnored)
{
    open_machine_store()->setValue(QStringLiteral("app/has_run_before"), true);
    const qsizetype before = log_text().size();
    const QStringList ignoring = {QStringLiteral("sh"), QStringLiteral("-c"),
                                  QStringLiteral("trap '' HUP INT; exec \"$0\" \"$@\"")};
    std::unique_ptr<ProgramRun> run = test::start_resident(sandbox.path(), [&] {
        return std::make_unique<ProgramRun>(QStringList{}, QProcess::MergedChannels, QString(), ignoring);
    });
    ASSERT_TRUE(run);
    const pid_t pid = pid_t(run->process.processId());
    for (const int ignored : {SIGHUP, SIGINT}) {
        SCOPED_TRACE(ignored);
        EXPECT_TRUE(signal_in_mask(pid, "SigIgn:", ignored));
        EXPECT_FALSE(signal_in_mask(pid, "SigCgt:", ignored));
        ASSERT_EQ(::kill(pid, ignored), 0);
    }
    EXPECT_TRUE(catches_termination(pid));
    // Signals from one sender arrive in order: a hang-up or interrupt it caught would be carried out
    // before the termination request.
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    EXPECT_EQ(run->finish(), 0) << run->process.readAll().toStdString();
    const QString log = log_text().mid(before);
    EXPECT_EQ(log.count(QStringLiteral("Received SIGTERM, closing in order")), 1) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Received SIGHUP"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Received SIGINT"))) << log.toStdString();
}

// A start that handed its capture to the resident waits there for the editor's end; asked to end
// meanwhile, it ends as the system ends a process, at once, and leaves the resident's editor open.
TEST_F(StartupProcess, AStartWaitingOnTheResidentsEditorEndsWhenAsked)
{
    auto resident = start_resident();
    ASSERT_TRUE(resident);
    const qsizetype before = log_text().size();
    ProgramRun client({QStringLiteral("--capture=edit")});
    ASSERT_TRUE(
        wait_until([&] { return log_text().mid(before).contains(QStringLiteral("[Timing] Editor opened")); }, 20000))
        << log_text().mid(before).toStdString();
    ASSERT_EQ(client.process.state(), QProcess::Running) << "the start did not wait for the editor";
    ASSERT_EQ(::kill(pid_t(client.process.processId()), SIGTERM), 0);
    ASSERT_TRUE(client.process.waitForFinished(10000)) << "the start ignored the request to end";
    EXPECT_EQ(client.process.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(resident->process.state(), QProcess::Running);
}

// The first start's wizard closed by a request to end: the program ends from there. It never
// registers a hotkey or shows its tray icon on the way out, and the chord stays free for others
// until it has gone.
TEST_F(StartupProcess, ATerminationRequestDuringTheFirstWizardEndsWithoutHotkeysOrTray)
{
    test::X11Driver x11;
    ASSERT_TRUE(x11.ok());
    ProgramRun first({});
    ASSERT_NE(x11.window_titled(QStringLiteral("Welcome to Velqa")), 0u) << first.process.readAll().toStdString();
    ASSERT_EQ(::kill(pid_t(first.process.processId()), SIGTERM), 0);
    // The default capture chord, tried by another client again and again while the program ends.
    constexpr std::uint16_t kControl = 4;
    // One connection that lets go of each grab before the next: a closed connection's grab may
    // still stand when a new connection asks, as the server takes them in no set order.
    bool chord_free = true;
    test::X11Driver other;
    const QDeadlineTimer limit(20000);
    while (!limit.hasExpired() && first.process.state() != QProcess::NotRunning && !first.process.waitForFinished(20)) {
        const bool free_now = other.grab_key('1', kControl);
        chord_free = chord_free && free_now;
        if (free_now)
            other.ungrab_key('1', kControl);
    }
    EXPECT_EQ(first.finish(), 0);
    EXPECT_TRUE(chord_free) << "a hotkey was registered on the way out";
    const QString log = log_text();
    EXPECT_TRUE(log.contains(QStringLiteral("Received SIGTERM, closing in order"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Program exited normally"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Global hotkey registered"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Tray icon shown"))) << log.toStdString();
}

bool open_to_others(const QString& path)
{
    constexpr QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    return (QFileInfo(path).permissions() & others) != 0;
}

TEST_F(StartupProcess, SettingsLogsAndCrashLogsAreTheOwnersAlone)
{
    const QString logs = sandbox.path() + QStringLiteral("/local/Velqa/Logs");
    const auto private_paths = [&] {
        QStringList paths{QFileInfo(settings_file()).absolutePath(), settings_file(), logs,
                          logs + QStringLiteral("/crash_cpp.log"), logs + QStringLiteral("/faulthandler_cpp.log")};
        for (const QString& day : QDir(logs).entryList({QStringLiteral("runtime_cpp_*.log")}, QDir::Files))
            paths << logs + QLatin1Char('/') + day;
        return paths;
    };
    ASSERT_TRUE(QDir().mkpath(logs));
    QFile crash(logs + QStringLiteral("/crash_cpp.log"));
    ASSERT_TRUE(crash.open(QIODevice::WriteOnly));
    crash.write("[earlier] a crash stack\n");
    crash.close();
    // The first start creates them private; a later one tightens what was opened up since.
    for (const bool loosen_first : {false, true}) {
        SCOPED_TRACE(loosen_first ? "opened up" : "first start");
        if (loosen_first) {
            for (const QString& path : private_paths())
                QFile::setPermissions(path, QFileInfo(path).permissions() | QFile::ReadGroup | QFile::ReadOther);
        }
        auto resident = start_resident();
        ASSERT_TRUE(QFile::exists(settings_file()));
        for (const QString& path : private_paths())
            EXPECT_FALSE(open_to_others(path)) << path.toStdString();
        ASSERT_EQ(::kill(pid_t(resident->process.processId()), SIGTERM), 0);
        EXPECT_EQ(resident->finish(), 0);
    }
}

TEST_F(StartupProcess, SettingsPathThatIsNoRegularFileIsSetAsideUnread)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(settings_file()).absolutePath()));
    ASSERT_EQ(QProcess::execute(QStringLiteral("mkfifo"), {settings_file()}), 0);
    auto resident = start_resident(); // a reader of the FIFO would wait here for ever
    EXPECT_TRUE(QFileInfo(settings_file()).isFile());
    EXPECT_TRUE(QFileInfo(settings_file() + QStringLiteral(".unusable")).exists());
    EXPECT_TRUE(log_text().contains(QStringLiteral("settings.ini.unusable"))) << "the log says where it went";
}

} // namespace
} // namespace velqa
