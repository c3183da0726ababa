#pragma once
// The paste client (tests/paste_client) as the other program of a desktop test: a line edit of
// its own process that has the focus, reports "ready <window id>" once shown and
// "text <contents>" after every change, and quits when its standard input closes.
#include "tests/support/wait_until.h"

#include <QProcess>
#include <QString>

namespace velqa::test {

class PasteClientPeer {
  public:
    PasteClientPeer()
    {
        process_.start(qEnvironmentVariable("VELQA_BINARY_DIR") + QStringLiteral("/tests/paste_client"), {});
        process_.waitForStarted(kLimitMs);
    }
    ~PasteClientPeer()
    {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(kLimitMs)) {
            process_.kill();
            process_.waitForFinished(kLimitMs);
        }
    }
    PasteClientPeer(const PasteClientPeer&) = delete;
    PasteClientPeer& operator=(const PasteClientPeer&) = delete;

    // The rest of the next line that starts with prefix; empty after the deadline.
    QString wait_for_line(const QString& prefix, int limit_ms = 20000)
    {
        QString found;
        wait_until(
            [&] {
                process_.waitForReadyRead(0);
                while (process_.canReadLine()) {
                    const QString line = QString::fromUtf8(process_.readLine()).trimmed();
                    if (line.startsWith(prefix)) {
                        found = line.mid(prefix.size());
                        return true;
                    }
                }
                return false;
            },
            limit_ms);
        return found;
    }

  private:
    static constexpr int kLimitMs = 10000;
    QProcess process_;
};

} // namespace velqa::test
