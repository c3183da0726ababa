/*
 * Maps the recording format and the video settings to and from the stores that ToolSettingsManager
 * picks for each key path. Loading and saving the video settings walk one table, so both use the
 * same paths and conversions. Loading replaces bad values in memory only, while range errors are
 * thrown by validate_video_settings, which saving does not call.
 */
#include "gif/recording_settings.h"

#include "settings/tool_settings_manager.h"

#include <QSettings>

#include <stdexcept>

namespace velqa {

namespace {

// Both ends are allowed; the table's setters and validate_video_settings share these limits.
constexpr int kMinFps = 1;
constexpr int kMaxFps = 60;
constexpr int kMinBitrate = 500000;
constexpr int kMaxBitrate = 50000000;

const QString kFormatPath = QStringLiteral("app/recording_format");

// The five video keys, in the order they are written.
struct VideoKey {
    const char* path;
    QVariant (*get)(const VideoSettings&);
    void (*set)(VideoSettings&, const QVariant&);
};

const VideoKey kVideoKeys[] = {
    {"app/video_record_fps", [](const VideoSettings& v) { return QVariant(v.fps); },
     [](VideoSettings& v, const QVariant& value) {
         // Text that is no number converts to 0 and so takes the default too; a stored 90 becomes
         // 30, not 60.
         const int fps = value.toInt();
         v.fps = fps >= kMinFps && fps <= kMaxFps ? fps : VideoSettings{}.fps;
     }},
    {"app/video_record_bitrate", [](const VideoSettings& v) { return QVariant(v.bitrate); },
     [](VideoSettings& v, const QVariant& value) {
         // Compared as 64 bits before int() narrows it: 5000000000 is seen whole and gives the
         // default 4000000.
         const qlonglong rate = value.toLongLong();
         v.bitrate = rate >= kMinBitrate && rate <= kMaxBitrate ? int(rate) : VideoSettings{}.bitrate;
     }},
    {"app/video_record_system_audio", [](const VideoSettings& v) { return QVariant(v.system_audio); },
     [](VideoSettings& v, const QVariant& value) { v.system_audio = value.toBool(); }},
    {"app/video_record_hardware", [](const VideoSettings& v) { return QVariant(v.hardware_encoding); },
     [](VideoSettings& v, const QVariant& value) { v.hardware_encoding = value.toBool(); }},
    {"app/video_record_cursor", [](const VideoSettings& v) { return QVariant(v.record_cursor); },
     [](VideoSettings& v, const QVariant& value) { v.record_cursor = value.toBool(); }},
};

bool is_format(const QString& mode)
{
    // Case counts: "MP4" is not a format.
    return mode == QLatin1String("gif") || mode == QLatin1String("mp4");
}

} // namespace

QString load_recording_format(ToolSettingsManager* settings)
{
    const QString stored = settings->recording_format();
    return is_format(stored) ? stored : QStringLiteral("gif");
}

void save_recording_format(ToolSettingsManager* settings, const QString& mode)
{
    // Checked before the write, so a throw leaves the stored format as it was.
    if (!is_format(mode))
        throw std::invalid_argument("Recording format must be gif or mp4");
    settings->store_for_path(kFormatPath)->setValue(kFormatPath, mode);
}

VideoSettings load_video_settings(ToolSettingsManager* settings)
{
    VideoSettings video;
    for (const auto& key : kVideoKeys) {
        const QString path = QString::fromLatin1(key.path);
        // The field's default is also the fallback, so an absent frame rate passes 30 through the
        // setter and stays 30.
        key.set(video, settings->store_for_path(path)->value(path, key.get(video)));
    }
    return video;
}

void save_video_settings(const VideoSettings& video, ToolSettingsManager* settings)
{
    for (const auto& key : kVideoKeys) {
        const QString path = QString::fromLatin1(key.path);
        settings->store_for_path(path)->setValue(path, key.get(video));
    }
}

void validate_video_settings(const VideoSettings& video)
{
    if (video.fps < kMinFps || video.fps > kMaxFps)
        throw std::invalid_argument("Recording FPS must be between 1 and 60");
    if (video.bitrate < kMinBitrate || video.bitrate > kMaxBitrate)
        throw std::invalid_argument("Video bitrate must be between 500000 and 50000000 bits/s");
}

} // namespace velqa
