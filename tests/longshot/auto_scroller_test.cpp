#include "longshot/auto_scroller.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace velqa {
namespace {

// An owner that numbers every capture and answers nothing by itself.
struct Owner {
    Owner()
        : scroller(
              [this](std::function<void(std::optional<int>)> done) {
                  ++captures;
                  done(grab_fails ? std::nullopt : std::optional<int>(++frame));
              },
              [this](int delta, bool horizontal) { wheels.emplace_back(delta, horizontal); },
              {[this] { return cursor; }, [this](QPoint p) { cursor = p; }}),
          stops(&scroller, &AutoScroller::stopped)
    {
    }

    // Waits until the scroller has asked for the next frame.
    bool await_capture(int count)
    {
        return QTest::qWaitFor([&] { return captures >= count; }, 5000);
    }

    void answer(int position, int shift = 0, bool ok = true, std::optional<int> id = std::nullopt)
    {
        FrameResult r;
        r.ok = ok;
        r.id = id.value_or(frame);
        r.position = position;
        r.shift = shift;
        scroller.on_frame_result(r);
    }

    QString stop_reason() const { return stops.isEmpty() ? QString() : stops.last().at(0).toString(); }

    int captures = 0;
    int frame = 0;
    bool grab_fails = false;
    QPoint cursor{0, 0};
    std::vector<std::pair<int, bool>> wheels;
    AutoScroller scroller;
    QSignalSpy stops;
};

TEST(AutoScroller, StepsUntilTheContentStandsStill)
{
    Owner o;
    o.scroller.start(QPoint(50, 60), false);
    EXPECT_EQ(o.cursor, QPoint(50, 60));
    ASSERT_EQ(o.wheels.size(), 1u);
    EXPECT_EQ(o.wheels[0], std::make_pair(-120, false)) << "forward and vertical scrolls down";
    ASSERT_TRUE(o.await_capture(1));
    o.answer(0);
    ASSERT_TRUE(o.await_capture(2));
    o.answer(40); // moved: the count of still results starts again
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(o.await_capture(3 + k));
        o.answer(40);
    }
    EXPECT_EQ(o.stop_reason(), QStringLiteral("end"));
    EXPECT_FALSE(o.scroller.is_running());
    EXPECT_EQ(o.wheels.size(), 5u);
}

TEST(AutoScroller, AMovedMouseAFailedGrabOrAFailedStepStopsIt)
{
    struct Case {
        const char* expected;
        std::function<void(Owner&)> act;
    };
    const Case cases[] = {
        {"mouse", [](Owner& o) { o.cursor += QPoint(2, 1); }},
        {"failed", [](Owner& o) { o.grab_fails = true; }},
        {"failed",
         [](Owner& o) {
             ASSERT_TRUE(o.await_capture(1));
             o.answer(0, 0, false);
         }},
        {"user", [](Owner& o) { o.scroller.stop_by_user(); }},
    };
    for (const Case& c : cases) {
        Owner o;
        o.scroller.start(QPoint(0, 0), false);
        c.act(o);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !o.scroller.is_running(); }, 5000)) << c.expected;
        EXPECT_EQ(o.stop_reason(), QString::fromLatin1(c.expected));
    }
}

TEST(AutoScroller, ASmallCursorJitterKeepsItRunning)
{
    Owner o;
    o.scroller.start(QPoint(0, 0), false);
    o.cursor += QPoint(1, 1);
    // Three mouse checks pass before the first capture is asked for (80 ms).
    ASSERT_TRUE(o.await_capture(1));
    EXPECT_TRUE(o.scroller.is_running());
    o.scroller.stop(QStringLiteral("user"));
}

TEST(AutoScroller, ResultsOfOtherFramesOnlyTrackTheMovement)
{
    Owner o;
    o.scroller.start(QPoint(0, 0), false);
    ASSERT_TRUE(o.await_capture(1));
    o.answer(100, 0, true, 99);
    o.answer(60, 0, true, 98); // content moved up
    EXPECT_EQ(o.wheels.size(), 1u) << "a result of another frame schedules no step";
    EXPECT_TRUE(o.scroller.is_running());
    o.scroller.stop(QStringLiteral("user"));

    o.scroller.start(QPoint(0, 0), false);
    EXPECT_EQ(o.wheels.back(), std::make_pair(120, false)) << "without a direction it goes the way it last moved";
    o.scroller.stop(QStringLiteral("user"));
    o.scroller.reset_direction();
    o.scroller.start(QPoint(0, 0), true);
    EXPECT_EQ(o.wheels.back(), std::make_pair(120, true)) << "forward and horizontal scrolls right";
    o.scroller.start(QPoint(0, 0), false, false);
    EXPECT_EQ(o.wheels.back(), std::make_pair(120, true)) << "a start while running changes nothing";
}

TEST(AutoScroller, TheNextStepKeepsThePace)
{
    Owner o;
    o.scroller.start(QPoint(0, 0), false);
    ASSERT_TRUE(o.await_capture(1));
    o.answer(0);
    EXPECT_EQ(o.wheels.size(), 1u) << "the next step waits for the rest of the interval";
    ASSERT_TRUE(QTest::qWaitFor([&] { return o.wheels.size() == 2; }, 5000));
    o.scroller.stop(QStringLiteral("user"));
}

} // namespace
} // namespace velqa
