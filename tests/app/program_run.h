#pragma once
// The program as a user starts it, for the process tests: one run in the current sandbox with an
// English system (so the log lines are the English entries), killed when the test leaves it
// running, and the sandbox's day log read back.
#include "settings/tool_settings_manager.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"
#include "tests/support/x11_driver.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace velqa::test {

inline QString program()
{
    return binary_dir() + QStringLiteral("/velqa");
}

inline QString read_text(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The day logs of the sandbox at sandbox_path, oldest first, as one text: a test that runs across
// midnight finds the lines of its starts before it in the day before's file.
inline QString sandbox_log_text(const QString& sandbox_path)
{
    const QDir logs(sandbox_path + QStringLiteral("/local/Velqa/Logs"));
    QString text;
    for (const QString& day : logs.entryList({QStringLiteral("runtime_cpp_*.log")}, QDir::Files, QDir::Name))
        text += read_text(logs.filePath(day));
    return text;
}

// What the crash handlers of the runs in the sandbox at sandbox_path wrote: the fault log opens
// every session with a header of its own, which is no report.
inline QString crash_reports(const QString& sandbox_path)
{
    const QString logs = sandbox_path + QStringLiteral("/local/Velqa/Logs");
    QString faults;
    for (const QString& line : read_text(logs + QStringLiteral("/faulthandler_cpp.log")).split(QLatin1Char('\n')))
        if (!line.isEmpty() && !line.startsWith(QStringLiteral("--- session ")))
            faults += line + QLatin1Char('\n');
    return read_text(logs + QStringLiteral("/crash_cpp.log")) + faults;
}

// The first resident start of a sandbox shows the welcome wizard until it is closed. Tests about
// something else close it as its close button does (which saves its pages like Skip) while they
// wait for the start to go on: look() is one look, for a wait's condition.
class WizardCloser {
  public:
    void look()
    {
        if (!closed_ && driver_.ok())
            closed_ = driver_.close_window_titled(QStringLiteral("Welcome to Velqa"), 0);
    }
    bool closed() const { return closed_; }

  private:
    X11Driver driver_;
    bool closed_ = false;
};

struct ProgramRun {
    // channels: MergedChannels reads both outputs as one; SeparateChannels keeps the error output apart.
    // sandbox: the sandbox the run writes into, when not the current one.
    // launcher: a command that ends by executing the program with args in its own process (so
    // that the process is the program's, signals and all); empty: the program itself.
    explicit ProgramRun(const QStringList& args, QProcess::ProcessChannelMode channels = QProcess::MergedChannels,
                        const QString& sandbox = {}, const QStringList& launcher = {})
    {
        process.setProcessChannelMode(channels);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!sandbox.isEmpty())
            environment.insert(QStringLiteral("VELQA_TEST_SANDBOX"), sandbox);
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8"));
        environment.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
        environment.remove(QStringLiteral("LANGUAGE"));
        process.setProcessEnvironment(environment);
        if (const QString writes_into = environment.value(QStringLiteral("VELQA_TEST_SANDBOX")); !writes_into.isEmpty())
            log_start = sandbox_log_text(writes_into).size();
        if (launcher.isEmpty())
            process.start(program(), args);
        else
            process.start(launcher.front(), launcher.mid(1) + QStringList{program()} + args);
        process.waitForStarted(5000);
        pid = process.processId();
    }
    ~ProgramRun()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;
    // The exit code once the program has ended (at once when it has already), -1 for a crash or
    // when it is still running after limit_ms.
    int finish(int limit_ms = 20000)
    {
        if (process.state() != QProcess::NotRunning && !process.waitForFinished(limit_ms))
            return -1;
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    QProcess process;
    // The process's id, kept once it has ended.
    qint64 pid = 0;
    // How much of the sandbox's log was there before this run: the lines after it are this run's.
    qsizetype log_start = 0;
};

// The report a sanitizer wrote of the process pid where ASAN_OPTIONS' log_path sends its reports
// (<log_path>.<pid>); empty when there is none. Without log_path a report goes to the error
// output, which the test reads.
inline QString sanitizer_report(qint64 pid)
{
    for (const QString& option : qEnvironmentVariable("ASAN_OPTIONS").split(QLatin1Char(':')))
        if (option.startsWith(QLatin1String("log_path=")))
            return read_text(option.mid(9) + QLatin1Char('.') + QString::number(pid));
    return {};
}

// A resident start in the sandbox at sandbox_path (start: how it is started, a plain start by
// default), once it takes requests: its start-up preload is done, the welcome wizard of a first
// start closed meanwhile. Null when it did not get there in time.
inline bool wait_for_start(ProgramRun& run, const QString& sandbox_path, int limit_ms = 30000);

inline std::unique_ptr<ProgramRun> start_resident(const QString& sandbox_path,
                                                  const std::function<std::unique_ptr<ProgramRun>()>& start = {})
{
    std::unique_ptr<ProgramRun> resident = start ? start() : std::make_unique<ProgramRun>(QStringList{});
    return wait_for_start(*resident, sandbox_path, 20000) ? std::move(resident) : nullptr;
}

// The automatic save folder of the sandbox at sandbox_path set, as the settings window writes it,
// to a folder that cannot be made: a file stands in its place. The folder; empty when the file
// could not be made.
inline QString set_save_folder_that_cannot_be_made(const QString& sandbox_path)
{
    const QString blocker = sandbox_path + QStringLiteral("/not_a_folder");
    if (QFile file(blocker); !file.open(QIODevice::WriteOnly))
        return {};
    const QString folder = blocker + QStringLiteral("/shots");
    // The save folder is bound to the machine: it lives in the sandbox's machine store, where the
    // settings window writes it.
    const QByteArray previous = qgetenv("VELQA_TEST_SANDBOX");
    qputenv("VELQA_TEST_SANDBOX", sandbox_path.toUtf8());
    open_machine_store()->setValue(QStringLiteral("app/screenshot_save_path"), folder);
    qputenv("VELQA_TEST_SANDBOX", previous);
    return folder;
}

// Waits for the start of run in the sandbox at sandbox_path to reach its end ("Start-up preload
// finished" in the log after the lines of the runs before it), the welcome wizard closed on the
// way. False when the program ended first or the start did not end within limit_ms.
inline bool wait_for_start(ProgramRun& run, const QString& sandbox_path, int limit_ms)
{
    WizardCloser wizard;
    return wait_until(
               [&] {
                   wizard.look();
                   return run.process.state() == QProcess::NotRunning ||
                          sandbox_log_text(sandbox_path).mid(run.log_start).contains("Start-up preload finished");
               },
               limit_ms) &&
           run.process.state() != QProcess::NotRunning;
}

// A launcher for ProgramRun that starts the program in a mount namespace of its own, after the
// shell commands prepare have run there with folder as $1: what they mount is the program's view
// alone, and goes when it ends. Readable from outside through /proc/<pid>/root while it runs.
inline QStringList in_private_mounts(const QString& prepare, const QString& folder)
{
    return {QStringLiteral("unshare"),
            QStringLiteral("--mount"),
            QStringLiteral("--propagation"),
            QStringLiteral("private"),
            QStringLiteral("--"),
            QStringLiteral("sh"),
            QStringLiteral("-c"),
            QStringLiteral("{ %1; } && shift && exec \"$@\"").arg(prepare),
            QStringLiteral("sh"),
            folder};
}

// Why the launcher cannot be used here (a user who may not mount, no unshare), tried with a
// command that does nothing; empty when it can.
inline QString private_mounts_refusal(const QStringList& launcher)
{
    QProcess trial;
    trial.setProcessChannelMode(QProcess::MergedChannels);
    trial.start(launcher.front(), launcher.mid(1) + QStringList{QStringLiteral("true")});
    if (!trial.waitForStarted(5000))
        return launcher.front() + QStringLiteral(" could not be started: ") + trial.errorString();
    if (!trial.waitForFinished(10000))
        return QStringLiteral("a private mount namespace did not answer within 10 s");
    if (trial.exitStatus() != QProcess::NormalExit || trial.exitCode() != 0)
        return QStringLiteral("a private mount namespace cannot be made here: ") +
               QString::fromLocal8Bit(trial.readAll()).trimmed();
    return {};
}

} // namespace velqa::test
