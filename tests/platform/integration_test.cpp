// The process integration: which one is in force, that each service has one owner, and what the
// capabilities query reads from the services.

#include "platform/fake/fake_integration.h"
#include "platform/global_hotkeys.h"
#include "platform/integration.h"
#include "platform/window_system.h"

#include <gtest/gtest.h>

namespace velqa::platform {
namespace {

TEST(Integration, TheLastInstalledIsInForceAndThePreviousReturns)
{
    FakeIntegration outer;
    EXPECT_EQ(&integration(), &outer);
    {
        FakeIntegration inner;
        EXPECT_EQ(&integration(), &inner);
        EXPECT_EQ(integration().window_system(), inner.windows);
    }
    EXPECT_EQ(&integration(), &outer);
    EXPECT_EQ(integration().global_hotkeys(), outer.hotkeys);
}

// Every caller gets the same object: nobody makes a backend of their own. (Only services that
// open no display connection here, so that this stays a test without the desktop.)
TEST(Integration, NativeServicesHaveOneOwner)
{
    const auto native = make_native_integration();
    const IntegrationScope installed(*native);
    EXPECT_EQ(integration().window_system(), native->window_system());
    EXPECT_EQ(native->global_hotkeys(), native->global_hotkeys());
    EXPECT_EQ(native->input_hooks(), native->input_hooks());
    EXPECT_EQ(native->elevation(), native->elevation());
    EXPECT_EQ(native->app_packages(), native->app_packages());
    EXPECT_EQ(native->shared_libraries(), native->shared_libraries());
}

// This program runs without a GUI application: nothing reaches a display.
TEST(Integration, NativeCapabilitiesWithoutADisplay)
{
    const auto native = make_native_integration();
    const Capabilities answer = native->capabilities();
    EXPECT_FALSE(answer.window_system);
    EXPECT_FALSE(answer.global_hotkeys);
    EXPECT_FALSE(answer.hook_can_take_over); // X11: the first grab of a chord keeps it
    EXPECT_EQ(answer.windows_build_number, 0u);
    EXPECT_FALSE(answer.translucent_windows);
}

TEST(Integration, CapabilitiesFollowTheServices)
{
    FakeIntegration fake;
    fake.hotkeys->take_over = false;
    fake.windows->build_number = 22631;
    Capabilities answer = integration().capabilities();
    EXPECT_TRUE(answer.window_system);
    EXPECT_TRUE(answer.global_hotkeys);
    EXPECT_FALSE(answer.hook_can_take_over);
    EXPECT_EQ(answer.windows_build_number, 22631u);
    EXPECT_TRUE(answer.translucent_windows);
    fake.hotkeys->take_over = true;
    fake.windows->compositor = false;
    answer = integration().capabilities();
    EXPECT_TRUE(answer.hook_can_take_over);
    EXPECT_FALSE(answer.translucent_windows);
}

} // namespace
} // namespace velqa::platform
