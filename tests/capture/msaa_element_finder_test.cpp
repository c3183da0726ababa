// The element finder against a fake accessibility tree: quick then deep answers, the cache rules,
// slow windows, one request in flight, and silence after shutdown.
#include "capture/msaa_element_finder.h"
#include "tests/support/wait_until.h"

#include "platform/fake/fake_accessibility.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace velqa {
namespace {

using test::wait_until;

using platform::FakeAccessibility;
using platform::ScreenRect;

// Handles that exist just in the fake system, so no real window is touched. kWindow answers
// normally, kStubborn is the one set unresponsive.
constexpr WindowHandle kWindow = 0x100;
constexpr WindowHandle kStubborn = 0x200;

// The tree is window, group, twin, then two buttons side by side. Points in the tests follow from
// it: (30, 30) falls in button, which spans x 20 to 80, and (110, 30) in other_button, which spans
// x 100 to 160.
struct FinderFixture : testing::Test {
    std::shared_ptr<FakeAccessibility> system = std::make_shared<FakeAccessibility>();
    const ScreenRect window{0, 0, 400, 300};
    const ScreenRect group{10, 10, 200, 150};
    const ScreenRect same_as_group{10, 10, 200, 150};
    const ScreenRect button{20, 20, 80, 40};
    const ScreenRect other_button{100, 20, 160, 40};

    void SetUp() override
    {
        auto root = system->add_window(kWindow, window);
        auto g = root->add_child(group);
        auto twin = g->add_child(same_as_group); // same rect twice: listed once
        twin->add_child(button);
        twin->add_child(other_button);
        // The child covers the point (515, 15) that the tests ask about, so an answer that looked
        // into this window's tree would show a second rect.
        system->add_window(kStubborn, ScreenRect{500, 0, 700, 200})->add_child(ScreenRect{510, 10, 520, 20});
        system->set_unresponsive(kStubborn);
    }
};

TEST_F(FinderFixture, QuickAnswerFirstThenTheDeepChainOnRest)
{
    MSAAElementFinder finder(nullptr, system);
    std::vector<quintptr> updates;
    QObject::connect(&finder, &MSAAElementFinder::cache_updated, [&](quintptr w) { updates.push_back(w); });
    finder.track_point(kWindow, 30, 30);
    EXPECT_TRUE(finder.is_waiting_at(kWindow, 30, 30));
    ASSERT_TRUE(wait_until([&] { return !updates.empty(); }));
    EXPECT_EQ(updates.front(), kWindow);
    // The quick answer is the innermost rect alone. Its ancestors come with the deep answer, so
    // the cache does not count as a deep hit yet.
    EXPECT_EQ(finder.child_rects_at(kWindow, 30, 30, 0, 0), std::vector<ElementRect>{button});
    EXPECT_FALSE(finder.cached_deep_hit(kWindow, 30, 30));

    // The settle timer sends the deep question by itself.
    ElementRect innermost;
    ASSERT_TRUE(wait_until([&] { return finder.cached_deep_hit(kWindow, 30, 30, &innermost); }));
    EXPECT_EQ(innermost, button);
    // The deep chain runs from the innermost rect out to the window.
    EXPECT_EQ(finder.child_rects_at(kWindow, 30, 30, 0, 0), (std::vector<ElementRect>{button, group, window}));
    // With 100 and 100 as the last two arguments the button, 60 by 20, drops out, while the group,
    // 190 by 140, and the window, 400 by 300, stay.
    EXPECT_EQ(finder.child_rects_at(kWindow, 30, 30, 100, 100), (std::vector<ElementRect>{group, window}));
    // Once the deep answer is cached, request_deep returns a pointer to its innermost rect at
    // once. With nothing cached it returns null and the answer arrives later, as the next test
    // shows.
    EXPECT_EQ(*finder.request_deep(kWindow, 30, 30), button);
    EXPECT_TRUE(finder.child_rects_at(0x999, 30, 30, 0, 0).empty());
}

TEST_F(FinderFixture, QuickAnswerKeepsADeepCacheWithTheSameInnermostRect)
{
    MSAAElementFinder finder(nullptr, system);
    EXPECT_EQ(finder.request_deep(kWindow, 30, 30), nullptr);
    ASSERT_TRUE(wait_until([&] { return finder.cached_deep_hit(kWindow, 30, 30); }));
    // Same button, another point: the quick answer does not replace the deep cache.
    ASSERT_TRUE(wait_until([&] { return finder.refresh_now(kWindow, 31, 30); }));
    // Nobody asked a deep question at (31, 30): the hit holds because the point still lies in the
    // cached innermost rect.
    EXPECT_TRUE(finder.cached_deep_hit(kWindow, 31, 30));
    // Another button: replaced.
    ASSERT_TRUE(wait_until([&] { return finder.refresh_now(kWindow, 110, 30); }));
    // Keeping the old chain here would outline the first button while the pointer is on the
    // second.
    EXPECT_FALSE(finder.cached_deep_hit(kWindow, 110, 30));
    EXPECT_EQ(finder.child_rects_at(kWindow, 110, 30, 0, 0), std::vector<ElementRect>{other_button});
}

TEST_F(FinderFixture, UnresponsiveWindowIsProbedOnceAndAnsweredByItsWindows)
{
    MSAAElementFinder finder(nullptr, system);
    ASSERT_TRUE(wait_until([&] { return finder.refresh_now(kStubborn, 515, 15); }));
    // Just the frame, although the point is inside the child.
    EXPECT_EQ(finder.child_rects_at(kStubborn, 515, 15, 0, 0), (std::vector<ElementRect>{{500, 0, 700, 200}}));
    ASSERT_TRUE(wait_until([&] { return finder.refresh_now(kStubborn, 516, 15); }));
    finder.request_deep(kStubborn, 516, 15);
    ASSERT_TRUE(wait_until([&] { return finder.cached_deep_hit(kStubborn, 516, 15); }));
    // Two quick questions and a deep one cost a single probe, because the finder remembers the
    // verdict for the window. The tree's root is never requested, since a call into a window that
    // does not answer could block the worker.
    EXPECT_EQ(system->pings, 1);
    EXPECT_EQ(system->root_queries, 0);
}

TEST_F(FinderFixture, BrokenHitTestsFallBackToTheWindow)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough, as the lambdas below capture nothing.
        void (*spoil)(platform::FakeNode&);
    };
    const Case cases[] = {
        {"hit test fails", [](platform::FakeNode& n) { n.hit_throws(); }},
        {"hit test returns itself", [](platform::FakeNode& n) { n.hit_returns_self(); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A fresh system for each case keeps one spoilt root from affecting the next, and leaves
        // the fixture's own tree intact.
        auto system2 = std::make_shared<FakeAccessibility>();
        k.spoil(*system2->add_window(kWindow, window));
        MSAAElementFinder finder(nullptr, system2);
        ASSERT_TRUE(wait_until([&] { return finder.refresh_now(kWindow, 30, 30); }));
        EXPECT_EQ(finder.child_rects_at(kWindow, 30, 30, 0, 0), std::vector<ElementRect>{window});
    }
}

TEST_F(FinderFixture, OneRequestInFlightAndTheNewestPointFollows)
{
    MSAAElementFinder finder(nullptr, system);
    // The gate has to close before the first point is tracked. Otherwise that request could finish
    // before the later points arrive, and nothing would be in flight to hold them back.
    system->close_gate();
    finder.track_point(kWindow, 30, 30);
    // The count rises while the gate is still closed, so it proves that the worker is inside the
    // first query.
    ASSERT_TRUE(wait_until([&] { return system->root_queries == 1; }));
    finder.track_point(kWindow, 110, 30);
    finder.track_point(kWindow, 111, 30);
    system->open_gate();
    ASSERT_TRUE(wait_until([&] { return finder.refresh_now(kWindow, 111, 30); }));
    // Queueing every point would give 3 here. The point at 110 was replaced by 111 before the
    // worker came free.
    EXPECT_EQ(system->root_queries, 2); // the first point, then only the newest
    EXPECT_EQ(finder.child_rects_at(kWindow, 111, 30, 0, 0), std::vector<ElementRect>{other_button});
}

TEST_F(FinderFixture, NothingAfterShutdown)
{
    MSAAElementFinder finder(nullptr, system);
    int updates = 0;
    QObject::connect(&finder, &MSAAElementFinder::cache_updated, [&] { ++updates; });
    system->close_gate();
    finder.track_point(kWindow, 30, 30);
    ASSERT_TRUE(wait_until([&] { return system->root_queries == 1; }));
    // The worker is still held at the gate, which this same thread opens on the next line. A
    // shutdown that waited for the worker would therefore hang here.
    finder.shutdown();
    system->open_gate();
    const int queries = system->root_queries;
    // Let the worker finish and anything posted arrive.
    wait_until([] { return false; }, 100);
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(finder.request_deep(kWindow, 30, 30), nullptr);
    EXPECT_TRUE(finder.child_rects_at(kWindow, 30, 30, 0, 0).empty());
    EXPECT_FALSE(finder.refresh_now(kWindow, 30, 30));
    // The calls above came back empty without reaching the accessibility system again.
    EXPECT_EQ(system->root_queries, queries);
}

} // namespace
} // namespace velqa
