#pragma once
// The application role from the first instruction to the last: process preparation, the kind of
// start, forwarding or take-over, MainApp, the event loop and the tear-down in a fixed order.
// Main thread only.

#include "video/video_recorder_worker.h"

#include <string>
#include <vector>

namespace velqa {

inline constexpr const char* VIDEO_RECORDER_WORKER_SWITCH = video::kWorkerSwitch;

// True when argv[1] is exactly the worker switch.
bool is_video_recorder_worker(int argc, char** argv);
// The process's arguments as UTF-8 texts, program path first.
std::vector<std::string> command_line_utf8(int argc, char** argv);
// The worker role: its arguments are those after the switch.
int run_video_recorder_worker(const std::vector<std::string>& args);

int run(int argc, char** argv);

} // namespace velqa
