#pragma once
// How often a CSV transfer running on a worker tells its window how far it is, and the hold a
// test of the program puts on one. Any thread.

#include "core/environment.h"

#include <QString>

#include <chrono>

namespace velqa::clipboard {

// A few updates a second are all the window can show: a signal for every step would keep the GUI
// thread laying out the window's text while the steps run.
inline constexpr std::chrono::milliseconds kProgressInterval{100};

// Whether the progress is to be told now: the first time, on a switch of phase (importing and
// removing), and then once an interval has passed since it was last told.
class ProgressPace {
  public:
    bool due(bool second_phase = false)
    {
        const auto now = std::chrono::steady_clock::now();
        if (told_ && second_phase == phase_ && now - last_ < kProgressInterval)
            return false;
        told_ = true;
        phase_ = second_phase;
        last_ = now;
        return true;
    }

  private:
    bool told_ = false;
    bool phase_ = false;
    std::chrono::steady_clock::time_point last_;
};

// A test of the program holds an import or an export between two of its steps for as long as a
// file named by the environment variable exists, so that what a user does beside a running one
// meets one that provably runs. Read in a test sandbox only.
inline QString transfer_hold_file(const char* variable)
{
    if (test_sandbox_variable().isEmpty())
        return {};
    return qEnvironmentVariable(variable);
}

// How often a held transfer looks whether the hold has gone.
inline constexpr std::chrono::milliseconds kHoldLook{20};

} // namespace velqa::clipboard
