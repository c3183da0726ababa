// The playback cursor overlay: a fresh press starts the ring, holding keeps phase 1, release lets
// it run out; a press outside the area still starts it; the window takes no input.
#include "gif/cursor_overlay.h"
#include "tests/support/wait_until.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace velqa {
namespace {

using test::wait_until;

FrameCursor at(int buttons, bool inside = true)
{
    return {{10, 10, buttons, inside, 0}, true};
}

TEST(CursorOverlay, APressRingsWhileHeldAndRunsOutAfterRelease)
{
    CursorOverlay overlay;
    EXPECT_TRUE(overlay.windowFlags().testFlag(Qt::WindowTransparentForInput));
    overlay.set_sample(at(1, false)); // outside the area: not drawn, but the ring starts
    EXPECT_EQ(overlay.click_phase(), 1);
    EXPECT_TRUE(overlay.animating());
    overlay.set_sample(at(1));
    QElapsedTimer held;
    held.start();
    ASSERT_TRUE(wait_until([&] { return held.elapsed() > 150; }));
    EXPECT_EQ(overlay.click_phase(), 1) << "held: no progress";

    overlay.set_sample(at(0));
    ASSERT_TRUE(wait_until([&] { return !overlay.animating(); }, 2000));
    EXPECT_EQ(overlay.click_phase(), 0);

    overlay.set_sample(at(1));
    overlay.set_sample(at(0));
    overlay.set_sample(at(2)); // right press while the left ring runs: a right ring at phase 1
    EXPECT_EQ(overlay.click_button(), 2);
    EXPECT_EQ(overlay.click_phase(), 1);
}

} // namespace
} // namespace velqa
