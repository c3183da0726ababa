// The pin's sweep window on the test desktop: shown over another program's window, a click
// through it reaches that window, and it never takes the focus.

#include "translation_ui/translation_sweep.h"

#include "tests/support/wait_until.h"
#include "tests/support/x11_driver.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace velqa {
namespace {

TEST(SweepWindow, ClicksGoThroughToTheWindowBelow)
{
    const QRect area(420, 320, 300, 200);
    test::X11Driver driver;
    ASSERT_TRUE(driver.ok());
    test::ProbeWindow probe(area.x(), area.y(), area.width(), area.height());
    probe.focus();

    TranslationSweepWindow sweep(area, false);
    sweep.start();
    ASSERT_TRUE(test::wait_until([&] { return sweep.is_sweeping(); }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sweep));
    EXPECT_EQ(sweep.geometry(), area);
    EXPECT_EQ(sweep.sweep_rect(), QRect(QPoint(0, 0), area.size()));

    const QPoint inside = area.center();
    driver.move_to(inside.x(), inside.y());
    driver.button(1, true);
    driver.button(1, false);
    driver.sync();
    EXPECT_TRUE(test::wait_until([&] {
        probe.drain();
        return !probe.button_presses.empty();
    }));
    EXPECT_TRUE(probe.has_focus());
    EXPECT_FALSE(sweep.isActiveWindow());

    sweep.stop();
    EXPECT_FALSE(sweep.isVisible());
}

} // namespace
} // namespace velqa
