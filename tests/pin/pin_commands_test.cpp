// The pin window's commands walked whole: every command is reached by the menu, a key or a mouse
// binding and runs something; every key the shortcut handlers load and every key a menu row shows
// has a command that runs it; the lists of the menu's, the handlers' and the page's orders name
// each row of theirs once; every mouse action a binding may fire has its command; the collection
// is every part's rows once, the menu's rows first.
#include "pin/content/animation_pin_content.h"
#include "pin/content/file_pin_content.h"
#include "pin/content/text_pin_content.h"
#include "pin/output/pin_output.h"
#include "pin/pin_commands.h"
#include "pin/pin_mouse_bindings.h"
#include "pin/pin_shortcut_controller.h"
#include "pin/pin_thumbnail_state.h"
#include "pin/recognition/pin_recognised_text.h"
#include "pin/recognition/pin_window_translation.h"
#include "pin/toolbar/pin_toolbar_holder.h"
#include "settings/action_tables.h"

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
            ids.insert(command_key_id(*c.key));
    });
    return ids;
}

// A line of the menu that says something and runs nothing.
bool information_line(const PinCommand& c)
{
    return c.enabled && !c.enabled(PinMenuState{});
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
        const bool in_menu = c.menu == PIN_MENU;
        EXPECT_TRUE(in_menu || c.key_scopes != pin_key_scope::shown_only || c.mouse) << "reached by nothing";
        EXPECT_TRUE(c.key_scopes == pin_key_scope::shown_only || c.key.has_value()) << "a key scope without a key";
        EXPECT_TRUE(!in_menu || c.shown != nullptr) << "a menu row without its rule";
        EXPECT_TRUE(!in_menu || c.label) << "a menu row without its text";
        const bool runs_nothing = !c.children.empty() || information_line(c);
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
    // The keys the In-App Shortcuts page offers for pins.
    for (const ShortcutRow& row : pin_shortcut_rows()) {
        const QString id = command_key_id(row.key);
        SCOPED_TRACE(id.toStdString());
        EXPECT_FALSE(row.key_set);
        EXPECT_TRUE(run.contains(id)) << "offered, but no command runs it";
        EXPECT_TRUE(pin_shortcut_ids().contains(id)) << "offered, but the handlers do not load it";
    }
    walk(pin_commands(), [&](const PinCommand& c) {
        if (c.key && c.menu == PIN_MENU) {
            SCOPED_TRACE(c.id);
            EXPECT_TRUE(run.contains(command_key_id(*c.key))) << "the menu shows a key that runs nothing";
        }
    });
    // The key rows named are the settings table's in-app shortcuts.
    for (const QString& id : command_key_ids(pin_commands()))
        EXPECT_TRUE(id.startsWith(QLatin1String("inapp_"))) << id.toStdString();
}

// The menu, each handler and the page take their orders from lists of ids beside the rows: a row
// a list leaves out would stand after the listed ones, an id of no row (a row renamed) would be
// passed over.
TEST(PinCommands, TheOrdersListEveryRowOfTheirsOnceAndNoOtherId)
{
    const QStringList faults = pin_command_order_faults();
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

TEST(PinCommands, EveryMouseActionABindingFiresHasItsCommand)
{
    const auto mouse_command = [](const QString& id) -> const PinCommand* {
        for (const PinCommand& c : pin_commands())
            if (c.mouse && id == QLatin1String(c.mouse))
                return &c;
        return nullptr;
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
    // A mouse command answers an action of the table or the right click, each by one row.
    QSet<QString> answered;
    walk(pin_commands(), [&](const PinCommand& c) {
        if (!c.mouse)
            return;
        const QString action = QString::fromLatin1(c.mouse);
        EXPECT_FALSE(answered.contains(action)) << c.id;
        answered.insert(action);
        if (action == QLatin1String(PIN_RIGHT_CLICK_COMMAND))
            return;
        const auto& rows = pin_mouse_action_specs().rows;
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const MouseActionSpec& row) { return row.id == action; }))
            << c.id;
    });
}

// The window's collection is its parts' rows, each once: a part left out of it would lose its
// menu rows and keys, one taken in twice would show its rows twice. Its menu rows come first.
TEST(PinCommands, TheCollectionIsEveryPartsRowsOnceWithTheMenuRowsFirst)
{
    const std::span<const PinCommand> parts[] = {
        TextPinContent::commands(),   AnimationPinContent::commands(),  FilePinContent::commands(),
        PinOutput::commands(),        PinWindowTranslation::commands(), PinRecognisedText::commands(),
        PinToolbarHolder::commands(), PinThumbnailState::commands(),    pin_window_commands(),
    };
    QStringList brought;
    for (const std::span<const PinCommand> part : parts)
        for (const PinCommand& row : part)
            brought << QString::fromLatin1(row.id);
    QStringList gathered;
    for (const PinCommand& row : pin_commands())
        gathered << QString::fromLatin1(row.id);
    QStringList sorted_brought = brought;
    QStringList sorted_gathered = gathered;
    sorted_brought.sort();
    sorted_gathered.sort();
    EXPECT_EQ(sorted_gathered, sorted_brought);
    EXPECT_EQ(sorted_brought.removeDuplicates(), 0);

    bool past_the_menu = false;
    for (const PinCommand& row : pin_commands()) {
        SCOPED_TRACE(row.id);
        if (row.menu != PIN_MENU) {
            past_the_menu = true;
            continue;
        }
        EXPECT_FALSE(past_the_menu) << "a menu row after the rows the menu does not show";
        for (const PinCommand& child : row.children)
            EXPECT_EQ(child.menu, PIN_MENU) << child.id;
    }
}

} // namespace
} // namespace velqa::test
