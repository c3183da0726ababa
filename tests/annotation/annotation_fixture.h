#pragma once
// The fixture of the screen annotation tests: a fake platform installed for each test, a
// recording desktop layer, an input hub over scripted hooks, and the settings reset to their
// defaults before every test.

#include "annotation/screen_annotation.h"
#include "input/hub/input_hub.h"
#include "platform/fake/fake_input_hooks.h"
#include "platform/fake/fake_integration.h"
#include "platform/fake/fake_window_system.h"
#include "settings/tool_settings_manager.h"
#include "tests/support/wait_until.h"

#include <QPointF>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace velqa::test {

// The doubles of the running test.
platform::FakeIntegration& fake_platform();

class AnnotationTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A new controller over the fake desktop (its compositor as set).
    void make_annotation(bool compositor = true);
    void set(const char* key, const QVariant& value);
    // A pen stroke through the points with the current drawing tool, as the mouse would draw it.
    void draw(const std::vector<QPointF>& points);
    int drawings() const;
    int undo_count() const;
    platform::NativeWindow native(const QWidget* widget) const;

    std::unique_ptr<platform::FakeIntegration> fake; // first made, last gone
    ToolSettingsManager* settings = nullptr;
    platform::FakeWindowSystem* desktop = nullptr;
    std::shared_ptr<platform::FakeInputHooks::Shared> hook_state; // fresh per test: a stopped hub ends its hooks
    std::unique_ptr<InputHub> hub;
    std::unique_ptr<ScreenAnnotation> annotation;
};

} // namespace velqa::test
