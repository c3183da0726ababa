#include "ocr/oneocr_package.h"

#include "core/environment.h"
#include "platform/base/private_files.h"
#include "platform/base/process_identity.h"
#include "platform/base/user_folders.h"
#include "platform/integration.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <stdexcept>

namespace velqa {

namespace {

const char* const CANNOT_CREATE = "cannot create OCR staging directory";
const char* const CANNOT_COPY = "cannot copy the Snipping Tool OCR files";

// Versions compare piece by piece; a version that is a prefix of a longer one is smaller.
int compare_versions(const QList<quint32>& a, const QList<quint32>& b)
{
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

QByteArray file_digest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f))
        return {};
    return hash.result();
}

// A staged file is used only when it has the source's bytes: a copy another process planted or
// left half-written in the per-user folder must not be loaded.
bool same_file(const QString& a, const QString& b)
{
    const QFileInfo fa(a), fb(b);
    if (!fa.isFile() || !fb.isFile() || fa.isSymLink() || fa.size() != fb.size())
        return false;
    const QByteArray da = file_digest(a);
    return !da.isEmpty() && da == file_digest(b);
}

bool staged_copy_matches(const QString& staged, const QString& source)
{
    for (const QString& name : ONEOCR_REQUIRED_FILES)
        if (!same_file(QDir(staged).filePath(name), QDir(source).filePath(name)))
            return false;
    return true;
}

// "<name>.tmp<pid>" of a process that still runs belongs to a staging in progress.
bool is_live_staging_folder(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("\\.tmp(\\d+)$"));
    const auto match = pattern.match(name);
    if (!match.hasMatch())
        return false;
    const qint64 pid = match.captured(1).toLongLong();
    return pid != QCoreApplication::applicationPid() && platform::query_process(pid).has_value();
}

void remove_other_copies(const QString& root, const QString& keep)
{
    const QStringList entries = QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& entry : entries)
        if (entry != keep && !is_live_staging_folder(entry))
            platform::remove_tree_no_follow(QDir(root).filePath(entry));
}

} // namespace

bool has_oneocr_files(const QString& folder)
{
    for (const QString& name : ONEOCR_REQUIRED_FILES)
        if (!QFileInfo::exists(QDir(folder).filePath(name)))
            return false;
    return true;
}

QList<quint32> package_version(const QString& full_name)
{
    const QStringList parts = full_name.split(QLatin1Char('_'));
    if (parts.size() < 2)
        return {};
    QList<quint32> version;
    for (const QString& piece : parts[1].split(QLatin1Char('.'))) {
        bool ok = false;
        const quint32 number = piece.toUInt(&ok, 10);
        if (!ok)
            return {};
        version.append(number);
    }
    return version;
}

std::optional<OneOcrLocation> choose_oneocr_package(const QList<platform::AppPackage>& packages)
{
    std::optional<OneOcrLocation> best;
    QList<quint32> best_version;
    for (const platform::AppPackage& package : packages) {
        const QString folder = QDir(package.install_path).filePath(ONEOCR_PACKAGE_SUBFOLDER);
        if (!has_oneocr_files(folder))
            continue;
        const QList<quint32> version = package_version(package.full_name);
        const OneOcrLocation candidate{package.full_name, folder};
        const int order = best ? compare_versions(version, best_version) : 1;
        if (order > 0 || (order == 0 && candidate > *best)) {
            best = candidate;
            best_version = version;
        }
    }
    return best;
}

std::optional<OneOcrLocation> find_snipping_tool_package(const platform::AppPackages& packages)
{
    return choose_oneocr_package(packages.find_by_family(ONEOCR_PACKAGE_FAMILY));
}

std::optional<OneOcrLocation> find_snipping_tool_package()
{
    return find_snipping_tool_package(*platform::integration().app_packages());
}

bool oneocr_can_be_installed()
{
    return platform::integration().app_packages()->offered();
}

QString oneocr_cache_root()
{
    // The per-user data folder, which the test sandbox already moves into the sandbox.
    return QDir(local_app_data_dir()).filePath(QStringLiteral("oneocr"));
}

QString stage_oneocr_files(const OneOcrLocation& location, const QString& root)
{
    const auto& [full_name, source] = location;
    if (!platform::ensure_private_dir(root))
        throw std::runtime_error(CANNOT_CREATE);
    const QString target = QDir(root).filePath(full_name);
    if (has_oneocr_files(target) && staged_copy_matches(target, source))
        return target;

    const QString temporary =
        QDir(root).filePath(QStringLiteral("%1.tmp%2").arg(full_name).arg(QCoreApplication::applicationPid()));
    platform::remove_tree_no_follow(temporary);
    if (!platform::ensure_private_dir(temporary))
        throw std::runtime_error(CANNOT_CREATE);
    bool copied = true;
    for (const QString& name : ONEOCR_REQUIRED_FILES) {
        if (!QFile::copy(QDir(source).filePath(name), QDir(temporary).filePath(name))) {
            copied = false;
            break;
        }
    }
    copied = copied && staged_copy_matches(temporary, source);
    bool placed = false;
    if (copied) {
        platform::remove_tree_no_follow(target);
        placed = QDir().rename(temporary, target);
    }
    platform::remove_tree_no_follow(temporary);
    // Another process may have placed its copy first; it is used only when it matches too.
    if (!placed && !(has_oneocr_files(target) && staged_copy_matches(target, source)))
        throw std::runtime_error(CANNOT_COPY);
    remove_other_copies(root, full_name);
    return target;
}

QString stage_oneocr_files(const OneOcrLocation& location)
{
    return stage_oneocr_files(location, oneocr_cache_root());
}

} // namespace velqa
