#pragma once
// Notices of the settings phase of start-up, which runs before the logger is configured: queued
// in order and written in one go once the logger is ready.
//
// Threads: the GUI thread only (start-up sequence and the MainApp constructor).

#include "core/log_message.h"

#include <vector>

namespace velqa {

struct StartupNotice {
    int level = 20; // 20 information, 30 warning
    LogMessage message;
};

void queue_startup_notice(int level, const LogMessage& message);
const std::vector<StartupNotice>& startup_notices();
// Writes every queued notice under the tag "Data" (information below level 30, else warning)
// and empties the list.
void flush_startup_notices();

} // namespace velqa
