#pragma once
// The log lines written since the capture was made: the process-wide logger (started over a
// throw-away folder when the test has not started it) at debug level, read back from its file.
// Header-only, for tests that link the core.

#include "core/logger.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace velqa::test {

class LogCapture {
  public:
    LogCapture()
    {
        Logger& log = Logger::instance();
        // The folder outlives every capture: the logger keeps writing into it after this one ends,
        // to the process's very end, and may open its file again after the folder went at exit
        // (tools/check_test_temp.sh knows the name and lets it be).
        static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/velqa-test-log-XXXXXX"));
        if (!log.is_initialised())
            log.init(true, folder.path());
        log.set_level(LOG_LEVEL_DEBUG);
        QFile file(log.open_file_path());
        start_ = file.size();
    }

    QString text() const
    {
        QFile file(Logger::instance().open_file_path());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        file.seek(start_);
        return QString::fromUtf8(file.readAll());
    }

  private:
    qint64 start_ = 0;
};

} // namespace velqa::test
