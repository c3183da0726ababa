/*
 * Moves the clipboard data by copying it to a staging folder below the target, checking and
 * syncing the copies, and swapping them in by renames. run drives the steps in that order and the
 * helpers report trouble by throwing, so one catch turns an error into the failed callback.
 * remove_old_files runs only after replace_target_contents has returned, which keeps the sources
 * in place while the outcome is still open. The chunk buffer and the last made folder are shared
 * by successive copy_file calls, so one object must not copy on two threads.
 */
#include "clipboard/storage/clipboard_storage_mover.h"

#include "clipboard/storage/storage_paths.h"
#include "platform/base/plain_files.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <stdexcept>

namespace velqa {

namespace {

constexpr qint64 kChunkBytes = 1024 * 1024;
// The database's companions, copied and removed beside it.
constexpr std::array<const char*, 3> kDatabaseSuffixes = {"", "-wal", "-shm"};
// What the swap moves aside in the target. A rollback journal left there would be rolled into
// the moved database as a hot journal when it is opened, so it goes aside with the rest.
constexpr std::array<const char*, 5> kSwappedNames = {"clipboard.db", "clipboard.db-wal", "clipboard.db-shm",
                                                      "clipboard.db-journal", "images"};

// Hidden and System bring in dot files and broken links, which a plain listing leaves out and the
// swap would then miss.
constexpr QDir::Filters kAllEntries = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

[[noreturn]] void fail(const QString& message)
{
    // The exception carries UTF-8, which message_of decodes again, so paths with non-ASCII letters
    // come through intact.
    throw std::runtime_error(message.toUtf8().toStdString());
}

QString message_of(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}

bool entry_exists(const QString& path)
{
    const QFileInfo info(path);
    // exists() follows a link and is false for a broken one, yet such a link still occupies its
    // name and would block a rename onto it.
    return info.exists() || info.isSymLink();
}

bool plain_rename(const QString& from, const QString& to)
{
    // Both names lie in the target folder's file system: one rename, never a copy.
    return QDir().rename(from, to);
}

QString old_images_dir(const QString& old_db_path)
{
    return native_join(QDir::toNativeSeparators(QFileInfo(old_db_path).path()),
                       QString::fromLatin1(kClipboardImagesName));
}

// Removes the staging and backup folders however the swap is left.
class SwapFolders {
  public:
    SwapFolders(QString staging, QString backup) : staging_(std::move(staging)), backup_(std::move(backup)) {}
    SwapFolders(const SwapFolders&) = delete;
    SwapFolders& operator=(const SwapFolders&) = delete;
    // After a successful swap the backup still holds the target's previous items, and this is
    // where they are finally deleted.
    ~SwapFolders()
    {
        remove_path(staging_);
        remove_path(backup_);
    }

  private:
    QString staging_;
    QString backup_;
};

// On the open copy, after its last write, so that closing it changes neither time.
void copy_times(const QString& source, QFile& copy)
{
    const QFileInfo info(source);
    copy.setFileTime(info.fileTime(QFileDevice::FileModificationTime), QFileDevice::FileModificationTime);
    copy.setFileTime(info.fileTime(QFileDevice::FileAccessTime), QFileDevice::FileAccessTime);
}

// The copies must be on disk before the swap makes them the only ones and the old files go.
void sync_copies(const QString& staging)
{
    const platform::base::FileError error = platform::base::sync_file_system(QFile::encodeName(staging).toStdString());
    if (error)
        fail(QString::fromStdString(error.text) + QStringLiteral(": ") + staging);
}

} // namespace

ClipboardStorageMover::ClipboardStorageMover(const QString& old_db_path_, const QString& target_dir_, MoveTexts texts_)
    : old_db_path(normalize_path(old_db_path_)), target_dir(normalize_path(target_dir_)), texts(std::move(texts_))
{
}

void ClipboardStorageMover::run()
{
    const QString staging = native_join(target_dir, QString::fromLatin1(kMigrationStagingName));
    const QString new_db_path = native_join(target_dir, QString::fromLatin1(kClipboardDbName));
    try {
        // The old images folder is deleted after the move: it must never hold the new data.
        const QString images = old_images_dir(old_db_path);
        // With the old database at /data/clipboard.db, a target of /data/images or
        // /data/images/new is refused, while /data/new is accepted.
        if (is_same_or_inside(target_dir, images))
            fail(QStringLiteral("Cannot move the clipboard data into its own images folder: ") + images);
        const QList<ClipboardFileEntry> files = collect_files();
        qint64 total = 0;
        for (const ClipboardFileEntry& entry : files)
            total += entry.size;
        // The swap places whatever the staging folder lists, so leftovers of an interrupted move
        // would otherwise end up in the target.
        if (QFileInfo::exists(staging))
            remove_path(staging);
        if (!QDir().mkpath(staging))
            fail(QStringLiteral("Cannot create ") + staging);
        qint64 done = 0;
        // copy_file returns the listed size and not the bytes it read, so done stays in step with
        // total even if a file changes while it is copied; verify_staged reports such a change
        // afterwards.
        for (const ClipboardFileEntry& entry : files)
            done += copy_file(entry.source, native_join(staging, entry.relative_path), total, done, entry.size);
        progress(99, texts.finalizing);
        // Both checks come before the swap, the first step that touches the target's existing
        // items.
        verify_staged(files, staging);
        sync_copies(staging);
        replace_target_contents(staging);
        QString cleanup_error;
        // The new data is already in place here, so an old file that cannot be deleted must not
        // turn the move into a failure. Its message travels with finished instead.
        try {
            remove_old_files();
        } catch (const std::exception& error) {
            cleanup_error = message_of(error);
        }
        progress(100, texts.complete);
        finished(new_db_path, cleanup_error);
    } catch (const std::exception& error) {
        // Covers errors raised before replace_target_contents sets up its own cleanup; after that
        // the folder is normally gone already.
        if (QFileInfo::exists(staging))
            remove_path(staging);
        failed(message_of(error));
    }
}

QList<ClipboardFileEntry> ClipboardStorageMover::collect_files() const
{
    QList<ClipboardFileEntry> files;
    for (const char* suffix : kDatabaseSuffixes) {
        const QString path = old_db_path + QLatin1String(suffix);
        const QFileInfo info(path);
        // The copy gets the fixed database name whatever the old file was called: /a/old.db-wal is
        // staged as clipboard.db-wal. A companion that does not exist is skipped.
        if (info.isFile())
            files.append({path, QLatin1String(kClipboardDbName) + QLatin1String(suffix), info.size()});
    }
    const QString images = old_images_dir(old_db_path);
    if (QFileInfo(images).isDir()) {
        const QDir root(images);
        // Lists files only. Their folders are made by copy_file when needed, so an empty subfolder
        // is not carried over.
        QDirIterator it(images, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            const QFileInfo info = it.fileInfo();
            // The path is kept relative to the images folder: /old/images/x/a.png becomes
            // images/x/a.png below staging.
            files.append({QDir::toNativeSeparators(info.filePath()),
                          native_join(QLatin1String(kClipboardImagesName), root.relativeFilePath(info.filePath())),
                          info.size()});
        }
    }
    if (files.isEmpty())
        fail(texts.no_files);
    return files;
}

qint64 ClipboardStorageMover::copy_file(const QString& source, const QString& destination, qint64 total,
                                        qint64 done_before, qint64 size) const
{
    const QString folder = QFileInfo(destination).path();
    if (folder != made_folder_) {
        QDir().mkpath(folder);
        made_folder_ = folder;
    }
    std::unique_ptr<QIODevice> in = open_source ? open_source(source) : std::make_unique<QFile>(source);
    if (!in->open(QIODevice::ReadOnly))
        fail(in->errorString() + QStringLiteral(": ") + source);
    QFile out(destination);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail(out.errorString() + QStringLiteral(": ") + destination);
    if (chunk_.size() != kChunkBytes)
        chunk_ = QByteArray(kChunkBytes, Qt::Uninitialized);
    char* const chunk = chunk_.data();
    qint64 copied = 0;
    for (;;) {
        const qint64 got = in->read(chunk, kChunkBytes);
        // A failed read is not the end of the file: a shortened copy must never replace the data.
        if (got < 0)
            fail(in->errorString() + QStringLiteral(": ") + source);
        if (got == 0)
            break;
        if (out.write(chunk, got) < got)
            fail(out.errorString() + QStringLiteral(": ") + destination);
        copied += got;
        const qint64 reached = done_before + copied;
        // One report per MiB moved, not per file: thousands of small images would otherwise
        // flood the GUI thread with queued updates.
        if (reached / kChunkBytes == (reached - got) / kChunkBytes)
            continue;
        // Copying ends at 98 because run reports 99 and 100 itself: 300 of 600 MiB gives 300 * 98
        // / 600 = 49. The clamp matters when a source has grown since it was listed and reached
        // passes total; a total of zero must not be divided by.
        const qint64 value = total > 0 ? std::clamp<qint64>(reached * 98 / total, 0, 98) : 98;
        QString text = texts.progress_format;
        text.replace(QStringLiteral("{done}"), format_storage_size(reached));
        text.replace(QStringLiteral("{total}"), format_storage_size(total));
        progress(int(value), text);
    }
    // Flushed before the times are set, since buffered bytes written later would change the
    // modification time again. A write error that only shows up here still fails the copy.
    if (!out.flush())
        fail(out.errorString() + QStringLiteral(": ") + destination);
    copy_times(source, out);
    out.close();
    return size;
}

void ClipboardStorageMover::verify_staged(const QList<ClipboardFileEntry>& files, const QString& staging) const
{
    for (const ClipboardFileEntry& entry : files) {
        const QString copy = native_join(staging, entry.relative_path);
        const QFileInfo info(copy);
        // Compares sizes, not contents. A source that grew or shrank between listing and copying
        // is caught here, while the target is still untouched.
        if (!info.isFile() || info.size() != entry.size)
            fail(QStringLiteral("Copied file does not match its original: ") + entry.source);
    }
}

void ClipboardStorageMover::replace_target_contents(const QString& staging) const
{
    QDir().mkpath(target_dir);
    const QString backup = native_join(target_dir, QString::fromLatin1(kMigrationBackupName));
    const QStringList staged = QDir(staging).entryList(kAllEntries, QDir::Unsorted);
    if (entry_exists(backup))
        remove_path(backup);
    if (!QDir().mkpath(backup))
        fail(QStringLiteral("Cannot create ") + backup);
    // Declared outside the try block, so the folders are removed only after the catch block has
    // moved the backed-up items home.
    const SwapFolders cleanup(staging, backup);
    const Renamer rename_entry = rename_item ? rename_item : Renamer(plain_rename);
    // Only what reached the target is taken out again on a rollback: a target item that could
    // not be moved aside is still the target's own data.
    QStringList placed;
    try {
        // The names must be free before the staged items arrive, because QDir::rename does not
        // overwrite an existing file. If the target is the old data folder, this sets the current
        // database itself aside.
        for (const char* name : kSwappedNames) {
            const QString item = native_join(target_dir, QLatin1String(name));
            if (entry_exists(item) && !rename_entry(item, native_join(backup, QLatin1String(name))))
                fail(QStringLiteral("Cannot move ") + item);
        }
        for (const QString& name : staged) {
            const QString item = native_join(staging, name);
            if (!rename_entry(item, native_join(target_dir, name)))
                fail(QStringLiteral("Cannot move ") + item);
            placed.append(name);
        }
    } catch (const std::exception&) {
        // The placed items go first, which frees their names for the backed-up ones.
        for (const QString& name : placed)
            remove_path(native_join(target_dir, name));
        for (const QString& name : QDir(backup).entryList(kAllEntries, QDir::Unsorted))
            rename_entry(native_join(backup, name), native_join(target_dir, name));
        // Rethrown so that run reports the move as failed and never reaches remove_old_files.
        throw;
    }
    // sync_copies ran before the renames and cannot cover them, so the folder is synced once more
    // before the old files are deleted.
    platform::base::sync_folder(QFile::encodeName(target_dir).toStdString());
}

void ClipboardStorageMover::remove_old_files() const
{
    const QString old_folder = QDir::toNativeSeparators(QFileInfo(old_db_path).path());
    // If the target is the old folder, the swap has already replaced the data in place, and going
    // on would delete the new files.
    if (same_folder(target_dir, old_folder))
        return;
    for (const char* suffix : kDatabaseSuffixes) {
        const QString path = old_db_path + QLatin1String(suffix);
        // The first file that cannot be removed ends the cleanup, leaving it and whatever follows
        // in the old folder.
        if (entry_exists(path) && !QFile::remove(path))
            fail(QStringLiteral("Cannot remove ") + path);
    }
    const QString images = old_images_dir(old_db_path);
    if (QFileInfo(images).isDir() && !QDir(images).removeRecursively())
        fail(QStringLiteral("Cannot remove ") + images);
}

} // namespace velqa
