// No consent-prompt elevation and no task scheduler here: a process has the rights it started
// with, and administrator start is simply never offered.
#include "platform/elevation.h"

#include <QCoreApplication>
#include <QDir>

#include <pwd.h>
#include <unistd.h>

namespace velqa::platform {

namespace {

class LinuxElevation final : public Elevation {
  public:
    QString state() override { return QStringLiteral("standard"); }
    QString user_name() override
    {
        const passwd* entry = ::getpwuid(::getuid());
        return entry ? QString::fromLocal8Bit(entry->pw_name) : QString();
    }
    QString executable_path() override { return QDir::toNativeSeparators(QCoreApplication::applicationFilePath()); }
    QString task_tool_path() override { return {}; }
    ToolRun run_tool(const QStringList&, int) override { return {}; }
    ToolRun run_tool_elevated(const QStringList&, int) override { return {}; }
    bool relaunch_elevated(const QString&, const QString&) override { return false; }
};

} // namespace

std::unique_ptr<Elevation> make_elevation()
{
    return std::make_unique<LinuxElevation>();
}

} // namespace velqa::platform
