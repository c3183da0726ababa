#pragma once
// What benchmarks that measure in processes of their own share: the offscreen platform chosen
// before the application is made (on a described screen when asked), and running this program
// again with arguments for one figure.

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

#include <cstring>

namespace velqa::bench {

// Offscreen, on the screen described in the file named after screen_switch as the first argument.
inline void choose_offscreen_platform(int argc, char** argv, const char* screen_switch)
{
    if (argc >= 3 && std::strcmp(argv[1], screen_switch) == 0)
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + argv[2]);
    else
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The application's arguments without the screen's switch and file.
inline QStringList arguments_past_screen(const char* screen_switch)
{
    QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() >= 3 && arguments[1] == QLatin1String(screen_switch))
        arguments.remove(1, 2);
    return arguments;
}

// Runs this program again with arguments and returns what it printed; "" when it failed.
inline QByteArray run_self(const QStringList& arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return {};
    return child.readAllStandardOutput();
}

} // namespace velqa::bench
