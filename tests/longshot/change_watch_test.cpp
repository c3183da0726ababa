#include "longshot/change_watch.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace velqa {
namespace {

// A region whose answers the test scripts: polls are counted, changes armed one at a time.
struct ScriptedRegion final : ChangeRegion {
    struct Script {
        std::atomic<int> polls{0};
        std::atomic<int> pending_changes{0};
        std::atomic<int> made{0};
    };
    explicit ScriptedRegion(Script& s) : script(s) { ++script.made; }
    bool has_changed() override
    {
        ++script.polls;
        int pending = script.pending_changes.load();
        while (pending > 0 && !script.pending_changes.compare_exchange_weak(pending, pending - 1)) {
        }
        return pending > 0;
    }
    Script& script;
};

TEST(ChangeWatch, ReportsEachChangeOnce)
{
    ScriptedRegion::Script script;
    ChangeWatch watch(QRect(0, 0, 10, 10), [&](const QRect&) { return std::make_unique<ScriptedRegion>(script); });
    QSignalSpy changes(&watch, &ChangeWatch::changed);
    // Read on the test's thread only: a direct receiver is never called from the watch thread.
    std::vector<QThread*> threads;
    QObject::connect(&watch, &ChangeWatch::changed, [&] { threads.push_back(QThread::currentThread()); });
    watch.start();
    watch.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return script.polls >= 2; }, 5000));
    EXPECT_EQ(changes.size(), 0);
    script.pending_changes = 1;
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes.size() == 1; }, 5000));
    const int polls = script.polls;
    ASSERT_TRUE(QTest::qWaitFor([&] { return script.polls >= polls + 2; }, 5000));
    EXPECT_EQ(changes.size(), 1);
    EXPECT_EQ(threads, std::vector<QThread*>{watch.thread()});
    watch.stop();
    EXPECT_EQ(script.made, 1) << "start twice runs one thread";
}

TEST(ChangeWatch, StopWithoutAThreadReturnsAndAFailingRegionEndsTheThread)
{
    ChangeWatch idle(QRect(0, 0, 1, 1),
                     [](const QRect&) -> std::unique_ptr<ChangeRegion> { throw std::runtime_error("no screen"); });
    idle.stop();
    QSignalSpy changes(&idle, &ChangeWatch::changed);
    idle.start();
    idle.stop();
    EXPECT_EQ(changes.size(), 0);
}

} // namespace
} // namespace velqa
