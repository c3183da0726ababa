#pragma once
// What the wirings stop at the end of the process, registered by the wiring that made what they
// stop, where it makes it. The end has three phases, always in this order: closing what is open
// (the orderly end, before the event loop is told to quit), the quit (the event loop is about to
// end: the waits for the work still under way, the process-wide services) and the tear-down
// (MainApp's destructor, before the wirings and the application object go). A wiring adds the
// steps of one phase as one group, written in the order they run; in each phase the groups run
// in the reverse order of their registration, so that what was made last stops first and nothing
// stops before what still uses it. Each step is named (its context in the log) and guarded: a
// failure is a silent log entry and the next step still runs. GUI thread.

#include <functional>
#include <initializer_list>
#include <vector>

namespace velqa {

enum class EndPhase { close, quit, tear_down };

struct EndStep {
    // A log template: the step's description in the log when it fails.
    const char* name;
    std::function<void()> run;
};

class EndSteps {
  public:
    void add(EndPhase phase, std::initializer_list<EndStep> steps);
    void add(EndPhase phase, const char* name, std::function<void()> step) { add(phase, {{name, std::move(step)}}); }
    // Runs the phase's groups, newest first. A phase runs once: a second orderly end after the
    // first stops nothing again.
    void run(EndPhase phase);
    // The names of a phase's steps in the order run() takes them.
    std::vector<const char*> names(EndPhase phase) const;

  private:
    struct Group {
        EndPhase phase;
        std::vector<EndStep> steps;
    };
    std::vector<Group> groups_;
    bool ran_[3] = {false, false, false};
};

} // namespace velqa
