#include "core/copy_into_folder.h"

#include "core/background_tasks.h"
#include "core/crash_handler.h"
#include "core/logger.h"
#include "platform/base/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace velqa {

namespace {

const QString kThreadName = QStringLiteral("CopyIntoFolder");

struct CopyJob {
    QStringList files;
    QString folder;
    std::function<bool(const QStringList&, const QString&)> copy;
    CopyIntoFolderDone on_done;
};

void log_copy_failure(const QString& description)
{
    log_exception_text(description, LogMessage("复制到文件夹"), true);
}

// A dangling link still takes the name.
bool name_taken(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

bool copy_entry(const QFileInfo& source, const QString& destination, bool follow_links);

// Links inside a copied folder stay links: following them could copy the whole disk or loop.
bool copy_folder_contents(const QString& source, const QString& destination)
{
    bool ok = true;
    const QFileInfoList entries =
        QDir(source).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries)
        ok = copy_entry(entry, QDir(destination).filePath(entry.fileName()), false) && ok;
    return ok;
}

bool copy_entry(const QFileInfo& source, const QString& destination, bool follow_links)
{
    if (!follow_links && source.isSymLink()) {
        if (platform::copy_symlink(source.filePath(), destination))
            return true;
        log_copy_failure(QStringLiteral("%1 → %2").arg(native(source.filePath()), native(destination)));
        return false;
    }
    if (source.isDir()) {
        if (!QDir().mkdir(destination)) {
            log_copy_failure(QStringLiteral("%1: mkdir failed").arg(native(destination)));
            return false;
        }
        return copy_folder_contents(source.filePath(), destination);
    }
    QFile file(source.filePath());
    if (file.copy(destination))
        return true;
    log_copy_failure(
        QStringLiteral("%1 → %2: %3").arg(native(source.filePath()), native(destination), file.errorString()));
    return false;
}

bool copy_one_into(const QString& file, const QString& folder)
{
    const QFileInfo source(file);
    if (source.isDir() && path_is_same_or_inside(folder, source.filePath())) {
        log_copy_failure(QStringLiteral("%1: cannot copy a folder into itself").arg(native(file)));
        return false;
    }
    // The free name is chosen and then taken; another writer may take it in between, so try again.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString destination =
            QDir(folder).filePath(free_name_in_folder(folder, source.fileName(), source.isDir()));
        if (copy_entry(source, destination, true))
            return true;
        if (!name_taken(destination) || source.isDir())
            return false;
    }
    return false;
}

bool move_one_into(const QString& file, const QString& folder)
{
    const QFileInfo source(file);
    if (QFileInfo(source.absolutePath()).canonicalFilePath() == QFileInfo(folder).canonicalFilePath())
        return true; // already there
    if (source.isDir() && path_is_same_or_inside(folder, source.filePath())) {
        log_copy_failure(QStringLiteral("%1: cannot move a folder into itself").arg(native(file)));
        return false;
    }
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString destination =
            QDir(folder).filePath(free_name_in_folder(folder, source.fileName(), source.isDir()));
        // Never replaces: the rename fails when another writer took the name in between.
        if (QDir().rename(source.filePath(), destination))
            return true;
        if (name_taken(destination))
            continue;
        // Another volume: copy all of it, then remove the source; a partial copy is removed.
        if (!copy_entry(source, destination, false)) {
            platform::remove_tree_no_follow(destination);
            return false;
        }
        if (platform::remove_tree_no_follow(source.filePath()))
            return true;
        log_copy_failure(QStringLiteral("%1: copied, but the original could not be removed").arg(native(file)));
        return false;
    }
    return false;
}

void run_copy_job(const CopyJob& job)
{
    QStringList present;
    QStringList missing;
    for (const QString& file : job.files)
        (QFileInfo::exists(file) ? present : missing).append(file);

    bool ok = true;
    if (!present.isEmpty()) {
        ok = false;
        run_guarded_thread_body(kThreadName, [&] { ok = job.copy(present, job.folder); });
    }
    if (job.on_done)
        post_to_application([on_done = job.on_done, ok, missing] { on_done(ok, missing); });
}

} // namespace

QString free_name_in_folder(const QString& folder, const QString& file_name, bool is_folder)
{
    const QDir dir(folder);
    if (!name_taken(dir.filePath(file_name)))
        return file_name;
    const QFileInfo info(file_name);
    // ".profile" is all name; "a.tar.gz" becomes "a.tar (2).gz".
    QString base = info.completeBaseName();
    QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    if (base.isEmpty() || is_folder) {
        base = file_name;
        suffix.clear();
    }
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix);
        if (!name_taken(dir.filePath(candidate)))
            return candidate;
    }
}

bool path_is_same_or_inside(const QString& path, const QString& folder)
{
    const QString p = QFileInfo(path).canonicalFilePath();
    const QString f = QFileInfo(folder).canonicalFilePath();
    return !p.isEmpty() && !f.isEmpty() && (p == f || p.startsWith(f + QLatin1Char('/')));
}

bool shell_copy_files(const QStringList& files, const QString& folder)
{
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        log_copy_failure(QStringLiteral("%1: cannot create the folder").arg(native(folder)));
        return false;
    }
    bool ok = true;
    for (const QString& file : files)
        ok = copy_one_into(file, folder) && ok;
    return ok;
}

bool shell_move_files(const QStringList& files, const QString& folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        log_copy_failure(QStringLiteral("%1: no such folder").arg(native(folder)));
        return false;
    }
    bool ok = true;
    for (const QString& file : files)
        ok = move_one_into(file, folder) && ok;
    return ok;
}

namespace {

// A background task, so that the exit waits for the copy and joins its thread. A copy that
// cannot start (an update being prepared, no thread to be had) is reported as failed.
void start_copy_job(std::unique_ptr<CopyJob> job)
{
    const CopyIntoFolderDone on_done = job->on_done;
    try {
        run_background_task([job = std::shared_ptr<CopyJob>(std::move(job))] { run_copy_job(*job); }, kThreadName);
    } catch (const std::exception& e) {
        log_copy_failure(exception_text(e));
        if (on_done)
            post_to_application([on_done] { on_done(false, {}); });
    }
}

} // namespace

void copy_into_folder(const QStringList& files, const QString& folder, CopyIntoFolderDone on_done)
{
    start_copy_job(std::make_unique<CopyJob>(CopyJob{files, folder, shell_copy_files, std::move(on_done)}));
}

void move_into_folder(const QStringList& files, const QString& folder, CopyIntoFolderDone on_done)
{
    start_copy_job(std::make_unique<CopyJob>(CopyJob{files, folder, shell_move_files, std::move(on_done)}));
}

} // namespace velqa
