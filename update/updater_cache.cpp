/*
 * Creates and guards the per-user updater folder, stages helper copies in it and removes what is
 * no longer needed. Callers reach a subfolder through updater_cache_dir, which reserves the root
 * first: under the maintenance lock, reserve_updater_cache probes the other session locks,
 * collects old entries if none is held, and then takes its own. Setting up or staging reports
 * trouble by throwing, while the removal functions swallow errors and leave doubtful entries in
 * place. Names are checked with is_update_identifier before a folder is deleted.
 */
#include "update/updater_cache.h"

#include "core/environment.h"
#include "platform/base/file_locks.h"
#include "platform/base/plain_files.h"
#include "platform/base/user_folders.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QResource>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>

namespace velqa {

namespace {

// The longest the calling thread waits for another process to finish its reservation.
constexpr int MAINTENANCE_WAIT_MS = 1000;
constexpr qint64 COLLECT_AFTER_SECONDS = 604800; // seven days
// Caps the read at 1,048,576 bytes. A longer request is cut off, no longer parses as JSON, and so
// blocks collection instead of being half understood.
constexpr qint64 REQUEST_JSON_LIMIT = 1 << 20;
const QString SESSION_SUFFIX = QStringLiteral(".session.lock");

// The text travels as UTF-8 in what(); UpdaterProcess::start turns it back with fromUtf8.
[[noreturn]] void fail(const QString& text)
{
    throw std::runtime_error(text.toStdString());
}

platform::base::FileKind entry_kind(const QString& path)
{
    platform::base::FileStatus status;
    // A nonzero result means the status could not be obtained, and that is treated the same as a
    // missing entry.
    if (platform::base::file_status(QFile::encodeName(path).toStdString(), status))
        return platform::base::FileKind::missing;
    return status.kind;
}

bool is_plain_dir(const QString& path)
{
    return entry_kind(path) == platform::base::FileKind::folder;
}

bool is_plain_file(const QString& path)
{
    return entry_kind(path) == platform::base::FileKind::file;
}

// Every entry, hidden ones included, in the order the system lists them.
QStringList entries_of(const QString& folder)
{
    // On Unix, QDir lists broken links and special files only with the System flag. They have to
    // show up here so that the callers can refuse a folder that holds one.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Unsorted);
}

// The session locks this process holds, by root: holding one is what tells other processes
// that this one still uses that cache.
std::map<QString, std::unique_ptr<platform::FileLock>>& reserved_caches()
{
    // Lives until the process exits, so a session lock stays held after the function that took it
    // has returned.
    static std::map<QString, std::unique_ptr<platform::FileLock>> caches;
    return caches;
}

QString product_folder()
{
    const QString base = platform::local_app_data_dir();
    return base.isEmpty() ? QString() : QDir(base).filePath(QStringLiteral("velqa"));
}

// Must run under the maintenance lock and before this process creates its own session lock. A lock
// that can be taken at once belongs to no running process. An entry with the suffix but an odd
// name or kind counts as a live session, which only postpones collection.
bool any_other_session(const QString& root)
{
    for (const QString& name : entries_of(root)) {
        if (!name.endsWith(SESSION_SUFFIX))
            continue;
        const QString path = QDir(root).filePath(name);
        if (!is_update_identifier(name.chopped(SESSION_SUFFIX.size())) || !is_plain_file(path))
            return true;
        platform::FileLock lock(path);
        if (!lock.try_lock(0))
            return true;
        lock.unlock(true); // its owner has ended
    }
    return false;
}

// The transaction folders that unfinished workers still install from; false when a worker's
// request cannot be read, in which case nothing may be collected.
bool folders_in_use(const QString& root, QSet<QString>& keep)
{
    for (const QString& name : entries_of(root)) {
        const QDir folder(QDir(root).filePath(name));
        if (!is_update_identifier(name) || !is_plain_dir(folder.path()))
            continue;
        const QString request = folder.filePath(QStringLiteral("request.json"));
        // A request without a result marks an unfinished worker. Folders with no request, or with
        // a result already written, put nothing into keep.
        if (entry_kind(request) == platform::base::FileKind::missing ||
            entry_kind(folder.filePath(QStringLiteral("result.json"))) != platform::base::FileKind::missing)
            continue;
        if (!is_plain_file(request))
            return false;
        QFile file(request);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QJsonDocument document = QJsonDocument::fromJson(file.read(REQUEST_JSON_LIMIT));
        const QJsonValue staged = document.object().value(QStringLiteral("staged"));
        if (!document.isObject() || !staged.isString())
            return false;
        // Takes the name of the folder that holds the staged file: for "/c/updater/T/app" the
        // inner call gives "/c/updater/T" and the outer one "T", the form collect_old_folders
        // compares with.
        keep.insert(QFileInfo(QFileInfo(staged.toString()).absolutePath()).fileName());
    }
    return true;
}

qint64 seconds_modified(const QString& path)
{
    return QFileInfo(path).lastModified().toSecsSinceEpoch();
}

// The newest time of a folder and its files, or -1 when it holds anything but plain files.
qint64 newest_time(const QString& folder)
{
    // Starting from the folder's own time gives an empty folder an age too. With a folder at 100
    // and files at 90 and 140 the result is 140.
    qint64 newest = seconds_modified(folder);
    for (const QString& name : entries_of(folder)) {
        const QString path = QDir(folder).filePath(name);
        // Checked before the time is read, because QFileInfo would report the time of a link's
        // target.
        if (!is_plain_file(path))
            return -1;
        newest = std::max(newest, seconds_modified(path));
    }
    return newest;
}

void collect_old_folders(const QString& folder, const QSet<QString>& keep, qint64 cutoff)
{
    for (const QString& name : entries_of(folder)) {
        const QString path = QDir(folder).filePath(name);
        if (!is_update_identifier(name) || keep.contains(name) || !is_plain_dir(path))
            continue;
        const qint64 newest = newest_time(path);
        // The first test keeps out the -1 of newest_time, which would otherwise look older than
        // any cutoff.
        if (newest >= 0 && newest < cutoff)
            remove_cache_folder(path);
    }
}

// Expects the maintenance lock to be held and no other session to be alive; reserve_updater_cache
// ensures both. One unreadable worker request stops the whole collection.
void collect_garbage(const QString& root)
{
    QSet<QString> keep;
    if (!folders_in_use(root, keep))
        return;
    // With the clock at 1000000 the cutoff is 395200: an entry last changed at 395199 may go, one
    // at 395200 stays.
    const qint64 cutoff = QDateTime::currentSecsSinceEpoch() - COLLECT_AFTER_SECONDS;
    const QString requests = QDir(root).filePath(QStringLiteral("requests"));
    const QString helpers = QDir(root).filePath(QStringLiteral("helpers"));
    if (is_plain_dir(root))
        collect_old_folders(root, keep, cutoff);
    if (is_plain_dir(helpers))
        collect_old_folders(helpers, keep, cutoff);
    if (is_plain_dir(requests)) {
        for (const QString& name : entries_of(requests)) {
            const QString path = QDir(requests).filePath(name);
            // Requests are single files, so age alone decides here; remove_request_file still
            // checks the name and place.
            if (is_plain_file(path) && seconds_modified(path) < cutoff)
                remove_request_file(path);
        }
    }
}

} // namespace

bool is_update_identifier(const QString& name)
{
    // \z matches only at the very end, whereas $ would also accept a name followed by a newline.
    static const QRegularExpression pattern(QStringLiteral("\\A[0-9a-f]{32}\\z"));
    return pattern.match(name).hasMatch();
}

QString new_update_identifier()
{
    // Id128 prints the UUID without braces or hyphens, which is the form is_update_identifier
    // accepts.
    return QUuid::createUuid().toString(QUuid::Id128);
}

QString updater_cache_root()
{
    const QString product = product_folder();
    if (product.isEmpty())
        fail(QStringLiteral("LOCALAPPDATA is not set"));
    const QString root = QDir(product).filePath(QStringLiteral("updater"));
    // Looked at before mkpath, which would otherwise go through an existing link and create the
    // folder at its target.
    const auto product_kind = entry_kind(product);
    if (product_kind != platform::base::FileKind::missing && product_kind != platform::base::FileKind::folder)
        fail(QStringLiteral("Updater cache must not be a link or junction"));
    if (!QDir().mkpath(root) || !platform::ensure_private_dir(root)) {
        // Only picks the message: something that is not a plain folder is in the way, or creation
        // itself failed.
        if (!is_plain_dir(product) || (entry_kind(root) != platform::base::FileKind::missing && !is_plain_dir(root)))
            fail(QStringLiteral("Updater cache must not be a link or junction"));
        fail(QStringLiteral("Cannot create the updater cache"));
    }
    // Checked again because the entries may have changed since the first look, and root was not
    // tested there.
    if (!is_plain_dir(product) || !is_plain_dir(root))
        fail(QStringLiteral("Updater cache must not be a link or junction"));
    return root;
}

QString reserve_updater_cache()
{
    const QString root = updater_cache_root();
    auto& caches = reserved_caches();
    // This process already holds its session lock, so later calls skip the locking and the
    // collection.
    if (caches.count(root))
        return root;

    const QString maintenance_path = QDir(root).filePath(QStringLiteral(".maintenance.lock"));
    const auto maintenance_kind = entry_kind(maintenance_path);
    if (maintenance_kind != platform::base::FileKind::missing && maintenance_kind != platform::base::FileKind::file)
        fail(QStringLiteral("Updater cache lock must be a regular file"));
    // Covers the probe, the collection and the taking of the session lock as one step. Otherwise
    // another process could see no session and start collecting just before this one registers.
    platform::FileLock maintenance(maintenance_path);
    if (!maintenance.try_lock(MAINTENANCE_WAIT_MS))
        fail(QStringLiteral("Updater cache is busy; try again"));

    if (!any_other_session(root))
        collect_garbage(root);

    // Taken after the probe, since any_other_session would find this lock held and report the
    // cache as in use.
    auto session = std::make_unique<platform::FileLock>(QDir(root).filePath(new_update_identifier() + SESSION_SUFFIX));
    if (!session->try_lock(0))
        fail(QStringLiteral("Cannot reserve updater cache"));
    caches[root] = std::move(session);
    return root;
}

QString updater_cache_dir(const QString& name)
{
    const QString lowered = name.toLower();
    if (lowered != QLatin1String("helpers") && lowered != QLatin1String("requests"))
        throw std::invalid_argument("Unknown updater cache directory");
    // Uses the lowered name, so "Helpers" and "helpers" lead to one folder on a case-sensitive
    // file system as well.
    const QString path = QDir(reserve_updater_cache()).filePath(lowered);
    if (entry_kind(path) == platform::base::FileKind::missing)
        QDir().mkdir(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Also catches a failed mkdir, as a missing path is not a plain folder.
    if (!is_plain_dir(path))
        fail(QStringLiteral("Updater cache must not be a link or junction"));
    return path;
}

namespace {

// The embedded program in one write, created owner-only: the job waits on the GUI thread.
bool write_helper_copy(const QString& target)
{
    // Stored uncompressed (update/CMakeLists.txt), the bytes are the resource's own, not a copy.
    const QByteArray bytes = QResource(QString::fromLatin1(UPDATER_RESOURCE)).uncompressedData();
    QFile file(target);
    // NewOnly makes open fail if the file already exists, so nothing is written into an entry made
    // by someone else.
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return false;
    // The flush brings out errors, such as a full disk, that a buffered write does not report yet.
    return file.write(bytes) == bytes.size() && file.flush();
}

} // namespace

QString stage_updater_helper()
{
    if (!updater_helper_embedded())
        fail(QStringLiteral("This build has no updater helper; configure with -DVELQA_UPDATES=ON"));
    const QString folder = QDir(updater_cache_dir(QStringLiteral("helpers"))).filePath(new_update_identifier());
    // mkdir returns false for an existing folder too, so the copy goes into a newly made one.
    if (!QDir().mkdir(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        fail(QStringLiteral("Cannot create ") + QDir::toNativeSeparators(folder));
    const QString target = QDir(folder).filePath(QString::fromLatin1(UPDATER_PROGRAM_NAME));
    if (!write_helper_copy(target)) {
        // Drops a partly written copy along with its folder before the error is thrown.
        remove_cache_folder(folder);
        fail(QStringLiteral("Cannot copy the updater helper to ") + QDir::toNativeSeparators(target));
    }
    return QFileInfo(target).absoluteFilePath();
}

// Accepts only a direct child of the root or of "helpers" that has an identifier for a name and
// holds nothing but plain files. The contents are checked in full before the first deletion, so
// one foreign entry leaves the folder untouched.
void remove_cache_folder(const QString& path)
{
    try {
        // Not reserve_updater_cache: collection runs inside that function before the session is
        // recorded, so calling it here would enter it again.
        const QString root = updater_cache_root();
        const QFileInfo folder(path);
        const QString parent = folder.absolutePath();
        if ((parent != root && parent != QDir(root).filePath(QStringLiteral("helpers"))) ||
            !is_update_identifier(folder.fileName()))
            return;
        if (!is_plain_dir(parent) || !is_plain_dir(path))
            return;
        QStringList names = entries_of(path);
        for (const QString& name : names) {
            if (!is_plain_file(QDir(path).filePath(name)))
                return;
        }
        // The helper goes first: while a copy still runs it cannot be deleted, and the folder
        // then stays whole.
        std::stable_partition(names.begin(), names.end(), [](const QString& name) {
            return name.compare(QLatin1String(UPDATER_PROGRAM_NAME), Qt::CaseInsensitive) == 0;
        });
        for (const QString& name : names) {
            if (platform::base::remove_file(QFile::encodeName(QDir(path).filePath(name)).toStdString()))
                return;
        }
        platform::base::remove_empty_folder(QFile::encodeName(path).toStdString());
    } catch (const std::exception&) {
    }
}

void remove_helper_copy(const QString& helper_path)
{
    // The path is empty when no copy was staged or clean_up has already removed it.
    if (!helper_path.isEmpty())
        remove_cache_folder(QFileInfo(helper_path).absolutePath());
}

void remove_request_file(const QString& path)
{
    try {
        const QFileInfo file(path);
        const QString requests = QDir(updater_cache_root()).filePath(QStringLiteral("requests"));
        // completeBaseName drops only the last suffix, so "x.y.json" is tested as "x.y" and
        // refused because of the dot.
        if (file.absolutePath() != requests || file.suffix().compare(QLatin1String("json"), Qt::CaseInsensitive) != 0 ||
            !is_update_identifier(file.completeBaseName()) || !is_plain_dir(requests) || !is_plain_file(path))
            return;
        platform::base::remove_file(QFile::encodeName(path).toStdString());
    } catch (const std::exception&) {
    }
}

bool updater_helper_embedded()
{
    return QFile::exists(QString::fromLatin1(UPDATER_RESOURCE));
}

bool updates_supported()
{
    return !is_packaged_app() && updater_helper_embedded();
}

} // namespace velqa
