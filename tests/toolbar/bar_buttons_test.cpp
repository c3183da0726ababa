// Every bar of the program runs its action buttons through the command rows its owner's keys and
// mouse bindings run: the editor's, a pin's, screen annotation's and the long shot's toolbar. For
// each action button of each bar: a click runs the row that answers it, the button greys where
// that row is not enabled, and its tooltip names the row's key.
#include "annotation/annotation_toolbar.h"
#include "annotation/screen_annotation_shortcuts.h"
#include "longshot/floating_toolbar.h"
#include "longshot/scroll_capture_window.h"
#include "pin/pin_commands.h"
#include "screenshot/screenshot_commands.h"
#include "settings/setting_keys.h"
#include "toolbar/toolbar.h"
#include "toolbar/toolbar_buttons.h"
#include "toolbar/toolbar_layout_text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace velqa {
namespace {

// Every key of the settings bound to Ctrl+K, as a user's store might hold it.
QString every_key_bound(const QString&)
{
    return QStringLiteral("ctrl+k");
}

// The bar's own rows behind its buttons, the row of one button made not enabled: a click
// records the id of the row it runs.
template <typename Row, typename State>
CommandButtons recording(std::span<const Row> table, State state, const QString& not_enabled, QStringList& ran,
                         InAppShortcutReader read)
{
    auto rows = std::make_shared<std::vector<Row>>(table.begin(), table.end());
    for (Row& row : *rows)
        if (row.button && not_enabled == QLatin1String(row.button))
            row.enabled = [](const State&) { return false; };
    return {.run =
                [rows, state, &ran](const QString& id) {
                    const Row* row = find_button_command(std::span<const Row>(*rows), id);
                    if (row && (!row->enabled || row->enabled(state)))
                        ran << QString::fromLatin1(row->id);
                },
            .face =
                [rows, state, read](const QString& id) {
                    return command_button_face(std::span<const Row>(*rows), id, state, read);
                }};
}

// What the test needs of a row apart from its type: its id and the key text its tooltip names.
struct RowSeen {
    QString id;
    QString key;
};

template <typename Row> std::optional<RowSeen> seen(std::span<const Row> rows, const QString& button)
{
    const Row* row = find_button_command(rows, button);
    if (!row)
        return std::nullopt;
    QString key;
    if (row->key)
        key = QStringLiteral("CTRL+K");
    else if (!row->fixed_keys.empty() && row->fixed_keys.front() == Qt::Key_Escape)
        key = QStringLiteral("ESC");
    return RowSeen{QString::fromLatin1(row->id), key};
}

// One bar as the test drives it.
struct Bar {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
    // Its action buttons, in its order.
    std::function<QStringList(QWidget&)> actions;
    std::function<QAbstractButton*(QWidget&, const QString&)> button;
    std::function<void(QWidget&, CommandButtons)> set;
    std::function<CommandButtons(const QString& not_enabled, QStringList& ran, InAppShortcutReader read)> rows;
    std::function<std::optional<RowSeen>(const QString& button)> row_of;
    std::function<QStringList(QWidget&)> faults;
    // How the keys its tooltips add read.
    KeySpelling spelling = KeySpelling::capitals;
};

Toolbar& as_bar(QWidget& w)
{
    return static_cast<Toolbar&>(w);
}
FloatingToolbar& as_floating(QWidget& w)
{
    return static_cast<FloatingToolbar&>(w);
}

// The rows' faults against the long shot's buttons, and every button of the bar that runs no row
// (its ids are the buttons a row may answer).
QStringList long_shot_faults(FloatingToolbar& bar)
{
    QStringList faults = scroll_button_faults(bar.button_ids());
    for (QPushButton* button : bar.findChildren<QPushButton*>()) {
        const bool listed = std::any_of(bar.button_ids().begin(), bar.button_ids().end(),
                                        [&](const QString& id) { return bar.button(id) == button; });
        if (!listed)
            faults << QStringLiteral("the button \"%1\" runs no row").arg(button->toolTip());
    }
    return faults;
}

Bar toolbar_of(const char* name, const ToolbarLayoutDefinition& definition,
               std::function<std::unique_ptr<QWidget>()> make,
               std::function<CommandButtons(const QString&, QStringList&, InAppShortcutReader)> rows,
               std::function<std::optional<RowSeen>(const QString&)> row_of, std::function<QStringList()> faults,
               KeySpelling spelling = KeySpelling::capitals)
{
    return {name,
            std::move(make),
            [&definition](QWidget&) { return toolbar_action_ids(definition.ids); },
            [](QWidget& w, const QString& id) { return as_bar(w).button(id); },
            [](QWidget& w, CommandButtons c) { as_bar(w).set_button_commands(std::move(c)); },
            std::move(rows),
            std::move(row_of),
            [faults](QWidget&) { return faults(); },
            spelling};
}

std::vector<Bar> bars()
{
    std::vector<Bar> out;
    out.push_back(toolbar_of(
        "editor", screenshot_toolbar_definition(),
        [] { return std::make_unique<Toolbar>(nullptr, &screenshot_toolbar_definition()); },
        [](const QString& off, QStringList& ran, InAppShortcutReader read) {
            ScreenshotKeyState state;
            state.confirmed = state.translation_taken = state.recognition_taken = true;
            return recording(screenshot_commands(), state, off, ran, std::move(read));
        },
        [](const QString& id) { return seen(screenshot_commands(), id); }, screenshot_button_faults));
    out.push_back(toolbar_of(
        "pin", pin_toolbar_definition(), [] { return std::make_unique<Toolbar>(nullptr, &pin_toolbar_definition()); },
        [](const QString& off, QStringList& ran, InAppShortcutReader read) {
            return recording(pin_commands(), PinMenuState{}, off, ran, std::move(read));
        },
        [](const QString& id) { return seen(pin_commands(), id); }, pin_button_faults));
    out.push_back(toolbar_of(
        "screen annotation", annotation_toolbar_definition(),
        [] { return std::make_unique<AnnotationToolbar>(nullptr); },
        [](const QString& off, QStringList& ran, InAppShortcutReader read) {
            return recording(screen_annotation_commands(), ScreenAnnotationKeyState{}, off, ran, std::move(read));
        },
        [](const QString& id) { return seen(screen_annotation_commands(), id); }, screen_annotation_button_faults,
        KeySpelling::words));
    out.push_back({"long shot", [] { return std::make_unique<FloatingToolbar>(nullptr); },
                   [](QWidget& w) { return as_floating(w).button_ids(); },
                   [](QWidget& w, const QString& id) { return as_floating(w).button(id); },
                   [](QWidget& w, CommandButtons c) { as_floating(w).set_button_commands(std::move(c)); },
                   [](const QString& off, QStringList& ran, InAppShortcutReader read) {
                       return recording(scroll_commands(), NoCommandState{}, off, ran, std::move(read));
                   },
                   [](const QString& id) { return seen(scroll_commands(), id); },
                   [](QWidget& w) { return long_shot_faults(as_floating(w)); }});
    return out;
}

TEST(BarButtons, EachButtonRunsTheRowItsKeyRunsGreysWithItAndNamesItsKey)
{
    for (const Bar& bar : bars()) {
        SCOPED_TRACE(bar.name);
        const std::unique_ptr<QWidget> widget = bar.make();
        EXPECT_EQ(bar.faults(*widget), QStringList());
        const QStringList actions = bar.actions(*widget);
        ASSERT_FALSE(actions.isEmpty());
        for (const QString& id : actions) {
            SCOPED_TRACE(id.toStdString());
            QAbstractButton* button = bar.button(*widget, id);
            ASSERT_NE(button, nullptr);
            const std::optional<RowSeen> row = bar.row_of(id);
            ASSERT_TRUE(row.has_value());
            const QString plain_tip = button->toolTip();
            // Its face: an icon whose file is there (a missing one leaves it empty), a tooltip, and
            // a name a screen reader reads, without its key.
            EXPECT_FALSE(button->icon().isNull()) << "its icon file is missing";
            EXPECT_FALSE(plain_tip.isEmpty());
            EXPECT_FALSE(button->accessibleName().isEmpty());
            if (!row->key.isEmpty()) {
                EXPECT_FALSE(button->accessibleName().contains(spelled_key(row->key, bar.spelling)));
            }

            QStringList ran;
            bar.set(*widget, bar.rows(QString(), ran, every_key_bound));
            EXPECT_TRUE(button->isEnabled());
            button->click();
            EXPECT_EQ(ran, QStringList{row->id});
            if (row->key.isEmpty())
                EXPECT_EQ(button->toolTip(), plain_tip);
            else
                EXPECT_TRUE(button->toolTip().contains(spelled_key(row->key, bar.spelling)))
                    << button->toolTip().toStdString();

            // Its row made not enabled: the button greys, and a click runs nothing.
            QStringList ran_off;
            bar.set(*widget, bar.rows(id, ran_off, every_key_bound));
            EXPECT_FALSE(button->isEnabled());
            button->click();
            EXPECT_EQ(ran_off, QStringList());
        }
    }
}

// A settings store as shipped: each key its default binding.
QString default_binding(const QString& id)
{
    for (const SettingKeyRow& row : setting_key_rows())
        if (id == QLatin1String(row.key.data(), static_cast<qsizetype>(row.key.size())))
            return key_default_value(row).toString();
    return {};
}

// Every button's tooltip on each bar with the shipped bindings, as the bar's texts write it: a
// tooltip that names its key of its own stands as it is, and a key the bar adds is spelled the
// way that bar's own texts spell keys, the same on every one of its buttons.
TEST(BarButtons, EachBarsTooltipsReadAsItsTexts)
{
    struct Tip {
        const char* id;
        const char* tooltip;
    };
    const Tip editor[] = {
        {"long_screenshot", "Long screenshot"},
        {"save", "Save to file (CTRL+S)"},
        {"quick_save", "Quick save without a dialog (CTRL+SHIFT+S)"},
        {"upload", "Upload to cloud storage"},
        {"screenshot_translate", "Translate screenshot (SHIFT+C)"},
        {"text_recognize", "Recognize text (SHIFT+T)"},
        {"scan_code", "Scan code"},
        {"gif", "Screen recording"},
        {"copy", "Copy image"},
        {"pen", "Pen tool (hold Shift for straight line)"},
        {"highlighter", "Highlighter (hold Shift for straight line)"},
        {"mosaic", "Mosaic (mouse wheel to resize)"},
        {"spotlight", "Spotlight (dim outside the box)"},
        {"watermark", "Watermark"},
        {"arrow", "Draw arrow"},
        {"number", "Number (Shift+scroll to change number)"},
        {"rect", "Draw rectangle (hold Shift for square)"},
        {"ellipse", "Draw ellipse (hold Shift for circle)"},
        {"text", "Add text"},
        {"eraser", "Eraser tool"},
        {"undo", "Undo (CTRL+Z)"},
        {"redo", "Redo (CTRL+Y)"},
        {"cancel", "Cancel screenshot (ESC)"},
        {"pin", "Pin image (Middle)"},
        {"confirm", "Confirm (CTRL+C)"},
    };
    const Tip pin[] = {
        {"save", "Save to file (CTRL+S)"},
        {"quick_save", "Quick save without a dialog (CTRL+SHIFT+S)"},
        {"upload", "Upload to cloud storage"},
        {"copy", "Copy image (CTRL+C)"},
        {"screenshot_translate", "Translate screenshot"},
        {"pen", "Pen tool (hold Shift for straight line)"},
        {"undo", "Undo (CTRL+Z)"},
        {"redo", "Redo (CTRL+Y)"},
    };
    const Tip annotation[] = {
        {"annotation_pointer", "Pass through: the mouse works the windows below (Esc)"},
        {"pen", "Pen tool (hold Shift for straight line)"},
        {"annotation_board", "Toggle whiteboard"},
        {"annotation_cursor", "Highlight cursor and clicks"},
        {"undo", "Undo (Ctrl+Z)"},
        {"redo", "Redo (Ctrl+Y)"},
        {"annotation_clear", "Clear all drawings"},
        {"annotation_hide", "Hide / show drawings"},
        {"annotation_exit", "Exit screen annotation"},
    };
    const Tip long_shot[] = {
        {"direction", "Switch scroll direction"},
        {"auto_scroll", "Auto scroll (move the mouse to stop)"},
        {"crop", "Crop"},
        {"save", "Save to file"},
        {"recognize_text", "Recognize text"},
        {"translate", "Translate the long screenshot"},
        {"cancel", "Cancel long screenshot"},
        {"pin", "Pin to desktop"},
        {"finish", "Finish and save"},
    };
    const std::pair<const char*, std::span<const Tip>> tables[] = {
        {"editor", editor}, {"pin", pin}, {"screen annotation", annotation}, {"long shot", long_shot}};
    const std::vector<Bar> all = bars();
    for (const auto& [name, tips] : tables) {
        SCOPED_TRACE(name);
        const auto bar = std::find_if(all.begin(), all.end(), [name = name](const Bar& b) {
            return QLatin1String(b.name) == QLatin1String(name);
        });
        ASSERT_NE(bar, all.end());
        const std::unique_ptr<QWidget> widget = bar->make();
        QStringList ran;
        bar->set(*widget, bar->rows(QString(), ran, default_binding));
        QStringList untold = bar->actions(*widget);
        for (const Tip& tip : tips) {
            SCOPED_TRACE(tip.id);
            QAbstractButton* button = bar->button(*widget, QString::fromLatin1(tip.id));
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->toolTip().toStdString(), tip.tooltip);
            untold.removeAll(QString::fromLatin1(tip.id));
        }
        // A new button is a line of its bar's table.
        EXPECT_EQ(untold, QStringList()) << "buttons of the bar without their line";
    }
}

} // namespace
} // namespace velqa
