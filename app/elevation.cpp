#include "app/elevation.h"

#include "app/instance_record.h"
#include "core/logger.h"
#include "platform/base/private_files.h"
#include "platform/base/user_folders.h"
#include "platform/integration.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QUuid>
#include <QXmlStreamReader>

namespace velqa {

namespace {

const QString ELEVATION_LOG_TAG = QStringLiteral("Elevation");
constexpr int CAPTURED_TIMEOUT_MS = 15000;
constexpr int ELEVATED_TIMEOUT_MS = 30000;

const char* const TASK_TEMPLATE =
    "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
    "<Task version=\"1.3\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">\n"
    "  <RegistrationInfo>\n"
    "    <Description>Velqa</Description>\n"
    "  </RegistrationInfo>\n"
    "  <Triggers>\n"
    "    <LogonTrigger>\n"
    "      <Enabled>true</Enabled>\n"
    "      <UserId>{user}</UserId>\n"
    "      <Delay>PT3S</Delay>\n"
    "    </LogonTrigger>\n"
    "  </Triggers>\n"
    "  <Principals>\n"
    "    <Principal id=\"Author\">\n"
    "      <UserId>{user}</UserId>\n"
    "      <LogonType>InteractiveToken</LogonType>\n"
    "      <RunLevel>HighestAvailable</RunLevel>\n"
    "    </Principal>\n"
    "  </Principals>\n"
    "  <Settings>\n"
    "    <MultipleInstancesPolicy>Parallel</MultipleInstancesPolicy>\n"
    "    <DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>\n"
    "    <StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>\n"
    "    <ExecutionTimeLimit>PT0S</ExecutionTimeLimit>\n"
    "    <Priority>4</Priority>\n"
    "  </Settings>\n"
    "  <Actions Context=\"Author\">\n"
    "    <Exec>\n"
    "      <Command>{command}</Command>\n"
    "      <WorkingDirectory>{workdir}</WorkingDirectory>\n"
    "    </Exec>\n"
    "  </Actions>\n"
    "</Task>\n";

bool in_test_sandbox()
{
    return !qEnvironmentVariable("VELQA_TEST_SANDBOX").isEmpty();
}

QString normalized_path(const QString& path)
{
    QString cleaned = path;
    cleaned.replace(u'\\', u'/');
    return QDir::cleanPath(cleaned).toLower();
}

QString decode_tool_output(const QByteArray& output)
{
    return QString::fromLocal8Bit(output).trimmed();
}

// The definition goes to a new file with an unguessable name in the user's private runtime
// folder, so no other account can swap it between writing and registration.
QString write_task_file(const QByteArray& bytes, QString* error)
{
    const QString dir = platform::runtime_dir(error);
    if (dir.isEmpty())
        return {};
    const QString name = QStringLiteral("velqa_task_%1_%2.xml")
                             .arg(QCoreApplication::applicationPid())
                             .arg(QUuid::createUuid().toString(QUuid::Id128).left(16));
    const QString path = QDir(dir).filePath(name);
    if (!platform::create_exclusive_file(path, bytes, 0600, error))
        return {};
    return path;
}

bool same_instance(const InstanceRecord& a, const InstanceRecord& b)
{
    return a.valid == b.valid && a.pid == b.pid && a.has_start_time == b.has_start_time && a.start_time == b.start_time;
}

} // namespace

QString admin_task_name(const QString& user_name)
{
    return QStringLiteral("Velqa RunAsAdmin (%1)").arg(user_name.mid(user_name.lastIndexOf(u'\\') + 1));
}

QString xml_escape(const QString& text)
{
    QString out = text;
    out.replace(u'&', QLatin1String("&amp;"));
    out.replace(u'<', QLatin1String("&lt;"));
    out.replace(u'>', QLatin1String("&gt;"));
    return out;
}

QString quote_command_arg(const QString& arg)
{
    if (arg.isEmpty() || arg.contains(u' '))
        return u'"' + arg + u'"';
    return arg;
}

QString join_command_line(const QString& program, const QStringList& args)
{
    QStringList parts{quote_command_arg(program)};
    for (const QString& arg : args)
        parts.append(quote_command_arg(arg));
    return parts.join(u' ');
}

QString command_directory(const QString& path)
{
    QString drive;
    QString rest = path;
    if (path.size() >= 2 && path.at(1) == u':') {
        drive = path.left(2);
        rest = path.mid(2);
    }
    const qsizetype cut = std::max(rest.lastIndexOf(u'\\'), rest.lastIndexOf(u'/'));
    if (cut < 0)
        return drive;
    QString folder = rest.left(cut + 1);
    while (folder.size() > 1 && (folder.endsWith(u'\\') || folder.endsWith(u'/')))
        folder.chop(1);
    return drive + folder;
}

QString admin_task_xml(const QString& user_name, const QString& command)
{
    QString xml = QString::fromUtf8(TASK_TEMPLATE);
    xml.replace(QLatin1String("{user}"), xml_escape(user_name));
    xml.replace(QLatin1String("{command}"), xml_escape(command));
    xml.replace(QLatin1String("{workdir}"), xml_escape(command_directory(command)));
    return xml;
}

QByteArray admin_task_file_bytes(const QString& xml)
{
    QByteArray bytes("\xff\xfe", 2);
    for (const QChar c : xml) {
        bytes.append(char(c.unicode() & 0xff));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

AdminTaskInfo parse_admin_task_query(const QByteArray& output)
{
    AdminTaskInfo info{{}, true};
    QXmlStreamReader reader(QString::fromUtf8(output));
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("Command")) {
            info.command = reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed().remove(u'"');
            return info;
        }
    }
    if (reader.hasError())
        log_exception_text(reader.errorString(), "解析计划任务", true);
    return info;
}

QString AdminTask::elevation_state()
{
    const QString state = platform_.state();
    if (state == ELEVATION_ELEVATED || state == ELEVATION_CAN_ELEVATE)
        return state;
    return ELEVATION_STANDARD;
}

QString AdminTask::current_user_name()
{
    const QString name = platform_.user_name();
    if (!name.isEmpty())
        return name;
    log_exception_text(QStringLiteral("[WinError 0]"), "查询当前用户名", true);
    return qEnvironmentVariable("USERNAME", qEnvironmentVariable("USER"));
}

QString AdminTask::name()
{
    return admin_task_name(current_user_name());
}

SchtasksResult AdminTask::run_schtasks(const QStringList& args)
{
    return elevation_state() == ELEVATION_ELEVATED ? run_schtasks_captured(args) : run_schtasks_elevated(args);
}

SchtasksResult AdminTask::run_schtasks_elevated(const QStringList& args)
{
    if (in_test_sandbox() || platform_.task_tool_path().isEmpty())
        return {};
    return {platform_.run_tool_elevated(args, ELEVATED_TIMEOUT_MS).exit_code, {}};
}

SchtasksResult AdminTask::run_schtasks_captured(const QStringList& args)
{
    if (in_test_sandbox() || platform_.task_tool_path().isEmpty())
        return {};
    const platform::ToolRun run = platform_.run_tool(args, CAPTURED_TIMEOUT_MS);
    return {run.exit_code, run.output};
}

AdminTaskInfo AdminTask::query()
{
    const SchtasksResult result = run_schtasks_captured({"/Query", "/TN", name(), "/XML", "ONE"});
    if (result.exit_code != 0)
        return {};
    return parse_admin_task_query(result.output);
}

bool AdminTask::matches_executable(const AdminTaskInfo& info)
{
    return info.exists && !info.command.isEmpty() &&
           normalized_path(info.command) == normalized_path(platform_.executable_path());
}

bool AdminTask::is_stale(const AdminTaskInfo& info)
{
    return info.exists && !info.command.isEmpty() && !matches_executable(info) && !QFileInfo::exists(info.command);
}

bool AdminTask::create()
{
    const QString xml = admin_task_xml(current_user_name(), platform_.executable_path());
    QString error;
    const QString path = write_task_file(admin_task_file_bytes(xml), &error);
    if (path.isEmpty()) {
        log_exception_text(error, "创建管理员计划任务", true);
        return false;
    }
    const SchtasksResult result =
        run_schtasks({"/Create", "/TN", name(), "/XML", QDir::toNativeSeparators(path), "/F"});
    QFile::remove(path);
    if (result.exit_code == 0) {
        log_info("已创建管理员计划任务", ELEVATION_LOG_TAG);
        return true;
    }
    log_warning({"创建管理员计划任务失败（退出码 {code}）：{output}",
                 {{"code", result.exit_code}, {"output", decode_tool_output(result.output)}}},
                ELEVATION_LOG_TAG);
    return false;
}

bool AdminTask::remove()
{
    if (!query().exists)
        return true;
    const SchtasksResult result = run_schtasks({"/Delete", "/TN", name(), "/F"});
    if (result.exit_code == 0) {
        log_info("已删除管理员计划任务", ELEVATION_LOG_TAG);
        return true;
    }
    log_warning({"删除管理员计划任务失败（退出码 {code}）：{output}",
                 {{"code", result.exit_code}, {"output", decode_tool_output(result.output)}}},
                ELEVATION_LOG_TAG);
    return false;
}

bool AdminTask::repair()
{
    if (elevation_state() != ELEVATION_ELEVATED)
        return false;
    if (!is_stale(query()))
        return false;
    log_info("管理员计划任务指向的程序已不存在，改为指向当前程序", ELEVATION_LOG_TAG);
    return create();
}

bool AdminTask::run()
{
    return run_schtasks_captured({"/Run", "/TN", name()}).exit_code == 0;
}

bool AdminTask::relaunch_elevated()
{
    if (in_test_sandbox())
        return false;
    const QString program = platform_.executable_path();
    return platform_.relaunch_elevated(program, command_directory(program));
}

bool AdminTask::hand_over_to_elevated_instance(int poll_ms, int limit_ms, const QString& given_record_path)
{
    if (elevation_state() != ELEVATION_CAN_ELEVATE)
        return false;
    const AdminTaskInfo info = query();
    const bool stale = is_stale(info);
    const bool matching = matches_executable(info);
    if (!stale && !matching)
        return false;
    const QString record_path = given_record_path.isEmpty() ? instance_record_path() : given_record_path;
    const InstanceRecord before = read_instance_record(record_path);

    if (stale) {
        log_info("管理员计划任务指向的程序已不存在，以管理员身份重新启动并修复", ELEVATION_LOG_TAG);
        if (!relaunch_elevated()) {
            log_warning("无法以管理员身份重新启动，以普通权限启动", ELEVATION_LOG_TAG);
            return false;
        }
    } else if (!run()) {
        log_warning("运行管理员计划任务失败，以普通权限启动", ELEVATION_LOG_TAG);
        return false;
    }

    const qint64 own_pid = QCoreApplication::applicationPid();
    QDeadlineTimer deadline(limit_ms);
    while (!deadline.hasExpired()) {
        QThread::msleep(poll_ms);
        const InstanceRecord now = read_instance_record(record_path);
        if (now.valid && !same_instance(now, before) && now.pid != own_pid) {
            log_info({"已交给管理员实例 (PID {pid})", {{"pid", now.pid}}}, ELEVATION_LOG_TAG);
            return true;
        }
    }
    log_warning("等待管理员实例超时，以普通权限启动", ELEVATION_LOG_TAG);
    return false;
}

QString elevation_state()
{
    return AdminTask(*platform::integration().elevation()).elevation_state();
}

bool repair_admin_task()
{
    return AdminTask(*platform::integration().elevation()).repair();
}

bool hand_over_to_elevated_instance(int poll_ms, int limit_ms, const QString& record_path)
{
    return AdminTask(*platform::integration().elevation())
        .hand_over_to_elevated_instance(poll_ms, limit_ms, record_path);
}

} // namespace velqa
