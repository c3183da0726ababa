/*
 * Stores what callers set in maps by window and what they ask for in lists, for the test to read.
 * Calls that can fail check fail_with or their own switch before changing anything, so a refused
 * call leaves no record. Raising, stacking and placing are only recorded: they do not rearrange
 * the scripted stack that the stacking queries answer from.
 */
#include "platform/fake/fake_window_system.h"

#include <algorithm>

namespace velqa::platform {

unsigned FakeWindowSystem::set_topmost(NativeWindow window, bool on)
{
    if (fail_with != kErrorSuccess)
        return fail_with;
    topmost[window] = on;
    return kErrorSuccess;
}

unsigned FakeWindowSystem::is_click_through(NativeWindow window, bool* on)
{
    // On failure the output is not written, so the caller must look at the result first. A window
    // never set reads as false, and the count test keeps the query from adding it to the map.
    if (fail_with != kErrorSuccess)
        return fail_with;
    *on = click_through.count(window) != 0 && click_through[window];
    return kErrorSuccess;
}

unsigned FakeWindowSystem::set_click_through(NativeWindow window, bool on)
{
    if (fail_with != kErrorSuccess)
        return fail_with;
    click_through[window] = on;
    // Counts repeated calls too, even when the window already has the requested value.
    ++click_through_changes;
    return kErrorSuccess;
}

unsigned FakeWindowSystem::set_owner(NativeWindow window, NativeWindow new_owner)
{
    if (fail_with != kErrorSuccess)
        return fail_with;
    owner[window] = new_owner;
    return kErrorSuccess;
}

unsigned FakeWindowSystem::mark_excluded_from_capture(NativeWindow window, bool exclude)
{
    if (fail_with != kErrorSuccess)
        return fail_with;
    capture_marks[window] = exclude;
    return kErrorSuccess;
}

bool FakeWindowSystem::show_tray_balloon(const QString& text, int timeout_ms)
{
    if (!balloon_available)
        return false;
    balloon_text = text;
    balloon_timeout_ms = timeout_ms;
    return true;
}

bool FakeWindowSystem::trim_working_set()
{
    // Read before the count goes up: a test that sees trims change may destroy this object at
    // once, so nothing of it may be touched after the increment.
    const bool ok = trim_succeeds;
    ++trims;
    return ok;
}

unsigned FakeWindowSystem::set_input_region(NativeWindow window, const std::vector<QRect>& rects)
{
    if (fail_with != kErrorSuccess)
        return fail_with;
    input_regions[window] = rects;
    return kErrorSuccess;
}

unsigned FakeWindowSystem::activate_window(NativeWindow window)
{
    if (fail_with != kErrorSuccess)
        return fail_with;
    activated.push_back(window);
    // Activation leaves keyboard_focus alone; only give_keyboard_focus moves it.
    active = window;
    return kErrorSuccess;
}

void FakeWindowSystem::give_keyboard_focus(NativeWindow window)
{
    // There is no result to report through, so a zero handle is dropped and the earlier focus
    // stays. fail_with has no effect here.
    if (window == 0)
        return;
    focus_given.push_back(window);
    keyboard_focus = window;
}

unsigned FakeWindowSystem::raise_to_top(NativeWindow window)
{
    if (fail_with != kErrorSuccess)
        return fail_with;
    raised.push_back(window);
    return kErrorSuccess;
}

unsigned FakeWindowSystem::stack_in_order(const std::vector<NativeWindow>& top_down)
{
    if (fail_with != kErrorSuccess)
        return fail_with;
    // Holds the latest order only, whereas raised and activated grow with each call.
    stacked = top_down;
    return kErrorSuccess;
}

std::vector<NativeWindow> FakeWindowSystem::stacking_order(const std::vector<NativeWindow>& windows)
{
    std::vector<NativeWindow> result;
    // Walking the stack rather than the argument gives the answer top first whatever order was
    // asked. With stack {3, 1, 2} and windows {2, 3, 9} the result is {3, 2}; 9 is left out
    // because the stack lacks it.
    for (const NativeWindow window : stack)
        if (std::find(windows.begin(), windows.end(), window) != windows.end())
            result.push_back(window);
    return result;
}

unsigned FakeWindowSystem::place_window_below(NativeWindow window, NativeWindow sibling)
{
    if (fail_with != kErrorSuccess)
        return fail_with;
    // Like the window manager, only windows it keeps (those of the stack) are restacked.
    const auto known = [this](NativeWindow w) { return std::find(stack.begin(), stack.end(), w) != stack.end(); };
    if (window == 0 || sibling == 0 || !known(window) || !known(sibling))
        return kErrorInvalidWindowHandle;
    placed_below.emplace_back(window, sibling);
    return kErrorSuccess;
}

unsigned FakeWindowSystem::place_unmanaged_window_below(NativeWindow window, const std::vector<NativeWindow>& above)
{
    if (fail_with != kErrorSuccess)
        return fail_with;
    // Unlike place_window_below, the window need not be in the stack, and the windows above it are
    // recorded unchecked.
    if (window == 0)
        return kErrorInvalidWindowHandle;
    unmanaged.emplace_back(window, above);
    return kErrorSuccess;
}

std::vector<TopLevelWindow> FakeWindowSystem::list_top_level_windows(bool* ok)
{
    if (ok)
        *ok = windows_answer;
    // An empty list also comes from a desktop without windows, so only ok tells the two apart.
    if (!windows_answer)
        return {};
    std::vector<TopLevelWindow> listed;
    for (const TopLevelWindow& window : top_levels)
        if (!is_excluded_from_capture(window.id))
            listed.push_back(window);
    return listed;
}

bool FakeWindowSystem::is_display_change_event(const QByteArray& event_type, void* message)
{
    // With no type scripted nothing matches. The message is only tested for null, so a test may
    // pass any other pointer.
    return message != nullptr && !display_change_type.isEmpty() && event_type == display_change_type;
}

} // namespace velqa::platform
