#pragma once
// The installation journal: ".velqa-update" beside the installed executable, with its lock and
// one folder per attempt holding "journal.json", "backup.exe" and "new.exe", so that an
// installation broken off at any moment leaves the old or the new program in place, and the
// next run can tell which and finish or undo it.

#include "platform/base/file_lock.h"
#include "updater/event_writer.h"
#include "updater/failure.h"
#include "updater/installed_processes.h"
#include "updater/updater_config.h"

#include <string>
#include <vector>

namespace velqa::updater {

struct JournalRecord {
    std::string transaction;
    std::string executable;
    std::string phase; // "preparing", "prepared", "replacing", "replaced", "complete", "recovered"
    std::string old_hash;
    std::string new_hash;

    bool finished() const { return phase == "complete" || phase == "recovered"; }
};

Json journal_json(const JournalRecord& record);
Result<JournalRecord> parse_journal(std::string_view text);

class InstallJournal {
  public:
    // install_exe: canonical. The journal folder is created when missing.
    static Result<InstallJournal> open(const UpdaterConfig& config, const std::string& install_exe);

    const std::string& folder() const { return folder_; }
    // Held for the whole run; another holder is "已有更新或恢复正在进行" (code "busy").
    Result<platform::base::FileLock> lock() const;

    // Under the lock. Recovers what earlier attempts of this executable left unfinished, then
    // records the old program, and backs it up and copies the staged one beside it, the copy
    // proved against signed_hash.
    Status begin_attempt(const std::string& attempt, const std::string& staged, const std::string& signed_hash) const;
    // Waits for the application's processes, proves every file again and moves the new program
    // into place, then starts it.
    Status replace_executable(const std::string& attempt, const std::vector<ProcessWatch>& application,
                              const std::string& signed_hash) const;
    // Marks the attempt complete and removes every finished attempt of this executable.
    Status finish_attempt(const std::string& attempt) const;
    // Puts the old program back when the new one or nothing is in place, and marks the attempt
    // recovered; an executable that is neither is left alone with its backup.
    Status recover(const std::string& attempt) const;
    // Starts the installed program in its own folder.
    Status start_program() const;

  private:
    InstallJournal(const UpdaterConfig& config, std::string install_exe, std::string folder);

    Result<std::string> attempt_folder(const std::string& attempt) const;
    Result<JournalRecord> read_journal(const std::string& attempt) const;
    Status write_journal(const std::string& attempt, const JournalRecord& record) const;
    Status write_phase(const std::string& attempt, JournalRecord& record, const char* phase) const;
    Status recover_unfinished() const;
    Status restore_backup(const std::string& attempt, const JournalRecord& record) const;
    Status copy_in(const std::string& from, const std::string& to) const;
    std::vector<std::string> attempts() const;
    void remove_attempt_files(const std::string& attempt) const;

    const UpdaterConfig* config_;
    std::string install_exe_;
    std::string install_folder_;
    std::string folder_;
};

} // namespace velqa::updater
