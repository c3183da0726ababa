#include "updater/installed_processes.h"

#include <thread>

namespace velqa::updater {

namespace base = platform::base;

namespace {

Failure process_failure(const char* message)
{
    return {"process", message};
}

} // namespace

Json identity_json(const ProcessIdentity& identity)
{
    Json json;
    json["pid"] = identity.pid;
    json["created"] = identity.created;
    json["executable"] = identity.image;
    return json;
}

Result<ProcessIdentity> parse_identity(const Json& json)
{
    const Failure invalid{"protocol", "进程身份记录无效"};
    if (!json.is_object())
        return invalid;
    const auto pid = json.find("pid");
    const auto created = json.find("created");
    const auto executable = json.find("executable");
    if (pid == json.end() || !pid->is_number_unsigned() || created == json.end() || !created->is_number_unsigned() ||
        executable == json.end() || !executable->is_string())
        return invalid;
    if (pid->get<std::uint64_t>() > 0xffffffffu)
        return invalid;
    return ProcessIdentity{pid->get<std::uint32_t>(), created->get<std::uint64_t>(), executable->get<std::string>()};
}

Result<std::vector<ProcessIdentity>> same_path_processes(const std::string& executable)
{
    std::vector<std::uint32_t> pids;
    if (base::FileError error = base::list_process_ids(pids))
        return Failure{"process", "无法校验同名程序路径: " + error.text};
    std::vector<ProcessIdentity> found;
    for (const std::uint32_t pid : pids) {
        ProcessIdentity identity;
        if (base::read_process_identity(pid, identity) == base::ProcessRead::found && identity.image == executable)
            found.push_back(std::move(identity));
    }
    return found;
}

Result<ProcessIdentity> own_identity()
{
    ProcessIdentity identity;
    if (base::read_process_identity(base::current_process_id(), identity) != base::ProcessRead::found)
        return process_failure("无法确认交接进程身份");
    return identity;
}

Result<std::vector<ProcessWatch>> open_identities(const std::vector<ProcessIdentity>& identities)
{
    std::vector<ProcessWatch> watches;
    for (const ProcessIdentity& expected : identities) {
        base::FileError error;
        ProcessWatch watch = ProcessWatch::open(expected.pid, error);
        if (error)
            return process_failure("无法打开原程序进程，不能确认退出");
        // Read after the watch is open: a match proves the watch holds that process.
        ProcessIdentity actual;
        if (base::read_process_identity(expected.pid, actual) != base::ProcessRead::found)
            return process_failure("无法校验进程身份");
        if (actual.created != expected.created || actual.image != expected.image)
            return process_failure("原程序 PID 已复用或路径不匹配");
        watches.push_back(std::move(watch));
    }
    return watches;
}

Status wait_until_ended(const std::vector<ProcessWatch>& watches, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        bool running = false;
        for (const ProcessWatch& watch : watches) {
            const ProcessWatch::State state = watch.state();
            if (state == ProcessWatch::State::failed)
                return process_failure("等待进程失败");
            running = running || state == ProcessWatch::State::running;
        }
        if (!running)
            return std::nullopt;
        if (std::chrono::steady_clock::now() >= deadline)
            return Failure{"exit_timeout", "原程序尚未退出，取消升级"};
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

} // namespace velqa::updater
