#pragma once
// What ffprobe reads in a media file: its streams, the container's duration and bit rate, and
// the video packets with their key-frame flags.

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <vector>

namespace velqa::test {

struct MediaProbe {
    bool ok = false;       // ffprobe ran and read the file
    QString error;         // its standard error when it did not
    QJsonArray streams;    // -show_streams
    QJsonObject format;    // -show_format
    std::vector<int> keys; // indexes of the video packets flagged as key frames
    int video_packets = 0;
};

MediaProbe probe_media(const QString& path);

// The first stream of that codec type, empty when none.
QJsonObject stream_of_type(const MediaProbe& probe, const QString& type);

} // namespace velqa::test
