// The pin window's command table walked whole: every command is reached by the menu, a key or a
// mouse binding and runs something; every key the shortcut handlers load and every key a menu row
// shows has a command that runs it, at a place of its own among its handler's keys; every mouse
// action a binding may fire has its command.
#include "pin/pin_commands.h"
#include "pin/pin_mouse_bindings.h"
#include "pin/pin_shortcut_controller.h"
#include "settings/action_tables.h"
#include "settings/input_constants.h"

#include <QSet>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

namespace velqa::test {
namespace {

void walk(std::span<const PinCommand> rows, const std::function<void(const PinCommand&)>& visit)
{
    for (const PinCommand& row : rows) {
        visit(row);
        walk(row.children, visit);
    }
}

// The in-app shortcut ids some key handling runs a command for.
QSet<QString> run_key_ids()
{
    QSet<QString> ids;
    walk(pin_commands(), [&](const PinCommand& c) {
        if (c.key && c.key_scopes != pin_key_scope::shown_only)
            ids.insert(pin_key_id(*c.key));
    });
    return ids;
}

TEST(PinCommands, EveryCommandIsReachedAndRunsSomething)
{
    QSet<QString> names;
    walk(pin_commands(), [&](const PinCommand& c) {
        const QString name = QString::fromLatin1(c.id);
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(names.contains(name)) << "a name given twice";
        names.insert(name);
        EXPECT_EQ(find_pin_command(name), &c);
        const bool in_menu = c.label != nullptr;
        EXPECT_TRUE(in_menu || c.key_scopes != pin_key_scope::shown_only || c.mouse) << "reached by nothing";
        EXPECT_TRUE(c.key_scopes == pin_key_scope::shown_only || c.key.has_value()) << "a key scope without a key";
        EXPECT_TRUE(!in_menu || c.shown != nullptr) << "a menu row without its rule";
        const bool runs_nothing = !c.children.empty() || c.disabled;
        EXPECT_EQ(c.run == nullptr, runs_nothing) << "a submenu or an information line runs nothing, a command runs";
    });
    EXPECT_EQ(find_pin_command(u"no_such_command"), nullptr);
}

TEST(PinCommands, EveryKeyIdHasItsCommand)
{
    const QSet<QString> run = run_key_ids();
    QSet<QString> tools;
    for (const ToolShortcutSpec& spec : annotation_tool_shortcut_specs())
        tools.insert(spec.settings_key);
    for (const QString& id : pin_shortcut_ids()) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_TRUE(run.contains(id) || tools.contains(id)) << "loaded, but no command runs it";
    }
    // The keys the settings offer for pins.
    for (const InAppKeySpec& spec : PIN_INAPP_KEYS) {
        SCOPED_TRACE(spec.id.toStdString());
        EXPECT_TRUE(run.contains(spec.id)) << "offered, but no command runs it";
        EXPECT_TRUE(pin_shortcut_ids().contains(spec.id)) << "offered, but the handlers do not load it";
    }
    walk(pin_commands(), [&](const PinCommand& c) {
        if (c.key && c.label) {
            SCOPED_TRACE(c.id);
            EXPECT_TRUE(run.contains(pin_key_id(*c.key))) << "the menu shows a key that runs nothing";
        }
    });
    // The key rows named are the settings table's in-app shortcuts.
    for (const QString& id : pin_command_key_ids())
        EXPECT_TRUE(id.startsWith(QLatin1String("inapp_"))) << id.toStdString();
}

// A handler tries the keys of its scope by their place; two rows at one place, or a row left at
// the default place, would leave their order to the menu's.
TEST(PinCommands, EveryKeyOfAScopeHasAPlaceOfItsOwn)
{
    for (const unsigned scope : {pin_key_scope::common, pin_key_scope::normal, pin_key_scope::edit}) {
        SCOPED_TRACE(scope);
        QSet<int> places;
        for (const PinCommand* c : pin_key_commands(scope)) {
            EXPECT_GT(c->key_order, 0) << c->id;
            EXPECT_FALSE(places.contains(c->key_order)) << c->id;
            places.insert(c->key_order);
        }
    }
}

TEST(PinCommands, EveryMouseActionABindingFiresHasItsCommand)
{
    const auto mouse_command = [](const QString& id) {
        const PinCommand* c = find_pin_command(id);
        return c && c->mouse ? c : nullptr;
    };
    for (const MouseActionSpec& row : pin_mouse_action_specs().rows) {
        SCOPED_TRACE(row.id.toStdString());
        if (!pin_mouse_action_offered(row)) {
            EXPECT_EQ(mouse_command(row.id), nullptr);
        } else if (row.kind == QLatin1String("click")) {
            EXPECT_NE(mouse_command(row.id), nullptr) << "a click binding that runs nothing";
        } else {
            EXPECT_EQ(row.kind, QStringLiteral("drag")) << "the bindings' own gestures are the drags";
        }
    }
    EXPECT_NE(mouse_command(QString::fromLatin1(PIN_RIGHT_CLICK_COMMAND)), nullptr);
    // A mouse command answers an action of the table or the right click.
    walk(pin_commands(), [&](const PinCommand& c) {
        if (!c.mouse || QLatin1String(c.id) == QLatin1String(PIN_RIGHT_CLICK_COMMAND))
            return;
        const auto& rows = pin_mouse_action_specs().rows;
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const MouseActionSpec& row) {
            return row.id == QLatin1String(c.id);
        })) << c.id;
    });
}

} // namespace
} // namespace velqa::test
