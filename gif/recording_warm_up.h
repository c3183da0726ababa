#pragma once
// The start's warm-up of MP4 recording: when the stored choice is MP4, the work a process's first
// video would otherwise do while "Preparing…" shows is done on a background task soon after the
// start. With system audio the output is listened to from then on: an output nobody listened to
// hands a new listener nothing until the sound it rendered ahead (up to two seconds) has played,
// and the first video would wait that long for its first sample.
// GUI thread.

namespace velqa {

class ToolSettingsManager;

// Starts the warm-up for the stored choices and returns at once; nothing when GIF is the choice.
// Throws what run_background_task throws when no task may start.
void warm_up_video_recording(ToolSettingsManager* settings);

} // namespace velqa
