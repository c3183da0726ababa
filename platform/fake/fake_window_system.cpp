#include "platform/fake/fake_window_system.h"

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
    const bool ok = trim_succeeds;
    ++trims;
    return ok;
}

} // namespace velqa::platform
