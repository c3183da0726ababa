/*
 * Decides which folder holds the settings file and remembers the decision for the process. The
 * first use of the current location looks for a settings file in the program folder and otherwise
 * takes the roaming folder; after that only set_data_location() changes it. The remaining
 * functions supply the candidate folders and the path and write checks for them.
 */
#include "settings/data_location.h"

#include "core/environment.h"
#include "core/global_constants.h"
#include "platform/base/user_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QTemporaryFile>

namespace velqa {

namespace {

const QString kProductFolder = QStringLiteral("Velqa");

#ifdef Q_OS_WIN
constexpr Qt::CaseSensitivity kFileNameCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity kFileNameCase = Qt::CaseSensitive;
#endif

struct CurrentLocation {
    QMutex mutex;
    DataLocation location;
};

// The choice is made once, when the static is built. A settings file that appears in the program
// folder later does not change the location of the running process.
CurrentLocation& current()
{
    // A test sandbox stands in its "program" folder for the executable's: a settings file there
    // makes the start portable as one beside the program does.
    static CurrentLocation state{{}, choose_data_location(program_settings_dir(), roaming_base_dir())};
    return state;
}

// An empty result means no sandbox is set, and the callers then use the real folder.
QString sandbox_sub_dir(const QString& sub)
{
    const QString sandbox = test_sandbox_variable();
    return sandbox.isEmpty() ? QString() : QDir::fromNativeSeparators(sandbox) + QLatin1Char('/') + sub;
}

} // namespace

QString clean_dir_path(const QString& dir)
{
    return QDir::cleanPath(QDir::fromNativeSeparators(dir));
}

DataLocation data_location()
{
    CurrentLocation& state = current();
    QMutexLocker lock(&state.mutex);
    // Returns a copy made under the lock, so a later set_data_location() does not alter what the
    // caller holds.
    return state.location;
}

void set_data_location(const DataLocation& location)
{
    CurrentLocation& state = current();
    QMutexLocker lock(&state.mutex);
    state.location = location;
}

QString settings_file_path(const DataLocation& location)
{
    return location.dir + QLatin1Char('/') + SETTINGS_FILE_NAME;
}

QString executable_dir()
{
    QString file;
    if (QCoreApplication::instance())
        file = QCoreApplication::applicationFilePath();
#ifdef Q_OS_LINUX
    // Before the application object exists Qt cannot give the path, so Linux takes it from the
    // link to the running executable.
    if (file.isEmpty())
        file = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
#endif
    return QFileInfo(QDir::fromNativeSeparators(file)).path();
}

QString roaming_base_dir()
{
    const QString app_data = qEnvironmentVariable("APPDATA");
    if (!app_data.isEmpty())
        return QDir::fromNativeSeparators(app_data);
    return QDir::fromNativeSeparators(platform::roaming_app_data_dir());
}

DataLocation choose_data_location(const QString& program_dir, const QString& roaming_base)
{
    if (!program_dir.isEmpty()) {
        const QString dir = clean_dir_path(program_dir);
        // isFile() keeps a folder that happens to bear the settings file's name from making the
        // install portable.
        if (QFileInfo(dir + QLatin1Char('/') + SETTINGS_FILE_NAME).isFile())
            return {dir, true};
    }
    return {QDir::fromNativeSeparators(roaming_base) + QLatin1Char('/') + kProductFolder, false};
}

QString program_settings_dir()
{
    const QString sandbox_program = sandbox_sub_dir(QStringLiteral("program"));
    return sandbox_program.isEmpty() ? executable_dir() : sandbox_program;
}

QString move_roaming_base_dir()
{
    const QString sandbox_roaming = sandbox_sub_dir(QStringLiteral("roaming"));
    return sandbox_roaming.isEmpty() ? roaming_base_dir() : sandbox_roaming;
}

// The folder is created even if the probe then fails. The probe file gets a unique name and is
// removed when the object goes out of scope, so existing files stay untouched.
bool is_dir_writable(const QString& dir)
{
    if (dir.isEmpty() || !QDir().mkpath(dir))
        return false;
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral("write_test_XXXXXX")));
    return probe.open();
}

bool same_file_path(const QString& a, const QString& b)
{
    // Two unset paths would otherwise compare equal and pass for the same file.
    if (a.isEmpty())
        return false;
    return QString::compare(clean_dir_path(a), clean_dir_path(b), kFileNameCase) == 0;
}

} // namespace velqa
