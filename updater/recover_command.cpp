// "recover": rolls back an installation attempt that was broken off, from its journal.
#include "updater/install_journal.h"
#include "updater/updater_job.h"

namespace velqa::updater {

Status run_recover(UpdaterJob& job, const std::string& install_exe)
{
    // A program still running from this path stops the recovery before the journal is even opened.
    Result<std::vector<ProcessIdentity>> running = same_path_processes(install_exe);
    if (!running.ok())
        return running.failure();
    if (!running.value().empty())
        return Failure{"file_in_use", "恢复前请关闭主程序"};
    Result<InstallJournal> journal = InstallJournal::open(job.config, install_exe);
    if (!journal.ok())
        return journal.failure();
    // Taken before the rollback and kept in scope until the return, so the rollback and the
    // "recovered" event both happen while this result is held.
    Result<platform::base::FileLock> lock = journal.value().lock();
    if (!lock.ok())
        return lock.failure();
    if (Status failed = journal.value().recover(job.transaction))
        return failed;
    return job.emit("recovered");
}

} // namespace velqa::updater
