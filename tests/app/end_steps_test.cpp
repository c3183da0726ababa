// The end's steps as the wirings declare them: the groups of a phase run newest first and each
// group in its written order, a failing step is logged and the next one still runs, the phases
// stay apart, and a phase runs once however often the end is asked for.
#include "app/end_steps.h"

#include "tests/support/log_capture.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <stdexcept>

namespace velqa {
namespace {

TEST(EndSteps, RunNewestGroupFirstEachInItsOrderPastAFailureAndOnce)
{
    QStringList ran;
    EndSteps steps;
    auto note = [&ran](const char* what) { return [&ran, what] { ran << QString::fromUtf8(what); }; };
    steps.add(EndPhase::close, {{"a1", note("made first, 1")}, {"a2", note("made first, 2")}});
    steps.add(EndPhase::quit, "q", note("quit"));
    steps.add(EndPhase::close, {{"b1", [] { throw std::runtime_error("refused"); }}, {"b2", note("made last, 2")}});
    steps.add(EndPhase::tear_down, "t", note("tear-down"));

    EXPECT_EQ(steps.names(EndPhase::close), (std::vector<const char*>{"b1", "b2", "a1", "a2"}));
    const test::LogCapture log;
    steps.run(EndPhase::close);
    EXPECT_EQ(ran, (QStringList{"made last, 2", "made first, 1", "made first, 2"}));
    EXPECT_TRUE(log.text().contains(QStringLiteral("refused"))) << log.text().toStdString();

    // A second orderly end stops nothing again; the other phases have theirs still.
    ran.clear();
    steps.run(EndPhase::close);
    steps.run(EndPhase::quit);
    steps.run(EndPhase::tear_down);
    steps.run(EndPhase::quit);
    EXPECT_EQ(ran, (QStringList{"quit", "tear-down"}));
}

} // namespace
} // namespace velqa
