// The input engine's decision tables, driven through a scripted platform: each case is a setup
// and a sequence of inputs with the expected swallow decision and engine events.

#include "input/hub/input_engine.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <set>
#include <sstream>
#include <stdexcept>

namespace velqa::input {
namespace {

// Replays short text commands against the input engine and compares, step by step, whether the
// input was swallowed and which events came out. A runner parses a command, calls the engine with
// a scripted platform that supplies key state, and renders the resulting events as strings. Engine
// and platform live as long as their runner, because held keys, gesture serials and pending
// positions carry over from one step to the next. The tests after the table call the engine
// directly for failures, binding rules, reconfiguration, shutdown and the swallow plan.
class ScriptPlatform : public Platform {
  public:
    bool key_down(unsigned vk) override
    {
        // Lets a test raise an exception from inside the engine's own processing, at the point
        // where it queries a key.
        if (throw_on_key_state)
            throw std::runtime_error("key state unavailable");
        return down.count(vk) != 0;
    }
    // Counts the request before returning, so a failing one is counted too. An empty result means
    // success; a text is the error the engine should report.
    std::optional<std::string> mask_modifier_menu() override
    {
        ++mask_requests;
        return mask_error;
    }
    // Keys the platform reports as held. The runner maintains it for scripted steps; tests that
    // bypass the runner fill it themselves.
    std::set<unsigned> down;
    int mask_requests = 0;
    std::optional<std::string> mask_error;
    bool throw_on_key_state = false;
};

// Gives an event a compact text, so that a failed comparison can be read directly. A kind missing
// from the switch would render as an empty string.
std::string render(const Event& e)
{
    std::ostringstream s;
    switch (e.kind) {
    case EventKind::gesture_start:
        s << "start " << e.serial << " " << e.x << "," << e.y;
        break;
    case EventKind::gesture_finish:
        s << "finish " << e.serial << " " << e.x << "," << e.y;
        break;
    case EventKind::gesture_cancel:
        s << "cancel " << e.serial;
        break;
    case EventKind::gesture_moved:
        s << "moved " << e.serial;
        break;
    case EventKind::side_button:
        // The cast makes the button print as a number even when its type is character-sized.
        s << "side " << int(e.button);
        break;
    case EventKind::hotkey:
        s << "hotkey " << e.text;
        break;
    case EventKind::captured_chord:
        // std::hex stays in force for later integers on the stream, so the decimal modifiers go
        // first: Win+V gives "captured 8 56", with 56 in hex.
        s << "captured " << int(e.modifiers) << " " << std::hex << e.vk;
        break;
    case EventKind::wheel:
        s << "wheel " << e.text << " " << e.delta;
        break;
    case EventKind::key:
        s << "key " << e.text << " " << std::hex << e.vk << (e.pressed ? " down" : " up");
        break;
    case EventKind::foreground:
        s << "foreground " << e.hwnd;
        break;
    case EventKind::mouse_button:
        s << "button " << e.text << " " << int(e.button) << (e.pressed ? " down" : " up");
        break;
    case EventKind::mouse_captured:
        // For captured mouse events the serial field carries the input's timestamp, hence the "t"
        // prefix.
        s << "captured-mouse " << e.text << " " << int(e.modifiers) << " " << int(e.button)
          << (e.pressed ? " down " : " up ") << e.x << "," << e.y << " t" << e.serial;
        break;
    case EventKind::pointer_moved:
        s << "pointer " << e.text;
        break;
    case EventKind::failure:
        s << "failure " << e.text;
        break;
    }
    return s.str();
}

// Left and right Ctrl have separate codes so that cases can hold both and release one at a time.
const std::map<std::string, unsigned>& key_names()
{
    static const std::map<std::string, unsigned> names = {
        {"ctrl", 0xA2}, {"rctrl", 0xA3}, {"shift", 0xA0}, {"alt", 0xA4},   {"win", 0x5B},
        {"esc", 0x1B},  {"a", 0x41},     {"v", 0x56},     {"print", 0x2C}, {"mask", 0xE8},
    };
    return names;
}

// These numbers also serve as bit positions in side button masks, where x1 is 1u << 3.
const std::map<std::string, unsigned char>& button_names()
{
    static const std::map<std::string, unsigned char> names = {
        {"left", 0}, {"middle", 1}, {"right", 2}, {"x1", 3}, {"x2", 4}};
    return names;
}

// One input line: "down KEY", "up KEY", "press BUTTON X Y", "release BUTTON X Y", "move X Y",
// "wheel DELTA X Y", or an engine call: "take_position N", "take_pointer NAME", "cancel",
// "accepts N", "foreground H". Results of calls appear as events ("position 3,4", "none", "true").
struct Step {
    std::string input;
    // The default suits inputs that pass through and also the engine calls, for which feed returns
    // false.
    bool swallowed = false;
    // Order counts: engine events first, then the results of calls and "mask" entries.
    std::vector<std::string> events = {};
};

struct Case {
    const char* name;
    // Runs once before the first step; events it causes are discarded.
    std::function<void(Engine&, Events&)> setup;
    std::vector<Step> steps;
};

class Runner {
  public:
    void run(const Case& c)
    {
        Events ignored;
        c.setup(engine, ignored);
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.input);
            Events out;
            const bool swallowed = feed(step.input, out);
            std::vector<std::string> rendered;
            for (const Event& e : out)
                rendered.push_back(render(e));
            // Call results are collected apart from engine events, so their place at the end says
            // nothing about when they happened during the step.
            rendered.insert(rendered.end(), results.begin(), results.end());
            // Without this, a "mask" or "position" entry would show up again in the next step.
            results.clear();
            // Both checks are non-fatal, so the remaining steps still run and a failure shows its
            // consequences.
            EXPECT_EQ(swallowed, step.swallowed);
            EXPECT_EQ(rendered, step.events);
        }
    }

    // Turns one command line into one engine call and returns the swallow decision. Engine events
    // go to out, while answers of query calls and mask requests go to results.
    bool feed(const std::string& line, Events& out)
    {
        std::istringstream in(line);
        std::string verb;
        in >> verb;
        if (verb == "down" || verb == "up") {
            std::string key;
            in >> key;
            // A misspelled key name makes at() throw, which fails the test instead of sending key
            // 0.
            const unsigned vk = key_names().at(key);
            const int masks_before = platform.mask_requests;
            // The engine is called before the key set changes, so during "up ctrl" the platform
            // still reports Ctrl as held. Updating the set first would present the engine with a
            // different state from the one these cases describe.
            const bool swallowed = engine.process_key({vk, verb == "down"}, platform, out);
            if (verb == "down")
                platform.down.insert(vk);
            else
                platform.down.erase(vk);
            // One entry per request made during this call, so an unwanted second masking would be
            // noticed.
            for (int i = masks_before; i < platform.mask_requests; ++i)
                results.push_back("mask");
            return swallowed;
        }
        MouseInput m;
        if (verb == "press" || verb == "release") {
            std::string button;
            in >> button >> m.x >> m.y;
            m.kind = verb == "press" ? MouseKind::press : MouseKind::release;
            m.button = button_names().at(button);
            // A fixed value that comes back as "t77" in captured mouse events, proving that the
            // timestamp is passed along.
            m.timestamp = 77;
            return engine.process_mouse(m, platform, out);
        }
        // No kind is set here: a default MouseInput has to be a move.
        if (verb == "move") {
            in >> m.x >> m.y;
            return engine.process_mouse(m, platform, out);
        }
        if (verb == "wheel") {
            m.kind = MouseKind::wheel;
            in >> m.delta >> m.x >> m.y;
            return engine.process_mouse(m, platform, out);
        }
        if (verb == "take_position" || verb == "take_pointer") {
            std::optional<std::pair<int, int>> p;
            if (verb == "take_position") {
                quint64 n = 0;
                in >> n;
                p = engine.take_position(n);
            } else {
                std::string name;
                in >> name;
                p = engine.take_pointer(name);
            }
            // "none" means there was nothing to take, either because the name or serial has no
            // pending position or because it was already taken.
            results.push_back(p ? "position " + std::to_string(p->first) + "," + std::to_string(p->second) : "none");
            return false;
        }
        if (verb == "accepts") {
            quint64 n = 0;
            in >> n;
            results.push_back(engine.accepts(n) ? "true" : "false");
            return false;
        }
        if (verb == "cancel") {
            // Cancelling reports through the event list, unlike the queries above.
            engine.cancel_gesture(out);
            return false;
        }
        if (verb == "foreground") {
            quint64 h = 0;
            in >> h;
            engine.process_foreground(h, out);
            return false;
        }
        // Keeps a mistyped verb from passing as a step that did nothing.
        ADD_FAILURE() << "unknown step " << line;
        return false;
    }

    Engine engine;
    ScriptPlatform platform;
    std::vector<std::string> results;
};

// Builds a setup function for cases that need just gestures. The bindings are captured by value
// because the parameter is gone by the time the setup runs.
auto gestures(std::vector<Binding> bindings)
{
    return [bindings](Engine& e, Events& out) { e.configure_gestures(bindings, true, out); };
}

// A step with just its input passes through without events. Moves are coalesced: in the first case
// 11,21 announces "moved 1", 12,22 stays silent, and take_position 1 returns the latest point,
// 12,22, after which the next move announces again. Asking with serial 2 returns nothing. A
// release whose press was swallowed is swallowed too, even after Escape, a modifier release or an
// explicit cancel ended the gesture; otherwise other programs would see a release without a press.
// With both Ctrl keys held, the gesture ends when the last one goes up.
const std::vector<Case>& cases()
{
    static const std::vector<Case> all = {
        {"GestureStartsAtPressWithExactModifiers",
         gestures({{kCtrl, 0}}),
         {{"down ctrl"},
          {"press left 10 20", true, {"start 1 10,20"}},
          {"move 11 21", false, {"moved 1"}},
          {"move 12 22"},
          {"take_position 1", false, {"position 12,22"}},
          {"move 13 23", false, {"moved 1"}},
          {"take_position 2", false, {"none"}},
          {"release left 30 40", true, {"finish 1 30,40"}},
          {"accepts 1", false, {"true"}},
          {"up ctrl"}}},
        {"ExtraModifierDoesNotStartGesture",
         gestures({{kCtrl, 0}}),
         {{"down ctrl"}, {"down shift"}, {"press left 1 1"}, {"release left 1 1"}}},
        {"WheelSwallowedOnlyDuringGesture",
         gestures({{kCtrl, 0}}),
         {{"wheel 120 0 0"},
          {"down ctrl"},
          {"press left 0 0", true, {"start 1 0,0"}},
          {"wheel -120 0 0", true},
          {"press right 0 0", true},
          {"release right 0 0", true},
          {"release left 0 0", true, {"finish 1 0,0"}},
          {"wheel 120 0 0"}}},
        {"EscapeCancelsGestureAndIsSwallowedBothWays",
         gestures({{kCtrl, 0}}),
         {{"down esc"},
          {"up esc"},
          {"down ctrl"},
          {"press left 5 6", true, {"start 1 5,6"}},
          {"down esc", true, {"cancel 1"}},
          {"accepts 1", false, {"false"}},
          {"up esc", true},
          {"release left 5 6", true},
          {"down esc"}}},
        {"ReleasingGestureModifierCancels",
         gestures({{kCtrl, 0}}),
         {{"down ctrl"},
          {"down rctrl"},
          {"press left 1 2", true, {"start 1 1,2"}},
          {"up rctrl"},
          {"up ctrl", false, {"cancel 1"}},
          {"release left 1 2", true}}},
        {"WinGestureMasksTheWinRelease",
         gestures({{kWin, 0}}),
         {{"down win"},
          {"press left 0 0", true, {"start 1 0,0"}},
          {"release left 0 0", true, {"finish 1 0,0"}},
          {"up win", false, {"mask"}}}},
        {"CancelInvalidatesButKeepsHeldButton",
         gestures({{kAlt, 2}}),
         {{"down alt"},
          {"press right 0 0", true, {"start 1 0,0"}},
          {"cancel", false, {"cancel 1"}},
          {"release right 0 0", true},
          {"accepts 1", false, {"false"}},
          {"press right 0 0", true, {"start 2 0,0"}},
          {"accepts 2", false, {"true"}}}},
        {"HookHotkeySwallowsPressRepeatsAndRelease",
         [](Engine& e, Events&) { e.bind_hotkey("hotkey-1", kCtrl, 0x41); },
         {{"down ctrl"}, {"down a", true, {"hotkey hotkey-1"}}, {"down a", true}, {"up a", true}, {"up ctrl"}}},
        {"KeyHeldBeforeModifierIsNoHotkey",
         [](Engine& e, Events&) { e.bind_hotkey("hotkey-1", kCtrl, 0x41); },
         {{"down a"}, {"down ctrl"}, {"down a"}, {"up a"}}},
        {"AltHotkeyMasksAltRelease",
         [](Engine& e, Events&) { e.bind_hotkey("h", kAlt, 0x41); },
         {{"down alt"}, {"down a", true, {"hotkey h"}}, {"up a", true}, {"up alt", false, {"mask"}}}},
        {"KeyCaptureTakesWinChordsAndPrint",
         [](Engine& e, Events&) { e.configure_key_capture(true); },
         {{"down win"},
          {"down v", true, {"captured 8 56"}},
          {"down v", true},
          {"up v", true},
          {"up win", false, {"mask"}},
          {"down ctrl"},
          {"down v"},
          {"up v"},
          {"up ctrl"},
          {"down print", true, {"captured 0 2c"}},
          {"up print", true},
          {"down mask"},
          {"up mask"}}},
        {"SideButtonsReportAndSwallowListed",
         [](Engine& e, Events&) {
             // The mask lists x1 alone: both side buttons report a "side" event, but x2 still
             // passes through.
             e.configure_side_buttons(true, 1u << 3, false);
             // The watcher hears of x2 but not of x1, whose press and release were swallowed.
             e.watch_mouse("w");
         },
         {{"press x1 0 0", true, {"side 3"}},
          {"release x1 0 0", true},
          {"press x2 0 0", false, {"side 4", "button w 4 down"}},
          {"release x2 0 0", false, {"button w 4 up"}}}},
        {"SideButtonsDisabledReportNothing",
         [](Engine& e, Events&) { e.watch_mouse("w"); },
         {{"press x1 0 0", false, {"button w 3 down"}}}},
        {"MouseCaptureInsideBoundsOnly",
         [](Engine& e, Events&) {
             MouseCapture c;
             // The far edge is outside: a press at x = 100 passes, one at 99,99 is taken.
             c.bounds = {0, 0, 100, 100};
             // A press at 15,15 lies in this hole and passes although it is within the bounds.
             c.exclusions = {{10, 10, 20, 20}};
             // Left button without modifiers, so the right press at 50,50 passes. Once a press is
             // captured its release follows wherever it happens, here at 500,500.
             c.buttons = {{0, 0}};
             e.capture_mouse("scroll", c);
             // An empty capture under another name must leave "scroll" in force.
             e.capture_mouse("other", std::nullopt);
         },
         {{"press left 100 50"},
          {"release left 100 50"},
          {"press left 15 15"},
          {"release left 15 15"},
          {"press left 99 99", true, {"captured-mouse scroll 0 0 down 99,99 t77"}},
          {"release left 500 500", true, {"captured-mouse scroll 0 0 up 500,500 t77"}},
          {"press right 50 50"}}},
        {"PointerWatchersWaitForTakePointer",
         [](Engine& e, Events&) {
             // Each watcher has its own pending state. The move to 1,1 notifies both and the one
             // to 2,2 neither; after "a" takes 2,2, the move to 3,3 notifies "a" again, while "b"
             // is still waiting and later takes the newest point, 3,3.
             e.watch_mouse("a");
             e.watch_mouse("b");
         },
         {{"move 1 1", false, {"pointer a", "pointer b"}},
          {"move 2 2"},
          {"take_pointer a", false, {"position 2,2"}},
          {"move 3 3", false, {"pointer a"}},
          {"take_pointer b", false, {"position 3,3"}},
          {"take_pointer b", false, {"none"}}}},
        {"WheelWatcherRectangle",
         [](Engine& e, Events&) {
             // The wheel at 50,5 is outside this rectangle, so it reaches just the watcher without
             // one. Watching never swallows in these steps.
             e.watch_wheel("inside", Rect{0, 0, 10, 10});
             e.watch_wheel("all", std::nullopt);
         },
         {{"wheel 120 5 5", false, {"wheel inside 120", "wheel all 120"}},
          {"wheel -120 50 5", false, {"wheel all -120"}}}},
        {"KeyWatcherSeesSwallowedEscape",
         [](Engine& e, Events& out) {
             e.configure_gestures({{kCtrl, 0}}, true, out);
             e.watch_keys("k", {0x1B});
             // Registering the same name again replaces its key list: Escape is reported once, not
             // twice, and A is now included.
             e.watch_keys("k", {0x1B, 0x41});
         },
         {{"down ctrl"},
          {"press left 0 0", true, {"start 1 0,0"}},
          {"down esc", true, {"cancel 1", "key k 1b down"}},
          {"up esc", true, {"key k 1b up"}},
          {"down a", false, {"key k 41 down"}}}},
        {"OneForegroundEventForTwoWatchers",
         [](Engine& e, Events&) {
             e.watch_foreground("a");
             // Both watchers share a single event, which names no watcher.
             e.watch_foreground("b");
         },
         {{"foreground 42", false, {"foreground 42"}}}},
    };
    return all;
}

TEST(InputEngine, FollowsDecisionTables)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        // A new runner per case makes gesture serials start at 1 again and leaves no held keys
        // behind.
        Runner runner;
        runner.run(c);
    }
}

// An exception raised while a key is processed must not leave the engine. It drops gestures and
// hotkeys, reports the failure and lets the key through, so that the user's input isn't blocked.
TEST(InputEngine, FailureInsideProcessingResetsAndPasses)
{
    Runner r;
    Events out;
    r.engine.configure_gestures({{kCtrl, 0}}, true, out);
    r.engine.bind_hotkey("h", kCtrl, 0x41);
    r.engine.watch_mouse("w");
    // Left Ctrl is set directly, as no scripted step does it here; without it the press below
    // starts no gesture.
    r.platform.down.insert(0xA2);
    ASSERT_TRUE(r.engine.process_mouse({MouseKind::press, 0, 0, false, 0, 0, 0}, r.platform, out));
    r.platform.throw_on_key_state = true;
    // The engine appends to the list, so the start event has to go before the failure's own events
    // can be compared.
    out.clear();
    EXPECT_FALSE(r.engine.process_key({0x41, true}, r.platform, out));
    std::vector<std::string> rendered;
    for (const Event& e : out)
        rendered.push_back(render(e));
    // The running gesture is cancelled before the failure is reported, and the text is a general
    // one, not the exception's message.
    EXPECT_EQ(rendered, (std::vector<std::string>{"cancel 1", "failure input hook failed"}));
    r.platform.throw_on_key_state = false;
    // Gestures and hotkeys are gone, watchers stay.
    out.clear();
    // Ctrl is still held, so this press would start a gesture if the binding had survived.
    EXPECT_FALSE(r.engine.process_mouse({MouseKind::press, 0, 0, false, 0, 0, 0}, r.platform, out));
    EXPECT_FALSE(r.engine.process_key({0x41, true}, r.platform, out));
    // The mouse watcher registered above still needs the hooks.
    EXPECT_TRUE(r.engine.needs_input_hooks());
}

// A mask request that returns an error text isn't an exception: the text itself becomes the
// failure event.
TEST(InputEngine, MaskErrorBecomesFailureEvent)
{
    Runner r;
    Events out;
    r.engine.configure_gestures({{kWin, 0}}, true, out);
    r.platform.mask_error = "mask failed";
    r.platform.down.insert(0x5B);
    r.engine.process_mouse({MouseKind::press, 0, 0, false, 0, 0, 0}, r.platform, out);
    // Finishing a gesture bound to Win is what makes the later release of Win request masking.
    r.engine.process_mouse({MouseKind::release, 0, 0, false, 0, 0, 0}, r.platform, out);
    out.clear();
    r.engine.process_key({0x5B, false}, r.platform, out);
    // Fatal on purpose: the next line indexes the list.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(render(out[0]), "failure mask failed");
}

TEST(InputEngine, BindHotkeyRules)
{
    struct Row {
        unsigned char modifiers;
        unsigned vk;
        bool accepted;
    };
    // Print may stand alone, a letter may not. A modifier key can't be the main key, whether given
    // as left Ctrl, 0xA2, or as the general Ctrl code, 0x11.
    const Row rows[] = {
        {0, 0x2C, true}, {0, 0x41, false}, {kCtrl, 0xA2, false}, {kCtrl, 0x11, false}, {kWin | kShift, 0x53, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.vk);
        // A new engine for each row keeps one binding of "id" from affecting the next.
        Engine e;
        EXPECT_EQ(e.bind_hotkey("id", row.modifiers, row.vk), row.accepted);
    }
    Engine e;
    ASSERT_TRUE(e.bind_hotkey("id", kCtrl, 0x41));
    EXPECT_FALSE(e.bind_hotkey("id", 0, 0x41)); // the refused rebind has still dropped the old one
    // With the old binding dropped and the new one refused, nothing is registered that needs
    // hooks.
    EXPECT_FALSE(e.needs_input_hooks());
}

TEST(InputEngine, ConfigureGesturesValidityAndContinuity)
{
    Runner r;
    Events out;
    // A repeated binding is accepted.
    EXPECT_TRUE(r.engine.configure_gestures({{kCtrl, 0}, {kCtrl, 0}}, true, out));
    r.platform.down.insert(0xA2);
    r.engine.process_mouse({MouseKind::press, 0, 0, false, 0, 0, 0}, r.platform, out);
    ASSERT_TRUE(r.engine.dragging());
    out.clear();
    // The earlier list had this binding twice, so duplicates don't count as a difference; a list
    // seen as changed would have cancelled the running gesture.
    EXPECT_TRUE(r.engine.configure_gestures({{kCtrl, 0}}, true, out)); // same list: goes on
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(r.engine.dragging());
    // An empty list is reported as false and ends the gesture that was running.
    EXPECT_FALSE(r.engine.configure_gestures({}, true, out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(render(out[0]), "cancel 1");
    EXPECT_FALSE(r.engine.configure_gestures({{kCtrl | kShift | kAlt, 0}}, true, out));
    // The binding of gesture 1 can still be looked up after its cancellation and two
    // reconfigurations; serial 2 was never given out.
    EXPECT_EQ(r.engine.gesture_binding(1), (std::optional<Binding>{{kCtrl, 0}}));
    EXPECT_EQ(r.engine.gesture_binding(2), std::nullopt);
}

// Shutdown can't be undone: it cancels the running gesture, and later registrations are refused or
// have no effect.
TEST(InputEngine, ShutdownStopsForGood)
{
    Runner r;
    Events out;
    r.engine.configure_gestures({{kCtrl, 0}}, true, out);
    r.platform.down.insert(0xA2);
    r.engine.process_mouse({MouseKind::press, 0, 0, false, 0, 0, 0}, r.platform, out);
    out.clear();
    r.engine.shutdown(out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(render(out[0]), "cancel 1");
    EXPECT_FALSE(r.engine.accepts(1));
    EXPECT_FALSE(r.engine.bind_hotkey("h", kCtrl, 0x41));
    // Neither this call nor the next may bring the hooks back.
    r.engine.configure_gestures({{kCtrl, 0}}, true, out);
    r.engine.configure_key_capture(true);
    EXPECT_FALSE(r.engine.needs_input_hooks());
    // Unlike after a plain cancel, the held button is forgotten, so its release passes although
    // its press was swallowed.
    EXPECT_FALSE(r.engine.process_mouse({MouseKind::release, 0, 0, false, 0, 0, 0}, r.platform, out));
}

// The plan lists what the engine may swallow, and it depends on the current state as well as on
// the registrations.
TEST(InputEngine, SwallowPlanFollowsRegistrations)
{
    Runner r;
    Events out;
    EXPECT_TRUE(r.engine.swallow_plan().keys.empty());
    r.engine.bind_hotkey("h", kCtrl | kShift, 0x43);
    r.engine.configure_gestures({{kCtrl, 0}}, true, out);
    r.engine.configure_side_buttons(true, 1u << 4, false);
    SwallowPlan plan = r.engine.swallow_plan();
    EXPECT_EQ(plan.keys, (std::vector<SwallowPlan::Key>{{kCtrl | kShift, 0x43, false}}));
    // The gesture's entry carries its modifiers and comes before the side button taken from the
    // mask.
    EXPECT_EQ(plan.buttons, (std::vector<SwallowPlan::Button>{{kCtrl, 0, false}, {0, 4, true}}));
    r.platform.down.insert(0xA2);
    r.engine.process_mouse({MouseKind::press, 0, 0, false, 0, 0, 0}, r.platform, out);
    // A plan is a snapshot, so it has to be fetched again once the gesture has started.
    plan = r.engine.swallow_plan();
    EXPECT_EQ(plan.keys.back(), (SwallowPlan::Key{0, 0x1B, false})); // Escape, while the gesture runs
}

} // namespace
} // namespace velqa::input
