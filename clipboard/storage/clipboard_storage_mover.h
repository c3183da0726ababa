#pragma once
// Moves the clipboard history's data folder (the database, its companions and the images) into
// another folder: everything is copied into a staging folder inside the target, the staged items
// are then renamed into place with the target's previous items kept in a backup folder until the
// swap has worked, and only then are the old files deleted. File work only: the caller closes
// the store before and reopens it after.
//
// Threads: made on the GUI thread, then owned and run by one worker thread; the callbacks are
// called on that worker thread and must hand their arguments on to the GUI thread themselves.

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QIODevice;

namespace velqa {

// Translated by the caller before the worker starts.
struct MoveTexts {
    QString finalizing;
    QString complete;
    QString no_files;
    QString progress_format; // "{done}" and "{total}" are replaced by readable sizes
};

struct ClipboardFileEntry {
    QString source;        // native path of the existing file
    QString relative_path; // below the data folder, native separators
    qint64 size = 0;       // bytes as listed
};

class ClipboardStorageMover {
  public:
    using SourceOpener = std::function<std::unique_ptr<QIODevice>(const QString& path)>;
    using Renamer = std::function<bool(const QString& from, const QString& to)>;

    ClipboardStorageMover(const QString& old_db_path, const QString& target_dir, MoveTexts texts);

    // The worker body: exactly one of finished or failed, after progress reports 0-98 while
    // copying, 99 while finalising and 100 at the end.
    void run();

    // The steps of run; each reports failure by throwing std::runtime_error (UTF-8 message).
    QList<ClipboardFileEntry> collect_files() const;
    qint64 copy_file(const QString& source, const QString& destination, qint64 total, qint64 done_before,
                     qint64 size) const;
    void replace_target_contents(const QString& staging) const;
    void remove_old_files() const;

    std::function<void(int value, const QString& text)> progress;
    std::function<void(const QString& db_path, const QString& cleanup_error)> finished;
    std::function<void(const QString& error)> failed;
    // Opens a source for reading; empty: the file itself. Tests put a failing device here.
    SourceOpener open_source;
    // Renames an item of the swap; empty: one rename of the file system. Tests make one fail.
    Renamer rename_item;

    const QString old_db_path;
    const QString target_dir;
    const MoveTexts texts;

  private:
    void verify_staged(const QList<ClipboardFileEntry>& files, const QString& staging) const;

    // One chunk buffer for every file, and the folder made last: a history of many small images
    // would otherwise pay an allocation and a walk up the folder tree per image.
    mutable QByteArray chunk_;
    mutable QString made_folder_;
};

// The names of the data folder; the swap moves exactly these aside.
inline constexpr const char* kClipboardDbName = "clipboard.db";
inline constexpr const char* kClipboardImagesName = "images";
inline constexpr const char* kMigrationStagingName = ".clipboard_migration_tmp";
inline constexpr const char* kMigrationBackupName = ".clipboard_migration_backup";

} // namespace velqa
