// In-app dispatch on real widgets: keys left to text fields, the middle-button consumption,
// matching against the binding tables and the cursor-move keys.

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

namespace velqa {
namespace {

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
    bool consume_middle = true;

  private:
    QWidget* window_;
};

struct Window {
    Window()
    {
        auto* layout = new QVBoxLayout(&top);
        edit = new QLineEdit(&top);
        plain = new QWidget(&top);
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
    EXPECT_FALSE(manager->eventFilter(w.edit, &ctrl_z));
    EXPECT_TRUE(manager->eventFilter(w.edit, &escape));
    EXPECT_TRUE(manager->eventFilter(w.edit, &f5));
    w.plain->setFocus();
    EXPECT_TRUE(manager->eventFilter(w.plain, &ctrl_z));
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
    EXPECT_TRUE(manager->eventFilter(w.plain, &release));
    EXPECT_FALSE(manager->eventFilter(w.plain, &left));
    handler.consume_middle = false;
    EXPECT_FALSE(manager->eventFilter(w.plain, &press));
    EXPECT_FALSE(manager->eventFilter(w.plain, &release));
    w.plain->setProperty("_captures_inapp_mouse_shortcut", true);
    handler.consume_middle = true;
    EXPECT_FALSE(manager->eventFilter(w.plain, &press));
    EXPECT_EQ(handler.middles, 2);
    manager->unregister_handler(&handler);
}

TEST(ShortcutDispatch, BindingTablesAndMatching)
{
    const QHash<QString, QString> stored = {{"inapp_confirm", "enter"},
                                            {"inapp_undo", "ctrl+z"},
                                            {"inapp_pin", "shift+esc"},
                                            {"inapp_save", "ctrl+mousemiddle"},
                                            {"inapp_redo", "nonsense+"}};
    const auto read = [&stored](const QString& id) { return stored.value(id); };
    const auto keys = load_inapp_key_bindings({}, read);
    const auto middles = load_inapp_middle_click_bindings({}, read);
    EXPECT_EQ(keys.size(), 2); // Escape and unparsable texts are left out
    EXPECT_FALSE(keys.contains("inapp_pin"));
    EXPECT_EQ(middles.size(), 1);

    struct Row {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* id;
        bool matches;
    };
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
    EXPECT_TRUE(mouse_binding_matches("ctrl+wheelup", &ctrl_middle, "wheelup"));
    EXPECT_FALSE(mouse_binding_matches("", &ctrl_middle, "wheelup"));
}

TEST(ShortcutDispatch, CursorMoveKeysByMode)
{
    EXPECT_EQ(cursor_move_keys("both").size(), 8);
    EXPECT_EQ(cursor_move_keys("arrows").value(Qt::Key_Up), QPoint(0, -1));
    EXPECT_EQ(cursor_move_keys("wasd").value(Qt::Key_D), QPoint(1, 0));
    EXPECT_TRUE(cursor_move_keys("WASD").isEmpty());
}

} // namespace
} // namespace velqa
