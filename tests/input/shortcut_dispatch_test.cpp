// In-app dispatch on real widgets: keys left to text fields, the middle-button consumption,
// handlers released while they are being offered an event, matching against the binding tables
// and the cursor-move keys.

#include "input/shortcut_handler.h"
#include "input/shortcut_manager.h"
#include "input/shortcut_matching.h"
#include "platform/fake/fake_global_hotkeys.h"
#include "tests/input/fake_shortcuts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <stdexcept>

namespace velqa {
namespace {

// Feeds hand-built Qt events straight to ShortcutManager::eventFilter, or calls its hotkey
// dispatch functions, and checks both the returned verdict and what the registered handlers
// recorded. Window supplies a real text field and a plain focusable widget, and make_manager a new
// manager on fake hotkeys. KeyHandler logs the keys and middle presses it is offered, while
// ReleasedHandler counts calls that arrive after its release. A handler is registered by raw
// pointer and lives on the test's stack, so it is unregistered before the test ends. The last two
// tests need no manager and call the binding and cursor helpers directly.
class KeyHandler : public ShortcutHandler {
  public:
    explicit KeyHandler(QWidget* window) : window_(window) {}
    bool owns_widget(QWidget* w) override { return w == window_; }
    bool is_active() override { return true; }
    bool handle_key(QInputEvent* e) override
    {
        keys.push_back(event_key(e));
        return true;
    }
    bool handle_mouse(QInputEvent*) override
    {
        ++middles;
        return consume_middle;
    }
    QString name() override { return "KeyHandler"; }
    std::vector<int> keys;
    int middles = 0;
    // Returned as the verdict on a middle press; the press is counted in middles either way, so a
    // declined offer still shows up there.
    bool consume_middle = true;

  private:
    QWidget* window_;
};

// The child widgets belong to top through Qt parenting and are destroyed with it, so edit and
// plain are never deleted here.
struct Window {
    Window()
    {
        auto* layout = new QVBoxLayout(&top);
        edit = new QLineEdit(&top);
        plain = new QWidget(&top);
        // A bare QWidget has no focus policy that accepts focus, though the tests move focus to it
        // with setFocus().
        plain->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(edit);
        layout->addWidget(plain);
        top.show();
        QApplication::setActiveWindow(&top); // focus without waiting for the window manager
    }
    QWidget top;
    QLineEdit* edit;
    QWidget* plain;
};

// Each call builds a separate manager, so registrations and remembered button state do not carry
// over from one test or loop pass to the next.
std::unique_ptr<ShortcutManager> make_manager()
{
    return std::make_unique<ShortcutManager>(std::make_unique<platform::FakeGlobalHotkeys>(), test::no_input_hub(),
                                             true);
}

TEST(ShortcutDispatch, TextFieldsKeepTheirKeysExceptTheOfferedOnes)
{
    auto manager = make_manager();
    Window w;
    KeyHandler handler(&w.top);
    manager->register_handler(&handler);
    w.edit->setFocus();
    ASSERT_TRUE(w.edit->hasFocus() || QApplication::focusWidget() == w.edit);
    QKeyEvent ctrl_z(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    // Ctrl+Z is undo inside a line edit, so the filter returns false and the field receives it;
    // Escape and F5 are offered to the handler even while the field has focus.
    EXPECT_FALSE(manager->eventFilter(w.edit, &ctrl_z));
    EXPECT_TRUE(manager->eventFilter(w.edit, &escape));
    EXPECT_TRUE(manager->eventFilter(w.edit, &f5));
    w.plain->setFocus();
    EXPECT_TRUE(manager->eventFilter(w.plain, &ctrl_z));
    // Exactly one Z is expected: the press on the plain widget. A second one would mean the
    // handler was offered the key that belonged to the text field.
    EXPECT_EQ(handler.keys, (std::vector<int>{Qt::Key_Escape, Qt::Key_F5, Qt::Key_Z}));
    manager->unregister_handler(&handler);
}

TEST(ShortcutDispatch, MiddlePressDecidesItsReleaseAndDoubleClick)
{
    auto manager = make_manager();
    Window w;
    KeyHandler handler(&w.top);
    manager->register_handler(&handler);
    const QPointF at(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::MiddleButton, Qt::MiddleButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::MiddleButton, Qt::NoButton, Qt::NoModifier);
    QMouseEvent left(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(manager->eventFilter(w.plain, &press));
    // The release gets the verdict of the press before it without a new offer: middles stays at 1
    // here, and the declined pair below raises it only to 2.
    EXPECT_TRUE(manager->eventFilter(w.plain, &release));
    EXPECT_FALSE(manager->eventFilter(w.plain, &left));
    handler.consume_middle = false;
    EXPECT_FALSE(manager->eventFilter(w.plain, &press));
    EXPECT_FALSE(manager->eventFilter(w.plain, &release));
    // With this property set the widget keeps the middle press for itself. The handler would
    // consume it again by now, so the false result can only come from the property, and middles
    // stays at 2.
    w.plain->setProperty("_captures_inapp_mouse_shortcut", true);
    handler.consume_middle = true;
    EXPECT_FALSE(manager->eventFilter(w.plain, &press));
    EXPECT_EQ(handler.middles, 2);
    manager->unregister_handler(&handler);
}

// A handler whose owner frees it as soon as it is unregistered, as the editor's and the drawing
// layer's do. The test keeps the object alive so that every call the manager makes to it after
// the release (a touch of freed memory in the program) is counted instead.
class ReleasedHandler : public ShortcutHandler {
  public:
    ReleasedHandler(QString name, QWidget* window, int& touched_after_release)
        : name_(std::move(name)), window_(window), touched_after_release_(touched_after_release)
    {
    }
    // The flag is set only after unregister_handler returns, so calls the manager makes while
    // unregistering are still allowed; any later one counts as a touch.
    void release(ShortcutManager& manager)
    {
        manager.unregister_handler(this);
        released_ = true;
    }
    bool owns_widget(QWidget* w) override
    {
        touch();
        return w == window_;
    }
    bool is_active() override
    {
        touch();
        return true;
    }
    bool handle_key(QInputEvent*) override { return offer(); }
    bool handle_mouse(QInputEvent*) override { return offer(); }
    bool handle_hotkey(int, const std::function<void()>&) override { return offer(); }
    bool handle_mouse_hotkey(const QString&, const std::function<void()>&) override { return offer(); }
    QString name() override
    {
        touch();
        return name_;
    }
    // What the handler does when offered an event; true consumes it. Unset: it consumes.
    std::function<bool()> on_offer;
    // Raised before on_offer runs, so a callback already sees its own offer in the count: 1 in the
    // outer dispatch, 2 in a nested one.
    int offers = 0;

  private:
    // Reports through a counter owned by the test, so one number covers all three handlers.
    void touch()
    {
        if (released_)
            ++touched_after_release_;
    }
    bool offer()
    {
        touch();
        ++offers;
        return on_offer ? on_offer() : true;
    }
    QString name_;
    QWidget* window_;
    int& touched_after_release_;
    bool released_ = false;
};

// Every road into the handlers, each released during its own dispatch in every way a window's
// teardown can: the handler that takes the key (its window closes on it), a handler later in the
// list (a key of one window closes another), one that throws once it is gone, and the handler
// under a nested dispatch (a modal dialog's loop) that is released by a key of that loop.
TEST(ShortcutDispatch, AHandlerReleasedDuringItsDispatchIsNeverTouchedAgain)
{
    // One window serves all sixteen combinations of road and case; the manager and handlers are
    // rebuilt for each.
    Window w;
    const QPointF at(5, 5);
    using Dispatch = std::function<bool(ShortcutManager&)>;
    const struct {
        const char* name;
        Dispatch dispatch;
    } roads[] = {
        {"key",
         [&w](ShortcutManager& m) {
             QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
             return m.eventFilter(w.plain, &f5);
         }},
        {"middle button",
         [&](ShortcutManager& m) {
             QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::MiddleButton, Qt::MiddleButton, Qt::NoModifier);
             return m.eventFilter(w.plain, &press);
         }},
        {"hotkey", [](ShortcutManager& m) { return m.dispatch_hotkey(1, [] {}); }},
        {"side-button hotkey", [](ShortcutManager& m) { return m.dispatch_mouse_hotkey("mouseback", [] {}); }},
    };
    // Gives a case what it needs to script the first two handlers. The callbacks keep a reference
    // to this object, so it has to outlive the dispatch.
    struct Handlers {
        ShortcutManager& manager;
        ReleasedHandler& first;
        ReleasedHandler& second;
        const Dispatch& dispatch;
    };
    const struct {
        const char* name;
        std::function<void(Handlers&)> arrange;
        std::vector<int> offers; // first, second, third
    } cases[] = {
        {"the handler that consumes releases itself",
         [](Handlers& h) {
             h.first.on_offer = [&h] {
                 h.first.release(h.manager);
                 return true;
             };
         },
         {1, 0, 0}},
        {"a declining handler releases a later one",
         [](Handlers& h) {
             h.first.on_offer = [&h] {
                 // The second handler is still ahead in the running dispatch when it goes. It must
                 // be skipped, and the third, which has no callback, consumes: offers 1, 0, 1.
                 h.second.release(h.manager);
                 return false;
             };
         },
         {1, 0, 1}},
        {"a handler releases itself and throws",
         [](Handlers& h) {
             // The return type is spelled out because a body that only throws would deduce void,
             // which does not convert to a function returning bool.
             h.first.on_offer = [&h]() -> bool {
                 h.first.release(h.manager);
                 // The exception must not leave the dispatch and counts as declining: the second
                 // handler is offered the event next and consumes it, giving 1, 1, 0.
                 throw std::runtime_error("window gone");
             };
         },
         {1, 1, 0}},
        {"a nested dispatch releases the handler it runs under",
         [](Handlers& h) {
             h.first.on_offer = [&h] {
                 // Stops the recursion, since the nested dispatch offers the event to this same
                 // handler first.
                 if (h.first.offers > 1)
                     return false; // inside the nested loop the dialog's key is not the window's
                 EXPECT_TRUE(h.dispatch(h.manager));
                 return true;
             };
             h.second.on_offer = [&h] {
                 // Runs while the first handler's outer call is still on the stack. That call then
                 // returns true to a dispatch whose handler is already unregistered, and the
                 // manager must not touch it afterwards. Offers: first 2, second 1, third 0.
                 h.first.release(h.manager);
                 return true;
             };
         },
         {2, 1, 0}},
    };
    for (const auto& road : roads) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(road.name) + ": " + c.name);
            auto manager = make_manager();
            // The two hotkey roads pass no widget, so the manager is given the window to consider
            // here.
            manager->candidate_windows_source = [&w] { return QList<QWidget*>{&w.top}; };
            int touched = 0;
            ReleasedHandler first("First", &w.top, touched), second("Second", &w.top, touched),
                third("Third", &w.top, touched);
            for (ReleasedHandler* h : {&first, &second, &third})
                manager->register_handler(h);
            Handlers handlers{*manager, first, second, road.dispatch};
            c.arrange(handlers);
            w.plain->setFocus();
            // True in every case because some handler ends up consuming: the first, the third, the
            // second and the first again, in table order.
            EXPECT_TRUE(road.dispatch(*manager));
            EXPECT_EQ(touched, 0) << "a released handler was called again";
            EXPECT_EQ((std::vector<int>{first.offers, second.offers, third.offers}), c.offers);
            // The current widget must be cleared on every way out, including after a throw and
            // after a nested dispatch.
            EXPECT_EQ(manager->dispatch_widget(), nullptr);
            // Some of these were already released during the dispatch, so this also relies on a
            // repeated unregister being harmless.
            for (ReleasedHandler* h : {&first, &second, &third})
                manager->unregister_handler(h);
        }
    }
}

TEST(ShortcutDispatch, BindingTablesAndMatching)
{
    const QHash<QString, QString> stored = {{"inapp_confirm", "enter"},
                                            {"inapp_undo", "ctrl+z"},
                                            {"inapp_pin", "shift+esc"},
                                            {"inapp_save", "ctrl+mousemiddle"},
                                            {"inapp_redo", "nonsense+"}};
    const auto read = [&stored](const QString& id) { return stored.value(id); };
    const QStringList ids = stored.keys();
    const auto keys = load_inapp_key_bindings(ids, read);
    // Both loaders read the same five entries and each keeps its own kind: enter and ctrl+z as
    // keys, ctrl+mousemiddle as the one middle-click binding. The remaining two land in neither
    // table.
    const auto middles = load_inapp_middle_click_bindings(ids, read);
    EXPECT_EQ(keys.size(), 2); // Escape and unparsable texts are left out
    EXPECT_FALSE(keys.contains("inapp_pin"));
    EXPECT_EQ(middles.size(), 1);

    struct Row {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* id;
        bool matches;
    };
    // "enter" covers both Return and the keypad's Enter, whose keypad modifier is ignored, but
    // Shift counts. Modifiers must match exactly, so Ctrl+Shift+Z is not ctrl+z, and an id without
    // a binding matches nothing.
    const Row rows[] = {
        {Qt::Key_Return, Qt::NoModifier, "inapp_confirm", true},
        {Qt::Key_Enter, Qt::KeypadModifier, "inapp_confirm", true},
        {Qt::Key_Enter, Qt::ShiftModifier, "inapp_confirm", false},
        {Qt::Key_Z, Qt::ControlModifier, "inapp_undo", true},
        {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, "inapp_undo", false},
        {Qt::Key_Z, Qt::ControlModifier, "inapp_missing", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        QKeyEvent e(QEvent::KeyPress, row.key, row.modifiers);
        EXPECT_EQ(shortcut_matches(&e, row.id, keys, middles), row.matches);
    }
    const QPointF at(1, 1);
    QMouseEvent ctrl_middle(QEvent::MouseButtonPress, at, at, Qt::MiddleButton, Qt::MiddleButton, Qt::ControlModifier);
    EXPECT_TRUE(shortcut_matches(&ctrl_middle, "inapp_save", keys, middles));
    // The trigger name comes from the last argument and the event supplies only the modifiers,
    // which is why a middle press with Ctrl satisfies a wheel binding. An empty binding never
    // matches.
    EXPECT_TRUE(mouse_binding_matches("ctrl+wheelup", &ctrl_middle, "wheelup"));
    EXPECT_FALSE(mouse_binding_matches("", &ctrl_middle, "wheelup"));
}

TEST(ShortcutDispatch, CursorMoveKeysByMode)
{
    EXPECT_EQ(cursor_move_keys("both").size(), 8);
    // Steps are in screen coordinates, where y grows downwards, so up is (0, -1).
    EXPECT_EQ(cursor_move_keys("arrows").value(Qt::Key_Up), QPoint(0, -1));
    EXPECT_EQ(cursor_move_keys("wasd").value(Qt::Key_D), QPoint(1, 0));
    // Mode names are case-sensitive, and an unrecognised one yields an empty table rather than a
    // default.
    EXPECT_TRUE(cursor_move_keys("WASD").isEmpty());
}

} // namespace
} // namespace velqa
