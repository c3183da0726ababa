#pragma once
// The phases of opening the capture editor, from the capture request to the editor's first frame
// handed to the display server, marked as they pass and logged as one line once that frame is
// out, so that the wait for the editor can be split where it is spent. The request time is
// given on the monotonic clock, which lets an outside observer add what lies before and after.
// GUI thread.

#include <QString>

#include <chrono>
#include <optional>
#include <utility>
#include <vector>

namespace velqa {

class EditorOpenTimeline {
  public:
    using Clock = std::chrono::steady_clock;

    // The one timeline of the program's editor.
    static EditorOpenTimeline& instance();

    // A capture was requested at now: any earlier, unfinished opening is dropped.
    void begin(Clock::time_point now = Clock::now());
    // The phase that ends now; nothing while no opening runs.
    void mark(const QString& phase, Clock::time_point now = Clock::now());
    // The last phase: marks it, logs the line and ends the opening.
    void finish(const QString& phase, Clock::time_point now = Clock::now());
    // The opening ends without a frame (a cancelled or failed capture).
    void drop() { start_.reset(); }
    bool running() const { return start_.has_value(); }

    // "requested at <ms> ms | phase=<ms>ms | ..." for the phases marked so far.
    QString text() const;

  private:
    std::optional<Clock::time_point> start_;
    Clock::time_point last_;
    std::vector<std::pair<QString, double>> phases_;
};

} // namespace velqa
