/*
 * Finds the process's integration: the installed pointer if there is one, otherwise a native
 * integration built on first need. Scopes swap that pointer and put the earlier one back, so
 * nested scopes must end in reverse order.
 */
#include "platform/integration.h"

#include "platform/global_hotkeys.h"
#include "platform/window_system.h"

#include <atomic>

namespace velqa::platform {
namespace {

// Not owned; null means that no scope is active.
std::atomic<Integration*> g_installed{nullptr};

Integration& fallback()
{
    // Never destroyed: a detached worker may still use a service while the process ends.
    static Integration* native = make_native_integration().release();
    return *native;
}

} // namespace

Capabilities Integration::capabilities()
{
    // Asked afresh on each call, so a compositor that starts later is noticed.
    Capabilities answer;
    const auto windows = window_system();
    answer.window_system = windows->is_available();
    answer.windows_build_number = windows->windows_build_number();
    answer.translucent_windows = windows->compositor_running();
    const auto hotkeys = global_hotkeys();
    answer.global_hotkeys = hotkeys->is_available();
    answer.hook_can_take_over = hotkeys->hook_can_take_over();
    return answer;
}

Integration& integration()
{
    Integration* installed = g_installed.load(std::memory_order_acquire);
    // The native integration is not built while another one is installed.
    return installed != nullptr ? *installed : fallback();
}

IntegrationScope::IntegrationScope(Integration& integration)
    : previous_(g_installed.exchange(&integration, std::memory_order_acq_rel))
{
}

IntegrationScope::~IntegrationScope()
{
    g_installed.store(previous_, std::memory_order_release);
}

} // namespace velqa::platform
