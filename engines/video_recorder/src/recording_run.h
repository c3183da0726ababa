// One whole recording: validation of its options, the order in which its parts are set up and
// released, the software fallback and how a failure keeps or removes the file.
#pragma once

#include "recording_loop.h"
#include "recording_records.h"

namespace velqa::video_recorder {

// Throws "arguments" with the first rule the options break.
void validate_options(const RecordingOptions& options);

// Throws RecordingFailure with the failure that ended the run.
void run_recording(const RecordingOptions& options, RequestFlags& flags, const EventSink& sink);

} // namespace velqa::video_recorder
