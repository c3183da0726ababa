#pragma once
// What the settings window's lazy page building has done and has yet to do: the pages built, the
// actions waiting for their page's build to end, the page a hover asks to build ahead, and the
// idle passes left before the next slice runs. The window asks it what to build next and tells
// it what it built; the tests and benchmarks read it to see the building's progress. GUI thread
// only.

#include <functional>
#include <set>
#include <vector>

namespace velqa {

class PageSchedule {
  public:
    // An action that runs once its page is built. A replaceable one (a navigation click) gives
    // way to the next replaceable one.
    struct ReadyRequest {
        int page = -1;
        bool replaceable = false;
        std::function<void()> action;
    };

    bool built(int page) const { return built_.count(page) > 0; }
    const std::set<int>& built_pages() const { return built_; }
    // Marked before the build runs, so a request made from inside it sees the page as built.
    void mark_built(int page) { built_.insert(page); }

    const std::vector<ReadyRequest>& requests() const { return requests_; }
    void queue(ReadyRequest request);
    void drop_replaceable();
    // The first waiting action, taken off the queue.
    ReadyRequest take_request();

    // The page a hover asks to build ahead, or -1.
    int hover_page() const { return hover_page_; }
    void set_hover_page(int page) { hover_page_ = page; }

    // The page the next idle slice builds: the first request's, or else the hovered one; -1 for
    // none.
    int target() const;

    // The idle slice waits this many passes of the event queue, so input and paint go first.
    int idle_passes() const { return idle_passes_; }
    // True when a pass must be posted: none is on its way yet.
    bool start_idle_passes();
    // One pass went by: true when the slice runs now.
    bool pass();

  private:
    std::set<int> built_;
    std::vector<ReadyRequest> requests_;
    int hover_page_ = -1;
    int idle_passes_ = 0;
};

} // namespace velqa
