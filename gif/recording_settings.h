#pragma once
// The recorder's stored choices: the recording format and the MP4 video settings, with the
// loading rules that put defaults in place of bad stored values and the checks that guard writes.

#include <QString>

namespace velqa {

class ToolSettingsManager;

struct VideoSettings {
    int fps = 30;
    int bitrate = 4000000; // bits per second
    bool system_audio = true;
    bool hardware_encoding = true;
    bool record_cursor = true;
};

// "gif" or "mp4" as stored, anything else "gif" (not rewritten).
QString load_recording_format(ToolSettingsManager* settings);
// Throws std::invalid_argument unless mode is "gif" or "mp4".
void save_recording_format(ToolSettingsManager* settings, const QString& mode);

VideoSettings load_video_settings(ToolSettingsManager* settings);
void save_video_settings(const VideoSettings& video, ToolSettingsManager* settings);
// Throws std::invalid_argument naming the first value outside its range (frame rate first).
void validate_video_settings(const VideoSettings& video);

} // namespace velqa
