// The X11 backend on the test desktop, observed through a connection of the test's own.
#include "platform/window_system.h"
#include "tests/support/wait_until.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace velqa::platform {
namespace {

using test::wait_until;

// Drives the window backend through real Qt widgets and external programs, then reads the outcome
// back from the X server over a separate connection. The fixture makes a fresh backend and
// observer for each test and skips the body where the backend is unavailable. Tests show a widget,
// take its X window id, call the backend, and compare the observer's answer with what was asked.
// State that the window manager changes in its own time is polled with wait_until, while checks
// without a wait require the effect to be there once the call has returned.
class Observer {
  public:
    // A null display name makes xcb use the DISPLAY variable. The preferred screen number is not
    // asked for, so root_ is the root of the first screen.
    Observer() : conn_(xcb_connect(nullptr, nullptr))
    {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data->root;
    }
    ~Observer() { xcb_disconnect(conn_); }

    // The 0 is only_if_exists: a name nobody has interned yet is created, so a result of 0 means
    // that the request failed.
    xcb_atom_t atom(const char* name)
    {
        auto* reply = xcb_intern_atom_reply(conn_, xcb_intern_atom(conn_, 0, std::strlen(name), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : 0;
        std::free(reply);
        return value;
    }

    // An empty result covers a missing property, one of another type, one with no items and a
    // failed request; callers cannot tell these apart. At most 256 values are read.
    std::vector<uint32_t> property(xcb_window_t window, const char* name, xcb_atom_t type)
    {
        auto* reply =
            xcb_get_property_reply(conn_, xcb_get_property(conn_, 0, window, atom(name), type, 0, 256), nullptr);
        std::vector<uint32_t> values;
        if (reply && reply->format == 32) {
            const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
            // The length comes in bytes: two atoms give 8, and 8 / 4 sets the end pointer two
            // values on. The values are copied because they lie inside the reply freed below.
            values.assign(data, data + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        return values;
    }

    bool has_state(xcb_window_t window, const char* state)
    {
        const std::vector<uint32_t> states = property(window, "_NET_WM_STATE", XCB_ATOM_ATOM);
        return std::find(states.begin(), states.end(), atom(state)) != states.end();
    }

    // The child of the root that holds window: its frame once the window manager framed it.
    xcb_window_t top_level_of(xcb_window_t window)
    {
        // Climbs one parent a turn until the parent is the root. A window with no frame is
        // returned unchanged, so a result that differs from the argument means it has been
        // reparented. The bound ends the climb after 32 levels with XCB_WINDOW_NONE, as a failed
        // query does.
        for (int depth = 0; depth < 32; ++depth) {
            auto* tree = xcb_query_tree_reply(conn_, xcb_query_tree(conn_, window), nullptr);
            if (!tree)
                return XCB_WINDOW_NONE;
            const xcb_window_t parent = tree->parent;
            std::free(tree);
            if (parent == root_ || parent == XCB_WINDOW_NONE)
                return window;
            window = parent;
        }
        return XCB_WINDOW_NONE;
    }

    int input_rectangles(xcb_window_t window)
    {
        auto* reply =
            xcb_shape_get_rectangles_reply(conn_, xcb_shape_get_rectangles(conn_, window, XCB_SHAPE_SK_INPUT), nullptr);
        // -1 keeps a failed request apart from 0, which means an empty input region that lets
        // every click through.
        const int count = reply ? reply->rectangles_len : -1;
        std::free(reply);
        return count;
    }

    // What a window manager's pager would send: ask for the full-screen state of any window.
    void request_full_screen(xcb_window_t window)
    {
        xcb_client_message_event_t event = {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atom("_NET_WM_STATE");
        // 1 asks for the state to be added, and data32[2] stays 0 since no second state is named.
        // The 2 in data32[3] gives the source as a pager.
        event.data.data32[0] = 1;
        event.data.data32[1] = atom("_NET_WM_STATE_FULLSCREEN");
        event.data.data32[3] = 2;
        // Sent to the root with these masks because the window manager listens there; the window
        // itself is named only inside the event.
        xcb_send_event(conn_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
        // No reply is awaited here, so without the flush the event could stay in this connection's
        // buffer.
        xcb_flush(conn_);
    }

    xcb_window_t active_window()
    {
        const std::vector<uint32_t> active = property(root_, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
        return active.empty() ? 0 : active.front();
    }

  private:
    xcb_connection_t* conn_;
    xcb_window_t root_;
};

class WindowSystemTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        if (!backend->is_available())
            GTEST_SKIP() << "needs the X11 test desktop";
    }

    // A shown top-level widget, mapped by the window manager.
    std::unique_ptr<QWidget> shown_window()
    {
        auto widget = std::make_unique<QWidget>();
        widget->resize(200, 120);
        widget->show();
        // EXPECT, not ASSERT: the fatal form returns without a value and does not compile in a
        // function that returns a pointer. After a timeout the widget is still handed back.
        EXPECT_TRUE(wait_until([&] { return widget->windowHandle() && widget->windowHandle()->isExposed(); }));
        return widget;
    }

    std::unique_ptr<WindowSystem> backend = make_window_system();
    Observer observer;
};

TEST_F(WindowSystemTest, TopmostSetsAndClearsTheAboveState)
{
    auto mapped = shown_window();
    const auto id = static_cast<xcb_window_t>(mapped->winId());
    ASSERT_EQ(backend->set_topmost(id, true), kErrorSuccess);
    EXPECT_TRUE(wait_until([&] { return observer.has_state(id, "_NET_WM_STATE_ABOVE"); }));
    ASSERT_EQ(backend->set_topmost(id, false), kErrorSuccess);
    // The state was seen set just before, so its absence now shows that it was cleared.
    EXPECT_TRUE(wait_until([&] { return !observer.has_state(id, "_NET_WM_STATE_ABOVE"); }));

    // Not yet shown: the state waits in the property for the window manager.
    QWidget hidden;
    // winId() creates the X window without showing it.
    const auto hidden_id = static_cast<xcb_window_t>(hidden.winId());
    ASSERT_EQ(backend->set_topmost(hidden_id, true), kErrorSuccess);
    EXPECT_TRUE(wait_until([&] { return observer.has_state(hidden_id, "_NET_WM_STATE_ABOVE"); }));
}

TEST_F(WindowSystemTest, ClickThroughEmptiesTheInputShapeAndRestoresIt)
{
    auto window = shown_window();
    const auto id = static_cast<xcb_window_t>(window->winId());
    // Starts as the opposite of the expected answer, so a call that succeeds without writing the
    // result is noticed.
    bool click_through = true;
    ASSERT_EQ(backend->is_click_through(id, &click_through), kErrorSuccess);
    EXPECT_FALSE(click_through);

    // The window manager's frame would take the clicks the window lets through: it is cleared too.
    ASSERT_TRUE(wait_until([&] { return observer.top_level_of(id) != id; }));
    // Taken only after the wait above: earlier, the window could still be its own top level and
    // the frame would go unchecked.
    const xcb_window_t frame = observer.top_level_of(id);
    ASSERT_EQ(backend->set_click_through(id, true), kErrorSuccess);
    EXPECT_EQ(observer.input_rectangles(id), 0);
    EXPECT_EQ(observer.input_rectangles(frame), 0);
    ASSERT_EQ(backend->is_click_through(id, &click_through), kErrorSuccess);
    EXPECT_TRUE(click_through);

    ASSERT_EQ(backend->set_click_through(id, false), kErrorSuccess);
    EXPECT_GE(observer.input_rectangles(id), 1);
    EXPECT_GE(observer.input_rectangles(frame), 1);
    ASSERT_EQ(backend->is_click_through(id, &click_through), kErrorSuccess);
    EXPECT_FALSE(click_through);
}

TEST_F(WindowSystemTest, OwnerIsTheTransientForHintAndUnknownWindowsAreRefused)
{
    auto owner = shown_window();
    QWidget owned;
    const auto id = static_cast<xcb_window_t>(owned.winId());
    const auto owner_id = static_cast<xcb_window_t>(owner->winId());
    ASSERT_EQ(backend->set_owner(id, owner_id), kErrorSuccess);
    EXPECT_EQ(observer.property(id, "WM_TRANSIENT_FOR", XCB_ATOM_WINDOW), std::vector<uint32_t>{owner_id});
    ASSERT_EQ(backend->set_owner(id, 0), kErrorSuccess);
    // Owner 0 takes the hint away.
    EXPECT_TRUE(observer.property(id, "WM_TRANSIENT_FOR", XCB_ATOM_WINDOW).empty());

    const NativeWindow unknown = 0x7ffffff0;
    EXPECT_EQ(backend->set_owner(id, unknown), kErrorInvalidWindowHandle);
    EXPECT_EQ(backend->set_topmost(unknown, true), kErrorInvalidWindowHandle);
    EXPECT_EQ(backend->set_click_through(0, true), kErrorInvalidWindowHandle);
}

// The manager's stacking list, the restacking request and the tree order of the frames must
// tell one story, top first, whichever way two windows are put.
TEST_F(WindowSystemTest, RestackingShowsInBothStackingQueries)
{
    auto first = shown_window();
    auto second = shown_window();
    const NativeWindow a = first->winId();
    const NativeWindow b = second->winId();
    // Index from the top; a window not in the list gets the list's size.
    const auto position = [this](NativeWindow window) {
        const std::vector<NativeWindow> order = backend->window_stacking_order();
        return std::find(order.begin(), order.end(), window) - order.begin();
    };
    // Both windows must be listed before positions are compared. With a missing from {x, b}, b is
    // at 1 and a gets 2, which would pass for "directly below".
    ASSERT_TRUE(wait_until([&] {
        const std::vector<NativeWindow> order = backend->window_stacking_order();
        return std::count(order.begin(), order.end(), a) + std::count(order.begin(), order.end(), b) == 2;
    }));
    struct Case {
        NativeWindow window, sibling;
    };
    // Whichever window starts on top, one of the two cases has to change the order.
    for (const Case c : {Case{a, b}, Case{b, a}}) {
        SCOPED_TRACE(c.window == a ? "first below second" : "second below first");
        ASSERT_EQ(backend->place_window_below(c.window, c.sibling), kErrorSuccess);
        EXPECT_TRUE(wait_until([&] { return position(c.window) == position(c.sibling) + 1; }));
        // The argument is {a, b} both times while the expected answer goes from {b, a} to {a, b},
        // so echoing the input fails the first case.
        EXPECT_TRUE(wait_until([&] { return backend->stacking_order({a, b}) == std::vector{c.sibling, c.window}; }));
    }
    EXPECT_EQ(backend->place_window_below(a, 0x7ffffff0), kErrorInvalidWindowHandle) << "not a managed window";
}

TEST_F(WindowSystemTest, TopLevelListNamesTitledWindowsAndLeavesOutExcludedOnes)
{
    auto window = shown_window();
    window->setWindowTitle(QStringLiteral("velqa listed window"));
    const NativeWindow id = window->winId();
    const auto listed = [&] {
        bool ok = false;
        const std::vector<TopLevelWindow> windows = backend->list_top_level_windows(&ok);
        EXPECT_TRUE(ok);
        return std::any_of(windows.begin(), windows.end(), [&](const TopLevelWindow& w) {
            // The widget is 200 wide; >= leaves room for bounds that are larger than its content.
            return w.id == id && w.title == QStringLiteral("velqa listed window") && w.right - w.left >= 200;
        });
    };
    EXPECT_TRUE(wait_until(listed));
    set_excluded_from_capture(id, true);
    // No wait here or below: exclusion has to show in the very next listing.
    EXPECT_FALSE(listed());
    set_excluded_from_capture(id, false);
    EXPECT_TRUE(listed());
}

TEST_F(WindowSystemTest, FullScreenWindowOfAnotherProcessIsSeenButOwnIsNot)
{
    QWidget own;
    own.showFullScreen();
    // With the window both active and full screen, the answer below can be false only because the
    // window is the caller's own.
    ASSERT_TRUE(wait_until([&] {
        return observer.active_window() == own.winId() &&
               observer.has_state(static_cast<xcb_window_t>(own.winId()), "_NET_WM_STATE_FULLSCREEN");
    }));
    EXPECT_FALSE(backend->is_full_screen_app_in_front());
    own.hide();

    // A small program of another process that takes the focus.
    QProcess other;
    // -name sets the instance name that the --classname search below matches.
    other.start(QStringLiteral("xmessage"), {"-name", "velqa-other-process", "front"});
    ASSERT_TRUE(other.waitForStarted(10000));
    // A search walks every window, and one that goes away meanwhile ends xdotool with an X error
    // and no answer: look again until the window shows or the deadline passes.
    xcb_window_t front = 0;
    ASSERT_TRUE(wait_until([&] {
        QProcess search;
        search.start(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--classname", "velqa-other-process"});
        search.waitForFinished(10000);
        // Takes the first line of the output. No output gives an empty string, which converts to 0
        // and leads to another search.
        front = search.readAllStandardOutput().split('\n').value(0).trimmed().toUInt();
        return front != 0;
    })) << "the other process's window never showed";
    QProcess::execute(QStringLiteral("xdotool"), {"windowactivate", "--sync", QString::number(front)});
    ASSERT_TRUE(wait_until([&] { return observer.active_window() == front; }));
    // Being active and foreign is not enough; this also makes the later change to true the result
    // of the full-screen request.
    EXPECT_FALSE(backend->is_full_screen_app_in_front()) << "a normal window is no game";

    observer.request_full_screen(front);
    EXPECT_TRUE(wait_until([&] { return backend->is_full_screen_app_in_front(); }));

    other.kill();
    other.waitForFinished(10000);
}

} // namespace
} // namespace velqa::platform
