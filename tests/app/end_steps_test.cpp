// The end's steps run at their declared places whatever order they were registered in, a failing
// step is logged and the next one still runs, the phases stay apart, and a phase runs once however
// often the end is asked for.
#include "app/end_steps.h"

#include "tests/support/log_capture.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace velqa {
namespace {

std::vector<std::string> as_strings(const std::vector<const char*>& names)
{
    return {names.begin(), names.end()};
}

TEST(EndSteps, RunInTheDeclaredOrderPastAFailureAndOnce)
{
    QStringList ran;
    EndSteps steps;
    auto note = [&ran](const char* what) { return [&ran, what] { ran << QString::fromUtf8(what); }; };
    // Registered the other way round from the order they are declared in, as a wiring made
    // later registers a step that runs earlier.
    steps.add(EndStepId::unregister_hotkeys, note("hotkeys"));
    steps.add(EndStepId::release_editor, note("tear-down"));
    steps.add(EndStepId::close_clipboard_window, [] { throw std::runtime_error("refused"); });
    steps.add(EndStepId::wait_for_background_tasks, note("quit"));
    steps.add(EndStepId::cancel_pending_capture, note("pending"));

    EXPECT_EQ(as_strings(steps.names(EndPhase::close)),
              (std::vector<std::string>{"取消等待中的截图", "关闭剪贴板窗口", "注销全局热键"}));
    const test::LogCapture log;
    steps.run(EndPhase::close);
    EXPECT_EQ(ran, (QStringList{"pending", "hotkeys"}));
    EXPECT_TRUE(log.text().contains(QStringLiteral("refused"))) << log.text().toStdString();

    // A second orderly end stops nothing again; the other phases have theirs still.
    ran.clear();
    steps.run(EndPhase::close);
    steps.run(EndPhase::quit);
    steps.run(EndPhase::tear_down);
    steps.run(EndPhase::quit);
    EXPECT_EQ(ran, (QStringList{"quit", "tear-down"}));
}

// A step registered twice runs twice and shows twice, so the comparison of a phase's names with
// the declared list finds it.
TEST(EndSteps, ASecondRegistrationOfAStepShowsInItsNames)
{
    EndSteps steps;
    steps.add(EndStepId::end_pins, [] {});
    steps.add(EndStepId::end_pins, [] {});
    EXPECT_EQ(steps.names(EndPhase::close).size(), 2u);
    EXPECT_TRUE(steps.names(EndPhase::quit).empty());
}

} // namespace
} // namespace velqa
