// The game-mode monitor reports only changes, and stopping always ends in "no game".
#include "app/game_mode_monitor.h"

#include <gtest/gtest.h>

namespace velqa {
namespace {

// Wraps a GameModeMonitor whose first source reads the game flag and whose other two return null,
// so a test sets game, calls start or stop, and reads what was emitted. Every changed signal is
// appended to seen in order, repeats included. The lambdas capture this, so a Monitor has to stay
// where it was constructed.
struct Monitor {
    Monitor()
        : monitor(GameModeMonitor::Sources{[this] { return game; }, [] { return nullptr; }, [] { return nullptr; }},
                  nullptr)
    {
        QObject::connect(&monitor, &GameModeMonitor::changed, [this](bool on) { seen << on; });
    }
    QList<bool> reports() const { return seen; }
    bool game = false;
    GameModeMonitor monitor;
    QList<bool> seen;
};

TEST(GameModeMonitor, StartTestsAtOnceAndReportsOnlyChanges)
{
    Monitor m;
    m.game = true;
    m.monitor.start();
    EXPECT_TRUE(m.monitor.is_running());
    EXPECT_EQ(m.reports(), QList<bool>{true});
    m.monitor.start(); // already running, state unchanged
    EXPECT_EQ(m.reports(), QList<bool>{true});
    m.game = false;
    // A start on a running monitor still tests the source: game is now false, so the list grows
    // from {true} to {true, false}.
    m.monitor.start(); // already running, state changed
    EXPECT_EQ(m.reports(), (QList<bool>{true, false}));
}

TEST(GameModeMonitor, StoppingEndsInNoGame)
{
    struct Case {
        bool game_at_start;
        QList<bool> expected;
    };
    // Without a game the state never leaves false, so neither start nor stop has a change to
    // report.
    const Case cases[] = {{true, {true, false}}, {false, {}}};
    for (const Case& c : cases) {
        Monitor m;
        m.game = c.game_at_start;
        m.monitor.start();
        m.monitor.stop();
        EXPECT_FALSE(m.monitor.is_running());
        EXPECT_FALSE(m.monitor.is_active());
        EXPECT_EQ(m.reports(), c.expected) << "game at start " << c.game_at_start;
        m.monitor.stop(); // stopping again changes nothing
        EXPECT_EQ(m.reports(), c.expected);
    }
}

} // namespace
} // namespace velqa
