#pragma once
// The paste client (tests/paste_client) as the other program of a desktop test: a line edit of
// its own process that has the focus, reports "ready <window id>" once shown and
// "text <contents>" after every change, declines or takes the focus again on "refuse" and
// "accept", and quits when its standard input closes.
#include "tests/support/wait_until.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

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

    // One line to its standard input, written before it returns.
    bool send(const QByteArray& line)
    {
        process_.write(line + '\n');
        return process_.waitForBytesWritten(kLimitMs);
    }

    // The rest of the next line that starts with prefix; empty after the deadline. Lines with
    // another prefix stay for the wait that asks for them.
    QString wait_for_line(const QString& prefix, int limit_ms = 20000)
    {
        QString found;
        bool got = false;
        const auto take = [&](const QString& line) {
            if (got || !line.startsWith(prefix))
                return false;
            found = line.mid(prefix.size());
            got = true;
            return true;
        };
        for (qsizetype i = 0; i < unread_.size(); ++i) {
            if (take(unread_[i])) {
                unread_.removeAt(i);
                return found;
            }
        }
        wait_until(
            [&] {
                process_.waitForReadyRead(0);
                while (!got && process_.canReadLine()) {
                    const QString line = QString::fromUtf8(process_.readLine()).trimmed();
                    if (!take(line))
                        unread_.append(line);
                }
                return got;
            },
            limit_ms);
        return found;
    }

  private:
    static constexpr int kLimitMs = 10000;
    QProcess process_;
    QStringList unread_;
};

} // namespace velqa::test
