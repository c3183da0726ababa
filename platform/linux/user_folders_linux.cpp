/*
 * Chooses the folders for settings, data, cache, home and runtime files. When the sandbox variable
 * is set, each one moves beneath it, so a run leaves the user's real folders alone; otherwise Qt's
 * standard locations or the session's environment decide. The variable is read anew on each call.
 * Only the runtime folder is created and checked here, and its caller gets an empty path if the
 * check fails.
 */
#include "platform/base/user_folders.h"

#include <QDir>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace velqa::platform {

namespace {

QString env_dir(const char* name)
{
    const QString value = qEnvironmentVariable(name);
    // A relative value counts as unset, since it would depend on the working directory.
    return QDir::isAbsolutePath(value) ? QDir::cleanPath(value) : QString();
}

QString in_sandbox_or(const QString& sandbox_sub, QStandardPaths::StandardLocation location)
{
    const QString sandbox = test_sandbox();
    if (!sandbox.isEmpty())
        return QDir(sandbox).filePath(sandbox_sub);
    return QStandardPaths::writableLocation(location);
}

void user_folders_set_error(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

QString test_sandbox()
{
    return qEnvironmentVariable("VELQA_TEST_SANDBOX");
}

QString roaming_app_data_dir()
{
    return in_sandbox_or("roaming", QStandardPaths::GenericConfigLocation);
}

QString local_app_data_dir()
{
    return in_sandbox_or("local", QStandardPaths::GenericDataLocation);
}

QString cache_dir()
{
    return in_sandbox_or("cache", QStandardPaths::GenericCacheLocation);
}

QString home_dir()
{
    const QString sandbox = test_sandbox();
    return sandbox.isEmpty() ? QDir::homePath() : QDir(sandbox).filePath("home");
}

bool ensure_private_dir(const QString& path, QString* error)
{
    const QByteArray native = QFile::encodeName(path);
    // Makes the parents only. The last folder is left to mkdir, which creates it with mode 0700
    // from the start.
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        user_folders_set_error(
            error, QStringLiteral("cannot create %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    // lstat does not follow a symbolic link, so a link to a folder fails the test below.
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0) {
        user_folders_set_error(error, QStringLiteral("cannot inspect %1").arg(path));
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        user_folders_set_error(error, QStringLiteral("%1 is not a real folder").arg(path));
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        user_folders_set_error(error, QStringLiteral("%1 belongs to another user").arg(path));
        return false;
    }
    if ((st.st_mode & 0077) != 0 && ::chmod(native.constData(), 0700) != 0) {
        user_folders_set_error(error, QStringLiteral("%1 is open to other users").arg(path));
        return false;
    }
    return true;
}

QString runtime_dir(QString* error)
{
    const QString sandbox = test_sandbox();
    QString base = sandbox.isEmpty() ? env_dir("XDG_RUNTIME_DIR") : QDir(sandbox).filePath("runtime");
    // With sandbox /t this gives /t/runtime/velqa; without a usable XDG_RUNTIME_DIR it falls back
    // to velqa-runtime in the cache folder.
    const QString path = base.isEmpty() ? QDir(cache_dir()).filePath("velqa-runtime") : QDir(base).filePath("velqa");
    return ensure_private_dir(path, error) ? path : QString();
}

} // namespace velqa::platform
