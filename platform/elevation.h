#pragma once
// Rights of the process and the task scheduler that can start it with more of them. The
// program's own logic (the task definition, the command lines, the hand-over) lies outside;
// this layer only answers questions about the token and runs the scheduler's tool.
// Here: no elevation exists, the state is always "standard" and the tool is never available.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace velqa::platform {

struct ToolRun {
    int exit_code = -1; // -1: the tool did not run
    QByteArray output;  // standard output and error; empty for an elevated run
};

class Elevation {
  public:
    virtual ~Elevation() = default;

    // "elevated", "can_elevate" or "standard".
    virtual QString state() = 0;
    // The domain-qualified user name ("DOMAIN\user"); empty when it cannot be read.
    virtual QString user_name() = 0;
    virtual QString executable_path() = 0;
    // The scheduler's tool by absolute path; empty when there is none.
    virtual QString task_tool_path() = 0;
    // Runs the tool with an argument vector, captured, ending it after timeout_ms.
    virtual ToolRun run_tool(const QStringList& args, int timeout_ms) = 0;
    // Runs the tool through the consent prompt; waits at most timeout_ms (then exit code 1).
    virtual ToolRun run_tool_elevated(const QStringList& args, int timeout_ms) = 0;
    // Starts program with full rights (consent prompt); false when declined or impossible.
    virtual bool relaunch_elevated(const QString& program, const QString& working_dir) = 0;
};

std::unique_ptr<Elevation> make_elevation();

} // namespace velqa::platform
