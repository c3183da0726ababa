/*
 * Replaces the installed program and keeps a journal on disk from which an attempt that broke off
 * can be undone. begin_attempt settles older attempts and copies the old and the new program into
 * the attempt's folder, replace_executable moves the new one into place and starts it, and
 * finish_attempt records the end and clears up. The later steps take the attempt's name and read
 * its journal.json again, so the state they share is on disk. recover compares digests to learn
 * which program is in place.
 */
#include "updater/install_journal.h"

#include "platform/base/detached_start.h"
#include "platform/base/plain_files.h"
#include "updater/durable_copy.h"
#include "updater/exe_architecture.h"
#include "updater/pause_point.h"
#include "updater/updater_paths.h"

#include <chrono>

namespace velqa::updater {

namespace base = platform::base;

namespace {

constexpr std::size_t kMaxJournalBytes = 65536;
constexpr auto kExitLimit = std::chrono::seconds(60);
// The phases a journal may name; parse_journal refuses others. An attempt runs through the first
// five in this order, while recover ends one with "recovered".
constexpr const char* kPhases[] = {"preparing", "prepared", "replacing", "replaced", "complete", "recovered"};

bool known_phase(const std::string& phase)
{
    for (const char* known : kPhases) {
        if (phase == known)
            return true;
    }
    return false;
}

Failure conflict(const char* message)
{
    return {"conflict", message};
}

// The hash of a file that may be missing: empty then.
Result<std::string> hash_if_present(const std::string& path)
{
    // A missing file is an answer here and not an error. The empty string cannot be mistaken for a
    // digest, which always has 64 characters.
    base::FileStatus status;
    if (base::FileError error = base::file_status(path, status))
        return file_failure(error);
    if (status.kind == base::FileKind::missing)
        return std::string();
    return file_sha256(path);
}

// False also for a file that cannot be read and for an empty expected digest, so a journal without
// a digest never matches a file.
bool hashes_to(const std::string& path, const std::string& expected)
{
    Result<std::string> hash = file_sha256(path);
    return hash.ok() && !expected.empty() && hash.value() == expected;
}

} // namespace

Json journal_json(const JournalRecord& record)
{
    Json json;
    json["transaction"] = record.transaction;
    json["executable"] = record.executable;
    json["phase"] = record.phase;
    // Empty digests are left out, and parse_journal reads a missing key back as empty, so a record
    // survives the round trip.
    if (!record.old_hash.empty())
        json["old_hash"] = record.old_hash;
    if (!record.new_hash.empty())
        json["new_hash"] = record.new_hash;
    return json;
}

Result<JournalRecord> parse_journal(std::string_view text)
{
    const Failure invalid{"protocol", "恢复记录无效"};
    // Bad text gives a discarded value instead of an exception, and fails the object test.
    const Json json = Json::parse(text.begin(), text.end(), nullptr, false);
    if (!json.is_object())
        return invalid;
    JournalRecord record;
    // Reads one string member. A missing optional key leaves the field empty; a value of another
    // type fails even when the key is optional.
    const auto take = [&json](const char* key, std::string& into, bool required) {
        const auto found = json.find(key);
        if (found == json.end())
            return !required;
        if (!found->is_string())
            return false;
        into = found->get<std::string>();
        return true;
    };
    if (!take("transaction", record.transaction, true) || !take("executable", record.executable, true) ||
        !take("phase", record.phase, true) || !take("old_hash", record.old_hash, false) ||
        !take("new_hash", record.new_hash, false) || !known_phase(record.phase))
        return invalid;
    return record;
}

// Only a pointer to config is kept, so config must outlive the journal. install_exe must be a path
// with a slash in it.
InstallJournal::InstallJournal(const UpdaterConfig& config, std::string install_exe, std::string folder)
    : config_(&config), install_exe_(std::move(install_exe)), folder_(std::move(folder))
{
    const auto slash = install_exe_.find_last_of('/');
    // "/opt/app/run" gives "/opt/app". For "/run" the part before the slash would be empty, hence
    // the case for "/".
    install_folder_ = slash == 0 ? std::string("/") : install_exe_.substr(0, slash);
}

Result<InstallJournal> InstallJournal::open(const UpdaterConfig& config, const std::string& install_exe)
{
    const auto slash = install_exe.find_last_of('/');
    // The folder lies beside the program, so that new.exe can normally take its place by a rename
    // within one file system.
    Result<std::string> folder =
        child_path(slash == 0 ? std::string("/") : install_exe.substr(0, slash), ".velqa-update");
    if (!folder.ok())
        return folder.failure();
    base::FileStatus status;
    if (base::FileError error = base::file_status(folder.value(), status))
        return file_failure(error);
    if (status.kind == base::FileKind::missing) {
        if (base::FileError error = base::make_folder(folder.value(), 0700))
            return file_failure(error);
    } else if (status.kind != base::FileKind::folder) {
        // Whatever else has this name is refused before anything is written beneath it.
        return Failure{"path", "更新目录不允许链接或重解析点"};
    }
    return InstallJournal(config, install_exe, folder.value());
}

// The methods below do not take this lock themselves; the caller has to hold it around them. A
// lock held elsewhere is "busy", apart from a file that cannot be locked at all.
Result<base::FileLock> InstallJournal::lock() const
{
    Result<std::string> path = child_path(folder_, "lock");
    if (!path.ok())
        return path.failure();
    base::FileLock::Outcome outcome;
    base::FileError error;
    base::FileLock lock = base::FileLock::try_exclusive(path.value(), outcome, error);
    if (outcome == base::FileLock::Outcome::busy)
        return Failure{"busy", "已有更新或恢复正在进行"};
    if (outcome == base::FileLock::Outcome::failed)
        return file_failure(error);
    return lock;
}

Result<std::string> InstallJournal::attempt_folder(const std::string& attempt) const
{
    // The attempt's name becomes part of a path, so it must be an identifier before it is joined
    // to the folder.
    if (!is_identifier(attempt))
        return Failure{"path", "无效事务标识"};
    return child_path(folder_, attempt);
}

Result<JournalRecord> InstallJournal::read_journal(const std::string& attempt) const
{
    Result<std::string> folder = attempt_folder(attempt);
    if (!folder.ok())
        return folder.failure();
    std::string text;
    if (base::FileError error = base::read_small_file(folder.value() + "/journal.json", kMaxJournalBytes, text))
        return file_failure(error);
    return parse_journal(text);
}

Status InstallJournal::write_journal(const std::string& attempt, const JournalRecord& record) const
{
    Result<std::string> folder = attempt_folder(attempt);
    if (!folder.ok())
        return folder.failure();
    return write_json_file(folder.value() + "/journal.json", journal_json(record));
}

// The journal is written before the pause point, so a run stopped there finds the named phase on
// disk. The caller's record changes too, even if the write fails.
Status InstallJournal::write_phase(const std::string& attempt, JournalRecord& record, const char* phase) const
{
    record.phase = phase;
    if (Status failed = write_journal(attempt, record))
        return failed;
    pause_point(*config_, phase);
    return std::nullopt;
}

std::vector<std::string> InstallJournal::attempts() const
{
    std::vector<std::string> names;
    std::vector<std::string> found;
    if (base::list_folder(folder_, names))
        return found;
    for (const std::string& name : names) {
        base::FileStatus status;
        // Other entries, such as the lock file, are passed over.
        if (is_identifier(name) && !base::file_status(folder_ + "/" + name, status) &&
            status.kind == base::FileKind::folder)
            found.push_back(name);
    }
    return found;
}

void InstallJournal::remove_attempt_files(const std::string& attempt) const
{
    const std::string folder = folder_ + "/" + attempt;
    std::vector<std::string> names;
    if (base::list_folder(folder, names))
        return;
    // Deletes by name and leaves files it does not know. "restore-" and ".exe" take 12 characters
    // together, so a restore copy must be longer than that: "restore-.exe" is not taken for one.
    for (const std::string& name : names) {
        // Besides the three files: a restore copy or a journal write that was broken off.
        const bool ours =
            name == "backup.exe" || name == "new.exe" || name == "journal.json" ||
            name.rfind("journal.json.tmp-", 0) == 0 ||
            (name.rfind("restore-", 0) == 0 && name.size() > 12 && name.compare(name.size() - 4, 4, ".exe") == 0);
        if (ours)
            base::remove_file(folder + "/" + name);
    }
    base::remove_empty_folder(folder);
}

// Brings this program's unfinished attempts to an end before a new one starts. The first that
// cannot be settled stops the work, and the message names its folder.
Status InstallJournal::recover_unfinished() const
{
    for (const std::string& attempt : attempts()) {
        const std::string folder = folder_ + "/" + attempt;
        base::FileStatus journal;
        if (base::file_status(folder + "/journal.json", journal) || journal.kind == base::FileKind::missing) {
            // Broken off before its first journal: the installed program was never touched.
            remove_attempt_files(attempt);
            continue;
        }
        Result<JournalRecord> record = read_journal(attempt);
        // Skips attempts that are over and those of another program in the same folder. A journal
        // that cannot be read may belong to this program, so it is not skipped and blocks the
        // update.
        if (record.ok() && (record.value().executable != install_exe_ || record.value().finished()))
            continue;
        if (!record.ok() || recover(attempt))
            return Failure{"pending_recovery", "请先恢复未完成事务 " + folder};
    }
    return std::nullopt;
}

// The copy gets the mode and owner of the installed program, not those of the downloaded file.
Status InstallJournal::copy_in(const std::string& from, const std::string& to) const
{
    base::FileStatus like;
    if (base::FileError error = base::file_status(install_exe_, like))
        return file_failure(error);
    // If the installed path is not a plain file, the second file_status fills like from the source
    // instead. The copy fails when that is no plain file either.
    if (like.kind != base::FileKind::file && (base::file_status(from, like) || like.kind != base::FileKind::file))
        return Failure{"io", "无法读取文件权限"};
    return copy_durably(*config_, from, to, like);
}

Status InstallJournal::begin_attempt(const std::string& attempt, const std::string& staged,
                                     const std::string& signed_hash) const
{
    Result<std::string> folder = attempt_folder(attempt);
    if (!folder.ok())
        return folder.failure();
    // Comes before the digest below: an older attempt may have left its new program in place, or
    // none at all, and old_hash must describe the program that recovery settled on.
    if (Status failed = recover_unfinished())
        return failed;
    // Checked before the attempt's folder exists, so a package for the other processor leaves
    // nothing behind.
    Result<std::string> staged_arch = exe_architecture(staged);
    Result<std::string> installed_arch = exe_architecture(install_exe_);
    if (!staged_arch.ok() || !installed_arch.ok() || staged_arch.value() != installed_arch.value())
        return Failure{"architecture", "主程序架构不匹配"};
    if (base::FileError error = base::make_folder(folder.value(), 0700))
        return file_failure(error);
    Result<std::string> old_hash = file_sha256(install_exe_);
    if (!old_hash.ok())
        return old_hash.failure();
    // Both digests are in the very first journal, so recover can tell the old program from the new
    // one whenever the attempt breaks off.
    JournalRecord record{attempt, install_exe_, "", old_hash.value(), signed_hash};
    if (Status failed = write_phase(attempt, record, "preparing"))
        return failed;
    const std::string backup = folder.value() + "/backup.exe";
    const std::string fresh = folder.value() + "/new.exe";
    // If the run stops during the copies, the journal says "preparing" and the program still has
    // old_hash; recover then only writes "recovered". The backup is checked against old_hash
    // later, before it is relied on.
    if (Status failed = copy_in(install_exe_, backup))
        return failed;
    if (Status failed = copy_in(staged, fresh))
        return failed;
    // The copy is what will be installed: proved against the signed digest, not the staged file.
    if (!hashes_to(fresh, signed_hash))
        return conflict("下载结果已改变");
    return write_phase(attempt, record, "prepared");
}

// Until move_over succeeds, every return leaves the installed program as it was. After that the
// new one is in place, even if the journal or the start then fails.
Status InstallJournal::replace_executable(const std::string& attempt, const std::vector<ProcessWatch>& application,
                                          const std::string& signed_hash) const
{
    Result<std::string> folder = attempt_folder(attempt);
    if (!folder.ok())
        return folder.failure();
    if (Status failed = wait_until_ended(application, kExitLimit))
        return failed;
    // The wait covers only the processes the caller knew of. This finds others started from the
    // same path in the meantime.
    Result<std::vector<ProcessIdentity>> running = same_path_processes(install_exe_);
    if (!running.ok())
        return running.failure();
    if (!running.value().empty())
        return Failure{"file_in_use", "主程序被重新打开，取消替换"};
    Result<JournalRecord> record = read_journal(attempt);
    if (!record.ok())
        return record.failure();
    const std::string backup = folder.value() + "/backup.exe";
    const std::string fresh = folder.value() + "/new.exe";
    const JournalRecord& journal = record.value();
    // All four must hold: the journal is for the signed program, the installed one is unchanged
    // since begin_attempt, the backup can restore it, and the new copy is whole.
    if (journal.new_hash != signed_hash || !hashes_to(install_exe_, journal.old_hash) ||
        !hashes_to(backup, journal.old_hash) || !hashes_to(fresh, journal.new_hash))
        return conflict("主程序或事务内容已改变");
    // On disk before the move: if the run stops just after the rename, the journal says
    // "replacing" and the installed file has new_hash, so recover puts the backup back.
    if (Status failed = write_phase(attempt, record.value(), "replacing"))
        return failed;
    // Once more at the last moment: what takes the program's place is the signed executable.
    if (!hashes_to(fresh, signed_hash))
        return conflict("主程序或事务内容已改变");
    // This moves new.exe out of the attempt's folder; backup.exe stays for a recovery.
    if (Status failed = move_over(fresh, install_exe_))
        return failed;
    pause_point(*config_, "renamed");
    if (Status failed = write_phase(attempt, record.value(), "replaced"))
        return failed;
    // A failed start is returned with the journal at "replaced". "complete" is written only by
    // finish_attempt.
    return start_program();
}

Status InstallJournal::finish_attempt(const std::string& attempt) const
{
    Result<JournalRecord> record = read_journal(attempt);
    if (!record.ok())
        return record.failure();
    // Written before any file is deleted: if the clearing breaks off, what is left belongs to an
    // attempt already marked as complete.
    if (Status failed = write_phase(attempt, record.value(), "complete"))
        return failed;
    for (const std::string& other : attempts()) {
        // Clears finished attempts of this program, older ones included. A journal that cannot be
        // read or names another program keeps its files.
        Result<JournalRecord> journal = read_journal(other);
        if (journal.ok() && journal.value().executable == install_exe_ && journal.value().finished())
            remove_attempt_files(other);
    }
    return std::nullopt;
}

Status InstallJournal::recover(const std::string& attempt) const
{
    Result<JournalRecord> record = read_journal(attempt);
    if (!record.ok())
        return record.failure();
    // The journal must name the folder it lies in and this program; one copied from another
    // attempt or installation would restore the wrong file.
    if (record.value().transaction != attempt || record.value().executable != install_exe_)
        return Failure{"path", "恢复事务不属于当前主程序"};
    // A finished attempt has nothing left to undo: its program is the one meant to be in place.
    if (record.value().finished())
        return std::nullopt;
    Result<std::string> installed = hash_if_present(install_exe_);
    if (!installed.ok())
        return installed.failure();
    const JournalRecord& journal = record.value();
    // The installed file has old_hash, has new_hash, is missing, or is something else. The first
    // needs no restoring, the next two get the backup, and the last is left untouched as a
    // conflict. The tests for empty keep a missing program from matching a journal that has no
    // digest.
    const bool old_in_place = !installed.value().empty() && installed.value() == journal.old_hash;
    const bool new_in_place = !installed.value().empty() && installed.value() == journal.new_hash;
    if (!old_in_place && !new_in_place && !installed.value().empty())
        return conflict("主程序被外部修改，保留备份供手动恢复");
    if (!old_in_place) {
        if (Status failed = restore_backup(attempt, journal))
            return failed;
    }
    // Written last, so recovery can be repeated: if it stops after the restore, the next run finds
    // old_hash in place and only writes this phase.
    return write_phase(attempt, record.value(), "recovered");
}

Status InstallJournal::restore_backup(const std::string& attempt, const JournalRecord& record) const
{
    Result<std::string> folder = attempt_folder(attempt);
    if (!folder.ok())
        return folder.failure();
    const std::string backup = folder.value() + "/backup.exe";
    // Proved before the installed path is touched. A journal without old_hash fails here too, as
    // hashes_to refuses an empty digest.
    if (!hashes_to(backup, record.old_hash))
        return Failure{"recovery_failed", "备份损坏，保留事务记录"};
    Result<std::string> suffix = new_identifier();
    if (!suffix.ok())
        return suffix.failure();
    // copy_durably needs a name that does not exist, and an earlier recovery may have left its
    // copy behind; the new identifier avoids it. Moving a copy keeps backup.exe for another try.
    const std::string restore = folder.value() + "/restore-" + suffix.value() + ".exe";
    base::FileStatus like;
    // Taken from the backup because the installed program may be missing; copy_in gave the backup
    // the program's mode and owner.
    if (base::FileError error = base::file_status(backup, like))
        return file_failure(error);
    if (Status failed = copy_durably(*config_, backup, restore, like))
        return failed;
    if (Status failed = move_over(restore, install_exe_)) {
        // Only the copy goes; the backup and the journal stay, so recover can be called again.
        base::remove_file(restore);
        return failed;
    }
    return std::nullopt;
}

Status InstallJournal::start_program() const
{
    std::uint32_t pid = 0;
    // Starts the program without arguments, in its own folder. The pid is filled in by the call
    // and not used further.
    if (base::FileError error = base::start_detached(install_exe_, {}, install_folder_, pid))
        return Failure{"io", "无法启动新版本: " + error.text};
    return std::nullopt;
}

} // namespace velqa::updater
