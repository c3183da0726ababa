/*
 * Runs ffprobe as a child process and turns its JSON into a MediaProbe. probe_media asks twice,
 * first for the streams and the container's format, then for the packet flags of the first video
 * stream; when the first answer is empty it returns early with ok still false.
 */
#include "tests/support/media_probe.h"

#include <QJsonDocument>
#include <QProcess>

namespace velqa::test {
namespace {

QJsonObject run_ffprobe(const QStringList& args, QString& error)
{
    QProcess process;
    process.start("ffprobe", QStringList{"-v", "error", "-of", "json"} + args);
    // waitForFinished also returns false when ffprobe could not be started, and the error text is
    // then empty.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        error = QString::fromUtf8(process.readAllStandardError());
        return {};
    }
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

} // namespace

MediaProbe probe_media(const QString& path)
{
    MediaProbe probe;
    const QJsonObject info = run_ffprobe({"-show_streams", "-show_format", path}, probe.error);
    if (info.isEmpty())
        return probe;
    probe.streams = info.value("streams").toArray();
    probe.format = info.value("format").toObject();
    const QJsonObject packets =
        run_ffprobe({"-select_streams", "v:0", "-show_entries", "packet=flags", path}, probe.error);
    const QJsonArray list = packets.value("packets").toArray();
    // A key packet is known by its position in ffprobe's list: flags of K__, ___, K__ give keys 0
    // and 2.
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i).toObject().value("flags").toString().startsWith('K'))
            probe.keys.push_back(i);
    probe.video_packets = static_cast<int>(list.size());
    probe.ok = true;
    return probe;
}

QJsonObject stream_of_type(const MediaProbe& probe, const QString& type)
{
    for (const auto& stream : probe.streams)
        if (stream.toObject().value("codec_type").toString() == type)
            return stream.toObject();
    return {};
}

} // namespace velqa::test
