/*
 * Creates or opens the folder that launcher and worker share, and passes signals between them as
 * small JSON files whose mere existence is the message. One side writes a flag, the other polls
 * for its name until a deadline. Only result.json is also read, for the worker's message.
 */
#include "updater/handshake_files.h"

#include "platform/base/plain_files.h"
#include "updater/updater_paths.h"

#include <thread>

namespace velqa::updater {

namespace base = platform::base;

namespace {

constexpr auto kPoll = std::chrono::milliseconds(25);
// 100 checks 25 ms apart make up the 2.5 s that cancel waits.
constexpr int kEndChecks = 100;

} // namespace

WorkerFolder::WorkerFolder(std::string path, std::string identifier)
    : path_(std::move(path)), identifier_(std::move(identifier))
{
}

Result<WorkerFolder> WorkerFolder::create(const std::string& root)
{
    if (base::FileError error = base::make_folders(root, 0700))
        return file_failure(error);
    Result<std::string> identifier = new_identifier();
    if (!identifier.ok())
        return identifier.failure();
    Result<std::string> folder = transaction_folder(root, identifier.value());
    if (!folder.ok())
        return folder.failure();
    // The root may be there already, but this folder belongs to one worker alone. Mode 0700 keeps
    // it to the current user.
    if (base::FileError error = base::make_folder(folder.value(), 0700))
        return file_failure(error);
    return WorkerFolder(folder.value(), identifier.value());
}

Result<WorkerFolder> WorkerFolder::open(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (!base::is_absolute_path(path) || slash == std::string::npos || !is_identifier(path.substr(slash + 1)))
        return Failure{"path", "无效事务标识"};
    return WorkerFolder(path, path.substr(slash + 1));
}

bool WorkerFolder::exists(const std::string& name) const
{
    base::FileStatus status;
    // Only a plain file counts; a folder of that name, or a status that cannot be read, is taken
    // as not there.
    return !base::file_status(file(name), status) && status.kind == base::FileKind::file;
}

Status WorkerFolder::write_flag(const std::string& name, const char* key) const
{
    Json flag;
    flag[key] = true;
    return write_json_file(file(name), flag);
}

bool WorkerFolder::wait_for(const std::string& name, std::chrono::milliseconds limit) const
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The name is looked for before the clock, so a file already there is found even with a limit
    // of 0. The wait may pass the limit by about one poll.
    while (!exists(name)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(kPoll);
    }
    return true;
}

Status WorkerFolder::wait_for_ready(std::chrono::milliseconds limit) const
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // ready.json is tested first and wins when both files are there.
    while (!exists("ready.json")) {
        if (exists("result.json")) {
            std::string text;
            base::read_small_file(file("result.json"), 65536, text);
            // Text that is no JSON gives a discarded value instead of an exception. That is no
            // object, so the fixed message below is used.
            const Json result = Json::parse(text, nullptr, false);
            const auto message = result.is_object() ? result.find("message") : result.end();
            if (result.is_object() && message != result.end() && message->is_string())
                return Failure{"worker", message->get<std::string>()};
            return Failure{"worker", "更新 worker 已结束"};
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return Failure{"timeout", "更新交接超时"};
        std::this_thread::sleep_for(kPoll);
    }
    return std::nullopt;
}

void WorkerFolder::cancel(const ProcessWatch& worker) const
{
    write_flag("cancel.json", "cancel");
    // Any state but running ends the wait. A worker still running after the last check is left
    // alone, and the caller is not told which it was.
    for (int check = 0; check < kEndChecks; ++check) {
        if (worker.state() != ProcessWatch::State::running)
            return;
        std::this_thread::sleep_for(kPoll);
    }
}

} // namespace velqa::updater
