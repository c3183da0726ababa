#pragma once
// An accessibility service for tests: a tree of elements with rectangles per window, windows that
// are hung or do not answer pings, a gate that holds hit tests back, and counters of what was asked.

#include "platform/accessibility.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace velqa::platform {

class FakeAccessibility;

class FakeNode final : public AccessibleNode, public std::enable_shared_from_this<FakeNode> {
  public:
    FakeNode(FakeAccessibility& owner, ScreenRect rect) : owner_(owner), rect_(rect) {}
    std::shared_ptr<FakeNode> add_child(ScreenRect rect);
    void hit_returns_self() { hit_self_ = true; }
    void hit_throws() { hit_throws_ = true; }

    std::optional<ScreenRect> location(int child) override;
    AccessibleHit hit_test(int x, int y) override;
    std::shared_ptr<AccessibleNode> parent() override { return parent_.lock(); }
    int child_count() override { return static_cast<int>(children_.size()); }
    const void* identity() const override { return this; }

  private:
    FakeAccessibility& owner_;
    ScreenRect rect_;
    std::weak_ptr<FakeNode> parent_;
    std::vector<std::shared_ptr<FakeNode>> children_;
    bool hit_self_ = false;
    bool hit_throws_ = false;
};

class FakeAccessibility final : public Accessibility {
  public:
    // A top-level window with its accessible root covering rect.
    std::shared_ptr<FakeNode> add_window(WindowId window, ScreenRect rect);
    void set_unresponsive(WindowId window) { unresponsive_.insert(window); }
    void set_hung(WindowId window) { hung_.insert(window); }
    // While closed, every hit test waits for open_gate().
    void close_gate();
    void open_gate();
    void wait_at_gate();

    std::shared_ptr<AccessibleNode> root_for_window(WindowId window) override;
    bool is_hung(WindowId window) override { return hung_.count(window) != 0; }
    bool answers_within(WindowId window, int) override;
    std::optional<ScreenRect> window_rect(WindowId window) override;
    WindowId child_window_at(WindowId, int, int) override { return 0; }
    std::string class_name(WindowId) override { return "velqa-test"; }

    std::atomic<int> root_queries{0};
    std::atomic<int> pings{0};

  private:
    std::mutex mutex_;
    std::condition_variable gate_changed_;
    bool gate_closed_ = false;
    std::map<WindowId, std::shared_ptr<FakeNode>> windows_;
    std::map<WindowId, ScreenRect> window_rects_;
    std::set<WindowId> unresponsive_;
    std::set<WindowId> hung_;
};

} // namespace velqa::platform
