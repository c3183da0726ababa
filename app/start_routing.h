#pragma once
// Where a start goes with its request: delivered to the running instance, resident, one-shot,
// or refused. The start-up sequence acts on the answer; the channel and the record do the work.

#include "app/command_line.h"
#include "app/instance_channel.h"
#include "app/instance_record.h"

#include <functional>

namespace velqa {

enum class StartRoute {
    finished, // delivered or handed over: end with exit_code
    resident, // this process is the resident instance
    one_shot, // this process carries out its own request and ends
    invalid,  // a rejected option: end with exit_code
    refused,  // may not run resident (another holds the lock, or no usable lock): end with exit_code
};

inline constexpr int RESIDENT_REFUSED_EXIT_CODE = 1;

struct RoutedStart {
    StartRoute route = StartRoute::invalid;
    int exit_code = 0;
    QString inbox_title; // the title to open the inbox under; empty: no inbox
    QString message;     // why the start was refused, for the user's terminal
};

// elevated_hand_over: true when an elevated instance took over (only when the user asked for
// administrator start; empty otherwise).
RoutedStart route_start(const StartPlan& plan, InstanceLock& lock, const ProcessControl& control,
                        const std::function<bool()>& elevated_hand_over);

} // namespace velqa
