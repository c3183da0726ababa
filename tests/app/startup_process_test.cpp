// The program as a user starts it: rejected command lines, the first start in a fresh sandbox,
// pins forwarded to the running instance in one batch, and a plain start taking over.
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>

#include <functional>
#include <memory>

namespace velqa {
namespace {

using test::wait_until;

QString program()
{
    return test::binary_dir() + QStringLiteral("/velqa");
}

QString read_text(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// One run of the program in the current sandbox; killed when the test leaves it running.
struct ProgramRun {
    explicit ProgramRun(const QStringList& args)
    {
        process.setProcessChannelMode(QProcess::MergedChannels);
        // An English system: the first start picks English, so the log lines are the English entries.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8"));
        environment.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
        environment.remove(QStringLiteral("LANGUAGE"));
        process.setProcessEnvironment(environment);
        process.start(program(), args);
        process.waitForStarted(5000);
    }
    ~ProgramRun()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    int finish(int limit_ms = 20000)
    {
        if (!process.waitForFinished(limit_ms))
            return -1;
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    QProcess process;
};

class StartupProcess : public ::testing::Test {
  protected:
    QString log_text() const
    {
        const QDir logs(sandbox.path() + QStringLiteral("/local/Velqa/Logs"));
        const QStringList days = logs.entryList({QStringLiteral("runtime_cpp_*.log")}, QDir::Files, QDir::Name);
        return days.isEmpty() ? QString() : read_text(logs.filePath(days.last()));
    }
    QString settings_file() const { return sandbox.path() + QStringLiteral("/roaming/Velqa/settings.ini"); }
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

TEST_F(StartupProcess, FirstStartForwardedPinsAndTakeOver)
{
    ProgramRun first({});
    ASSERT_TRUE(wait_until([&] { return log_text().contains(QStringLiteral("Start-up preload finished")); }, 15000))
        << first.process.readAll().toStdString();
    const QString log = log_text();
    EXPECT_TRUE(log.contains(QString(80, QLatin1Char('=')))) << "the day's log opens with the banner";
    EXPECT_TRUE(log.contains(QStringLiteral("First start, detected system language: en")));
    // The hotkeys are installed by a preload step, before the preload ends: no function has its
    // action in this build yet, so none took its keys from other programs.
    EXPECT_FALSE(log.contains(QStringLiteral("Global hotkey registered"))) << log.toStdString();
    {
        QSettings stored(settings_file(), QSettings::IniFormat);
        EXPECT_EQ(stored.value("app/hotkey_defaults_version").toInt(), 2);
        EXPECT_TRUE(stored.value("app/has_run_before").toBool());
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
    // Both reach the running instance. Whether two program starts fall into one batching window
    // depends on how busy the machine is, so the batching itself is the queue's own test's.
    const auto received = [&](const QString& path) {
        const QStringList lines = log_text().split(QLatin1Char('\n'));
        return std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
            return line.contains(QStringLiteral("Pin request received")) && line.contains(path);
        });
    };
    EXPECT_TRUE(wait_until([&] { return received(a) && received(b); }, 15000)) << log_text().toStdString();
    EXPECT_EQ(first.process.state(), QProcess::Running);

    ProgramRun second({});
    EXPECT_TRUE(first.process.waitForFinished(15000)) << "a plain start replaces the running instance";
    EXPECT_EQ(second.process.state(), QProcess::Running);
}

} // namespace
} // namespace velqa
