#pragma once
// The embedded stand-in for the update helper runs the shell script a test writes here, with
// the helper's arguments; the script also finds the file it may record them in.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "update/updater_cache.h"

namespace velqa::test {

class ScriptedHelper {
  public:
    explicit ScriptedHelper(const QByteArray& script)
    {
        set(script);
        qputenv("VELQA_SCRIPTED_HELPER", QFile::encodeName(dir_.filePath("helper.sh")));
        qputenv("VELQA_HELPER_RECORD", QFile::encodeName(record_path()));
    }
    ~ScriptedHelper()
    {
        qunsetenv("VELQA_SCRIPTED_HELPER");
        qunsetenv("VELQA_HELPER_RECORD");
    }
    void set(const QByteArray& script)
    {
        QFile file(dir_.filePath("helper.sh"));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(script);
    }
    QString record_path() const { return dir_.filePath("record"); }
    QByteArray record() const
    {
        QFile file(record_path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

  private:
    QTemporaryDir dir_;
};

// A script line that prints one event line of the run's transaction, which the script keeps in
// $last (the helper's last argument).
inline QByteArray helper_event_line(const char* name, const char* data = "{}")
{
    return QByteArray("printf '%s\\n' \"{\\\"protocol\\\":1,\\\"event\\\":\\\"") + name +
           "\\\",\\\"transaction\\\":\\\"$last\\\",\\\"data\\\":" + QByteArray(data).replace("\"", "\\\"") + "}\"\n";
}

// The helper copies staged now and not yet removed.
inline QStringList helper_copies()
{
    return QDir(updater_cache_dir("helpers")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
}

} // namespace velqa::test
