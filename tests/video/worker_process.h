#pragma once
// The video-recorder worker as a test starts it: the built program with the worker switch, its
// event lines read as they come, its exit code, the options of a small software recording, and
// the first frame of a short one.
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

#include <optional>
#include <vector>

namespace velqa::test {

struct Line {
    QString event;
    QJsonObject data;
    int protocol = 0;
};

class Worker {
  public:
    explicit Worker(const QStringList& options)
    {
        process_.start(velqa::test::binary_dir() + "/velqa", QStringList{"--video-recorder-worker"} + options);
        process_.waitForStarted(10000);
    }
    ~Worker()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(10000);
        }
    }

    void send(const QByteArray& bytes) { process_.write(bytes); }
    void close_input() { process_.closeWriteChannel(); }
    // The exit code, -1 when the worker did not end in time or crashed.
    int finish()
    {
        if (!velqa::test::wait_until([this] { return process_.state() == QProcess::NotRunning; }, 60000))
            return -1;
        read_lines();
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }
    const std::vector<Line>& lines()
    {
        read_lines();
        return lines_;
    }
    std::optional<Line> wait_for(const QString& event, int at_least_ms = -1)
    {
        std::optional<Line> found;
        velqa::test::wait_until(
            [&] {
                for (const Line& line : lines())
                    if (line.event == event && line.data.value("elapsed_ms").toInt() >= at_least_ms)
                        found = line;
                return found.has_value() || process_.state() == QProcess::NotRunning;
            },
            60000);
        if (!found)
            for (const Line& line : lines())
                if (line.event == event)
                    found = line;
        return found;
    }
    QString error_output() { return QString::fromUtf8(process_.readAllStandardError()); }
    qint64 pid() const { return process_.processId(); }
    bool stray_output() const { return stray_; }

  private:
    void read_lines()
    {
        buffer_ += process_.readAllStandardOutput();
        for (qsizetype end = buffer_.indexOf('\n'); end >= 0; end = buffer_.indexOf('\n')) {
            const QJsonObject object = QJsonDocument::fromJson(buffer_.left(end)).object();
            buffer_.remove(0, end + 1);
            if (object.isEmpty()) {
                stray_ = true;
                continue;
            }
            lines_.push_back(
                {object.value("event").toString(), object.value("data").toObject(), object.value("protocol").toInt()});
        }
    }

    QProcess process_;
    QByteArray buffer_;
    std::vector<Line> lines_;
    bool stray_ = false;
};

inline QStringList options_for(const QString& output, const QStringList& more = {})
{
    return QStringList{"--output", output, "--left",    "0",        "--top",     "0",
                       "--width",  "640",  "--height",  "480",      "--fps",     "30",
                       "--audio",  "none", "--encoder", "software", "--capture", "gdi"} +
           more;
}

// The first frame of a recording to output made with options and stopped after its first
// progress line, as RGB32; null when the worker or ffmpeg failed.
inline QImage first_recorded_frame(const QString& output, const QStringList& options)
{
    Worker worker(options);
    if (!worker.wait_for("progress"))
        return {};
    worker.send("{\"protocol\":1,\"command\":\"stop\"}\n");
    if (worker.finish() != 0)
        return {};
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-i", output, "-frames:v", "1", "-f", "image2pipe", "-vcodec", "png", "-"});
    if (!ffmpeg.waitForFinished(60000))
        return {};
    return QImage::fromData(ffmpeg.readAllStandardOutput(), "PNG").convertToFormat(QImage::Format_RGB32);
}

} // namespace velqa::test
