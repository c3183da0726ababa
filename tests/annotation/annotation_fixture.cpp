#include "annotation_fixture.h"

#include "annotation/annotation_view.h"
#include "canvas/canvas_scene.h"
#include "canvas/commands/command_undo_stack.h"
#include "canvas/tools/tool_controller.h"
#include "input/hub/input_hub.h"
#include "input/shortcut_manager.h"
#include "settings/tool_settings_manager.h"
#include "tests/canvas/canvas_test_support.h"

#include <QCoreApplication>
#include <QSettings>

namespace velqa::test {

namespace {

// The doubles of the test that runs; they are the process's platform only while it runs, so that
// the desktop tests built into the same program find the real one.
platform::FakeIntegration* current_fake = nullptr;

} // namespace

platform::FakeIntegration& fake_platform()
{
    return *current_fake;
}

void AnnotationTest::SetUp()
{
    fake = std::make_unique<platform::FakeIntegration>();
    current_fake = fake.get();
    settings = settings_store();
    reset_tool_settings();
    settings->store()->remove("app");
    hook_state = std::make_shared<platform::FakeInputHooks::Shared>();
    hub = std::make_unique<InputHub>(std::make_shared<platform::FakeInputHooks>(hook_state));
}

void AnnotationTest::TearDown()
{
    annotation.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    hub.reset();
    // The controller registers with the process-wide shortcut manager, made over the hotkeys of
    // the integration in place then: this test's doubles, which go now.
    delete ShortcutManager::instance();
    current_fake = nullptr;
    fake.reset();
}

void AnnotationTest::make_annotation(bool compositor)
{
    auto layer = std::make_unique<platform::FakeWindowSystem>();
    layer->compositor = compositor;
    desktop = layer.get();
    annotation = std::make_unique<ScreenAnnotation>(nullptr, std::move(layer), hub.get());
}

void AnnotationTest::set(const char* key, const QVariant& value)
{
    settings->set_value(QString::fromLatin1(key), value);
}

void AnnotationTest::draw(const std::vector<QPointF>& points)
{
    ToolController* tools = annotation->view()->drawing_style();
    ASSERT_NE(tools, nullptr);
    const QPointF origin = annotation->view()->geometry().topLeft();
    tools->on_press(origin + points.front(), Qt::LeftButton);
    for (const QPointF& p : points)
        tools->on_move(origin + p);
    tools->on_release(origin + points.back());
}

int AnnotationTest::drawings() const
{
    return int(annotation->view()->drawing_items().size());
}

int AnnotationTest::undo_count() const
{
    return annotation->view()->canvas_scene()->undo_stack()->count();
}

platform::NativeWindow AnnotationTest::native(const QWidget* widget) const
{
    return platform::NativeWindow(widget->winId());
}

} // namespace velqa::test
