#pragma once
// Running as administrator without a consent prompt at every start: a scheduled task of the
// user that starts the program with the highest rights, its registration and repair, and the
// hand-over of a normal start to an elevated instance started through it.

#include "core/global_constants.h"
#include "platform/elevation.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace velqa {

struct SchtasksResult {
    int exit_code = -1;
    QByteArray output;
};

struct AdminTaskInfo {
    QString command;
    bool exists = false;
};

// The task definition and its command lines, as plain text.
QString admin_task_name(const QString& user_name);
QString xml_escape(const QString& text);
QString quote_command_arg(const QString& arg);
QString join_command_line(const QString& program, const QStringList& args);
QString command_directory(const QString& path);
QString admin_task_xml(const QString& user_name, const QString& command);
QByteArray admin_task_file_bytes(const QString& xml); // BOM FF FE, UTF-16LE
// The command of the first "Command" element of a queried task; exists stays true without one.
AdminTaskInfo parse_admin_task_query(const QByteArray& output);

// The task-scheduler operations, through the platform's token and tool. Any thread;
// each call builds its own names and file.
class AdminTask {
  public:
    explicit AdminTask(platform::Elevation& platform) : platform_(platform) {}

    QString elevation_state();
    QString current_user_name();
    QString name();

    SchtasksResult run_schtasks(const QStringList& args);
    SchtasksResult run_schtasks_elevated(const QStringList& args);
    SchtasksResult run_schtasks_captured(const QStringList& args);

    AdminTaskInfo query();
    bool matches_executable(const AdminTaskInfo& info);
    bool is_stale(const AdminTaskInfo& info);

    bool create();
    bool remove();
    bool repair();
    bool run();
    bool relaunch_elevated();

    // True when an elevated instance took over and this start must end (exit code 0).
    // record_path: empty for the default instance record.
    bool hand_over_to_elevated_instance(int poll_ms, int limit_ms, const QString& record_path = {});

  private:
    platform::Elevation& platform_;
};

// The same operations on this system's token and scheduler, for callers without a double.
QString elevation_state();
bool repair_admin_task();
bool hand_over_to_elevated_instance(int poll_ms, int limit_ms, const QString& record_path = {});

} // namespace velqa
