// Start at sign-in: the combination of the start-up entry and the administrator task, and the
// switch of a packaged install's startup task.
#include "app/start_at_sign_in.h"
#include "platform/fake/fake_elevation.h"
#include "tests/support/test_env.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSemaphore>
#include <gtest/gtest.h>

using namespace velqa;
using platform::FakeElevation;
using platform::ToolRun;
using startup_task::State;

namespace {

// The value untouched tells a callback that never ran from one that ran with false. A plain bool
// would merge the two, and the cases below expect both outcomes.
enum class Entry { untouched, on, off };

} // namespace

// Each row runs the real combination logic against a scripted elevation layer, then checks three
// effects: the returned value, what the entry callback was told, and which scheduler command
// changed something.
TEST(ApplyStartupMode, CombinesEntryAndTask)
{
    const struct {
        const char* name;
        bool a, b, m, elevated;
        bool task_matches; // the task exists and points to this program
        // Exit codes the fake scheduler gives to a creation and to a deletion; 0 is success, and
        // the failing rows use 1.
        int create_code, delete_code;
        bool result;
        Entry entry;
        const char* changed; // the scheduler operation that ran, if any
    } cases[] = {
        {"admin asked, not elevated, was on", true, true, true, false, true, 0, 0, true, Entry::untouched, ""},
        {"admin asked, not elevated, was off", true, true, false, false, false, 0, 0, false, Entry::untouched, ""},
        {"admin kept, task in place", true, true, true, true, true, 0, 0, true, Entry::off, ""},
        {"admin asked, task created", true, true, false, true, false, 0, 0, true, Entry::off, "/Create"},
        {"admin asked, creation fails", true, true, false, true, false, 1, 0, false, Entry::on, "/Create"},
        {"admin off, task cannot go", true, false, true, true, true, 0, 1, true, Entry::off, "/Delete"},
        {"admin off, task removed", true, false, true, true, true, 0, 0, false, Entry::on, "/Delete"},
        {"admin off, not elevated", true, false, true, false, true, 0, 0, true, Entry::on, ""},
        {"nothing at sign-in", false, false, false, false, false, 0, 0, false, Entry::off, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each row, so its list of calls holds this row's commands alone.
        FakeElevation fake;
        fake.fake_state = c.elevated ? ELEVATION_ELEVATED : ELEVATION_CAN_ELEVATE;
        // Stands in for the scheduler tool and chooses its answer by the first argument. A query
        // succeeds with XML that names the fake's own executable when the task is to match, and
        // otherwise fails with code 1 and no output.
        fake.answer = [&](const QStringList& args, bool) -> ToolRun {
            if (args[0] == "/Query")
                return c.task_matches
                           ? ToolRun{0, "<Task><Command>" + fake.fake_executable.toUtf8() + "</Command></Task>"}
                           : ToolRun{1, {}};
            return {args[0] == "/Create" ? c.create_code : c.delete_code, {}};
        };
        AdminTask task(fake);
        Entry entry = Entry::untouched;
        // In the row "admin asked, creation fails", /Create answers 1, so the result is false and
        // the entry is switched on in the task's place. In "admin off, task cannot go", /Delete
        // answers 1, so the result stays true and the entry goes off while the task remains.
        const bool result =
            apply_startup_mode(c.a, c.b, c.m, false, task, [&](bool on) { entry = on ? Entry::on : Entry::off; });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(entry, c.entry);
        QString changed;
        // Queries change nothing and may run in any row, so they are left out of the comparison.
        for (const auto& call : fake.calls)
            if (call.args[0] != "/Query")
                changed = call.args[0];
        EXPECT_EQ(changed, QString(c.changed));
    }
}

TEST(StartupTaskState, NamesLocksAndMessages)
{
    // Locked and enabled are independent: EnabledByPolicy is both. A locked state need not carry a
    // message either, as Unavailable shows.
    const struct {
        State state;
        const char* name;
        bool locked, enabled, message;
    } cases[] = {
        {State::Disabled, "Disabled", false, false, false},
        {State::DisabledByUser, "DisabledByUser", true, false, true},
        {State::Enabled, "Enabled", false, true, false},
        {State::DisabledByPolicy, "DisabledByPolicy", true, false, true},
        {State::EnabledByPolicy, "EnabledByPolicy", true, true, true},
        {State::Unavailable, "Unavailable", true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(startup_task::state_name(c.state), c.name);
        EXPECT_EQ(startup_task::is_locked(c.state), c.locked);
        EXPECT_EQ(startup_task::is_enabled(c.state), c.enabled);
        EXPECT_EQ(!startup_task::state_message(c.state).isEmpty(), c.message);
    }
    // Numbers outside the known states, above or below, fall back to Unavailable, which is locked
    // and not enabled.
    EXPECT_EQ(startup_task::state_from_value(7), State::Unavailable);
    EXPECT_EQ(startup_task::state_from_value(-1), State::Unavailable);
    EXPECT_EQ(startup_task::state_from_value(3), State::DisabledByPolicy);
    // Without a package there is no task to ask.
    EXPECT_EQ(startup_task::query_state(), State::Unavailable);
}

namespace {

struct SwitchHarness {
    std::vector<State> reported;
    // Atomic because the switch may call the counted functions on another thread than the test's.
    std::atomic<int> runs{0};

    // Processes events while it waits, since a run's completion reaches the switch through the
    // event loop. Returns false if fewer than count reports have come after five seconds.
    bool wait_for_reports(std::size_t count)
    {
        QDeadlineTimer deadline(5000);
        while (reported.size() < count && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        return reported.size() >= count;
    }
    void watch(StartupTaskSwitch& s)
    {
        // Without a context object the lambda runs directly in the emitting thread. It captures
        // this, so a harness must outlive the switch it watches; the tests declare the harness
        // first.
        QObject::connect(&s, &StartupTaskSwitch::state_changed, [this](State state) { reported.push_back(state); });
    }
};

} // namespace

TEST(StartupTaskSwitch, LockedStateSpringsBackWithoutRunning)
{
    SwitchHarness h;
    // The functions are, in order, the query, the enabling and the disabling. All three raise the
    // same counter, so one unwanted run of any of them shows.
    StartupTaskSwitch sw(nullptr, {[&] {
                                       ++h.runs;
                                       return State::DisabledByUser;
                                   },
                                   [&] {
                                       ++h.runs;
                                       return State::Enabled;
                                   },
                                   [&] {
                                       ++h.runs;
                                       return State::Disabled;
                                   }});
    h.watch(sw);
    sw.set_enabled(true); // nothing known yet: ignored
    EXPECT_EQ(h.runs, 0);
    sw.refresh();
    ASSERT_TRUE(h.wait_for_reports(1));
    sw.set_enabled(true);
    // The second report is checked without processing events, so the refused request has to emit
    // it before set_enabled returns. It repeats the unchanged state, which lets a control that was
    // already flipped go back.
    EXPECT_EQ(h.reported, (std::vector<State>{State::DisabledByUser, State::DisabledByUser}));
    EXPECT_EQ(h.runs, 1);
    EXPECT_FALSE(sw.busy());
}

TEST(StartupTaskSwitch, AnOlderRunNeverOverwritesANewerOne)
{
    SwitchHarness h;
    // Starts with no permits, so the query that acquires it stays blocked until the release
    // further down.
    QSemaphore slow_refresh_may_end;
    std::atomic<int> queries{0};
    std::atomic<bool> slow_refresh_ended{false};
    StartupTaskSwitch sw(nullptr, {[&] {
                                       // The post-increment yields the old value: the first
                                       // refresh sees 0 and returns at once, the second sees 1 and
                                       // blocks.
                                       if (queries++ == 1) {
                                           slow_refresh_may_end.acquire();
                                           slow_refresh_ended = true;
                                       }
                                       return State::Disabled;
                                   },
                                   [] { return State::Enabled; }, [] { return State::Disabled; }});
    h.watch(sw);
    sw.refresh();
    ASSERT_TRUE(h.wait_for_reports(1));
    sw.refresh();         // blocks on its thread
    sw.set_enabled(true); // newer: its result wins
    EXPECT_TRUE(sw.busy());
    sw.refresh(); // skipped while the request runs
    // The second report must come from the enabling while the older query is still blocked, so a
    // request cannot be queued behind a running refresh.
    ASSERT_TRUE(h.wait_for_reports(2));
    EXPECT_EQ(sw.state(), State::Enabled);
    EXPECT_FALSE(sw.busy());
    slow_refresh_may_end.release();
    QDeadlineTimer deadline(5000);
    // The flag is set just before the query returns, so its end does not yet mean that the
    // completion was delivered; the further wait below covers that.
    while (!slow_refresh_ended && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    QDeadlineTimer delivery(300); // room for its completion to arrive, and be dropped
    while (!delivery.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    // A stale result let through would add a third report, Disabled, after Enabled.
    EXPECT_EQ(h.reported, (std::vector<State>{State::Disabled, State::Enabled}));
    // The first refresh and the blocked one; the refresh skipped during the request would have
    // made it three.
    EXPECT_EQ(queries, 2);
}

TEST(ApplyStartupMode, OnThisSystemTheEntryAloneDecides)
{
    velqa::test::Sandbox sandbox; // the entry itself is never written under the sandbox
    EXPECT_EQ(elevation_state(), ELEVATION_STANDARD);
    // In these three calls the result equals the third argument: without elevation, asking for
    // administrator start neither turns it on nor off.
    EXPECT_FALSE(apply_startup_mode(true, true, false, false));
    EXPECT_TRUE(apply_startup_mode(true, true, true, false));
    EXPECT_FALSE(apply_startup_mode(true, false, false, false));
    EXPECT_FALSE(hand_over_to_elevated_instance(100, 5000));
    EXPECT_FALSE(repair_admin_task());
}
