/*
 * Answers accessibility queries from trees held in memory, one root per window. A test builds a
 * tree with add_window and add_child; code under test fetches the root and calls hit_test, which
 * goes down one level per call. One mutex guards the window maps and the gate flag, and hit tests
 * block on the gate before they answer.
 */
#include "platform/fake/fake_accessibility.h"

#include <stdexcept>

namespace velqa::platform {

std::shared_ptr<FakeNode> FakeNode::add_child(ScreenRect rect)
{
    auto child = std::make_shared<FakeNode>(owner_, rect);
    // Weak, because the parent already owns the child through children_; a strong pointer back
    // would keep both alive for good.
    child->parent_ = weak_from_this();
    children_.push_back(child);
    return child;
}

std::optional<ScreenRect> FakeNode::location(int)
{
    return rect_;
}

AccessibleHit FakeNode::hit_test(int x, int y)
{
    // Comes first so that a closed gate also delays the throwing and self-returning answers.
    owner_.wait_at_gate();
    if (hit_throws_) {
        throw std::runtime_error("accHitTest failed");
    }
    if (hit_self_) {
        return {AccessibleHit::Kind::node, 0, shared_from_this()};
    }
    // Direct children only, in the order they were added: where two overlap, the earlier one wins.
    for (const auto& child : children_) {
        if (child->rect_.contains(x, y)) {
            return {AccessibleHit::Kind::node, 0, child};
        }
    }
    return {};
}

std::shared_ptr<FakeNode> FakeAccessibility::add_window(WindowId window, ScreenRect rect)
{
    std::lock_guard lock(mutex_);
    auto root = std::make_shared<FakeNode>(*this, rect);
    windows_[window] = root;
    window_rects_[window] = rect;
    return root;
}

void FakeAccessibility::close_gate()
{
    std::lock_guard lock(mutex_);
    gate_closed_ = true;
}

void FakeAccessibility::open_gate()
{
    {
        std::lock_guard lock(mutex_);
        gate_closed_ = false;
    }
    gate_changed_.notify_all();
}

void FakeAccessibility::wait_at_gate()
{
    std::unique_lock lock(mutex_);
    gate_changed_.wait(lock, [this] { return !gate_closed_; });
}

std::shared_ptr<AccessibleNode> FakeAccessibility::root_for_window(WindowId window)
{
    ++root_queries;
    std::lock_guard lock(mutex_);
    auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : it->second;
}

bool FakeAccessibility::answers_within(WindowId window, int)
{
    ++pings;
    std::lock_guard lock(mutex_);
    return unresponsive_.count(window) == 0;
}

std::optional<ScreenRect> FakeAccessibility::window_rect(WindowId window)
{
    std::lock_guard lock(mutex_);
    auto it = window_rects_.find(window);
    if (it == window_rects_.end()) {
        return std::nullopt;
    }
    return it->second;
}

} // namespace velqa::platform
