/*
 * Reads the stored recording choices on the calling thread and, for MP4, hands a matching warm-up
 * job to a background task.
 */
#include "gif/recording_warm_up.h"

#include "core/background_tasks.h"
#include "gif/recording_settings.h"
#include "video/video_recorder_controller.h"

#include <QString>

namespace velqa {

void warm_up_video_recording(ToolSettingsManager* settings)
{
    // The null test comes first, since load_recording_format dereferences settings.
    if (!settings || load_recording_format(settings) != QLatin1String("mp4"))
        return;
    const VideoSettings video = load_video_settings(settings);
    run_background_task(VideoRecorder::warm_up_job(video.system_audio, video.hardware_encoding),
                        QStringLiteral("RecordingWarmUp"));
}

} // namespace velqa
