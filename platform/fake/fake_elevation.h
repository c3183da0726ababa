#pragma once
// A scripted token and task scheduler: tests choose the state, the names and each tool
// answer, and read back every command line the logic ran.
#include "platform/elevation.h"

#include <QFile>

#include <functional>
#include <vector>

namespace velqa::platform {

class FakeElevation final : public Elevation {
  public:
    struct Call {
        QStringList args;
        bool elevated = false;
        QByteArray task_file; // the bytes of the "/XML" file while the call ran, when it was a file
    };

    QString fake_state = QStringLiteral("standard");
    QString fake_user = QStringLiteral("PC\\user");
    QString fake_executable = QStringLiteral("C:\\Program Files\\velqa\\velqa.exe");
    QString tool = QStringLiteral("C:\\Windows\\System32\\schtasks.exe");
    // Answers by the first argument ("/Create", "/Query", ...); missing: exit code 1.
    std::function<ToolRun(const QStringList& args, bool elevated)> answer;
    bool relaunch_succeeds = false;
    std::function<void()> on_relaunch;

    std::vector<Call> calls;
    int relaunches = 0;

    QString state() override { return fake_state; }
    QString user_name() override { return fake_user; }
    QString executable_path() override { return fake_executable; }
    QString task_tool_path() override { return tool; }
    ToolRun run_tool(const QStringList& args, int) override { return record(args, false); }
    ToolRun run_tool_elevated(const QStringList& args, int) override { return record(args, true); }
    bool relaunch_elevated(const QString&, const QString&) override
    {
        ++relaunches;
        if (relaunch_succeeds && on_relaunch)
            on_relaunch();
        return relaunch_succeeds;
    }

  private:
    ToolRun record(const QStringList& args, bool elevated)
    {
        Call call{args, elevated, {}};
        const qsizetype xml = args.indexOf(QStringLiteral("/XML"));
        if (xml >= 0 && xml + 1 < args.size()) {
            QFile file(args[xml + 1]);
            if (file.open(QIODevice::ReadOnly))
                call.task_file = file.readAll();
        }
        calls.push_back(call);
        return answer ? answer(args, elevated) : ToolRun{1, {}};
    }
};

} // namespace velqa::platform
