/*
 * Builds the tray's context menu from a static table of rows and two structures supplied by the
 * caller. The table holds pointers to members, so the same rows work with whichever state and
 * actions create_tray_menu() is given. add_row() turns a row into a separator, the pins submenu or
 * an action, and copies the callback into the action's connection. The finished menu therefore
 * keeps no reference to either structure.
 */
#include "app/tray_menu.h"

#include "input/editors/key_chip_line_edit.h"
#include "ui/color_text.h"
#include "ui/i18n.h"
#include "ui/ui_theme_tokens.h"
#include "ui/widget_helpers.h"

#include <QAction>
#include <QMouseEvent>

namespace velqa {

namespace {

const char* const TRAY_MENU_CONTEXT = "SystemTray";
const QString MENU_FONT_FAMILY = QStringLiteral("\"Microsoft YaHei UI\", \"Segoe UI\", sans-serif");

// The separator and pins kinds ignore the label and member pointers of their row; add_row()
// returns before it reads them.
enum class RowKind { plain, checkable, separator, pins };

// One row of the menu; the single table the builder walks.
struct TrayRow {
    RowKind kind;
    const char* label;
    const char* hotkey_function; // null: no hotkey column
    // trigger is for callbacks without an argument and toggle for those that take the new check
    // state. A checkable row must also set checked, because add_row() dereferences it without a
    // test.
    std::function<void()> TrayMenuActions::*trigger = nullptr;
    std::function<void(bool)> TrayMenuActions::*toggle = nullptr;
    bool TrayMenuState::*checked = nullptr;
};

const std::vector<TrayRow>& tray_rows()
{
    using A = TrayMenuActions;
    using S = TrayMenuState;
    // The order here is the order on screen. Screen Annotation is checkable but uses trigger: its
    // callback flips the annotation itself, and the mark only shows the state at build time.
    static const std::vector<TrayRow> rows = {
        {RowKind::plain, "Screenshot", "screenshot", &A::screenshot},
        {RowKind::plain, "Delayed Screenshot", nullptr, &A::delayed_screenshot},
        {RowKind::plain, "Screen Recording", nullptr, &A::screen_recording},
        {RowKind::plain, "Clipboard", "clipboard", &A::clipboard},
        {RowKind::plain, "Translation", "translation", &A::translation},
        {RowKind::checkable, "Screen Annotation", "screen_annotation", &A::screen_annotation, nullptr,
         &S::annotation_active},
        {RowKind::separator, nullptr, nullptr},
        {RowKind::checkable, "Disable Global Hotkeys", nullptr, nullptr, &A::disable_global_hotkeys,
         &S::global_hotkeys_disabled},
        {RowKind::checkable, "Pause Hotkeys While Gaming", nullptr, nullptr, &A::pause_hotkeys_in_games,
         &S::pause_hotkeys_in_games},
        {RowKind::checkable, "Record Clipboard", nullptr, nullptr, &A::record_clipboard, &S::clipboard_recording},
        {RowKind::separator, nullptr, nullptr},
        {RowKind::pins, nullptr, nullptr},
        {RowKind::separator, nullptr, nullptr},
        {RowKind::plain, "Settings", nullptr, &A::settings},
        {RowKind::separator, nullptr, nullptr},
        {RowKind::plain, "Exit", nullptr, &A::exit},
    };
    return rows;
}

void add_row(CustomTrayMenu& menu, const TrayRow& row, const TrayMenuState& state, const TrayMenuActions& actions)
{
    if (row.kind == RowKind::separator) {
        menu.addSeparator();
        return;
    }
    if (row.kind == RowKind::pins) {
        add_pins_submenu(menu, state, actions);
        return;
    }
    const QString label = tr(row.label, TRAY_MENU_CONTEXT);
    QAction* action = menu.addAction(row.hotkey_function ? tray_action_text(state, label, row.hotkey_function) : label);
    if (row.kind == RowKind::checkable) {
        // The initial mark does not run the callback, since setChecked() emits toggled and not the
        // triggered signal used below.
        action->setCheckable(true);
        action->setChecked(state.*row.checked);
    }
    // The function is copied into the connection, and the action is its own context, so the copy
    // lives exactly as long as the menu item. An empty function is not connected, because calling
    // it would throw.
    if (row.trigger && actions.*row.trigger)
        QObject::connect(action, &QAction::triggered, action, [call = actions.*row.trigger] { call(); });
    if (row.toggle && actions.*row.toggle)
        QObject::connect(action, &QAction::triggered, action, [call = actions.*row.toggle](bool on) { call(on); });
}

void connect_call(QAction* action, const std::function<void()>& call)
{
    if (call)
        QObject::connect(action, &QAction::triggered, action, [call] { call(); });
}

} // namespace

void add_pins_submenu(QMenu& menu, const TrayMenuState& state, const TrayMenuActions& actions)
{
    // The parent menu owns the submenu, so deleting the tray menu removes both. With three pins an
    // untranslated title reads "Current pinned windows: 3".
    auto* pins = new QMenu(tr("Current pinned windows: {count}", TRAY_MENU_CONTEXT)
                               .replace(QStringLiteral("{count}"), QString::number(state.pin_count)),
                           &menu);
    pins->setStyleSheet(state.style_sheet);
    pins->setEnabled(state.pin_count > 0);
    connect_call(pins->addAction(tr("Move all pins to center", TRAY_MENU_CONTEXT)), actions.center_pins);
    // One callback serves both items, with true for thumbnails and false for restoring. Without it
    // the two items are left out, while the other items stay and merely do nothing.
    if (actions.thumbnail_pins) {
        connect_call(pins->addAction(tr("Thumbnail all pins", TRAY_MENU_CONTEXT)),
                     [call = actions.thumbnail_pins] { call(true); });
        connect_call(pins->addAction(tr("Restore all pin thumbnails", TRAY_MENU_CONTEXT)),
                     [call = actions.thumbnail_pins] { call(false); });
    }
    QAction* hide = pins->addAction(tr("Hide all pins", TRAY_MENU_CONTEXT));
    hide->setCheckable(true);
    hide->setChecked(state.pins_hidden);
    if (actions.hide_pins)
        QObject::connect(hide, &QAction::triggered, hide, [call = actions.hide_pins](bool on) { call(on); });
    pins->addSeparator();
    connect_call(pins->addAction(tr("Close all pins", TRAY_MENU_CONTEXT)), actions.close_pins);
    connect_call(pins->addAction(tr("Save all pins as...", TRAY_MENU_CONTEXT)), actions.save_pins);
    menu.addMenu(pins);
}

void CustomTrayMenu::mouseReleaseEvent(QMouseEvent* event)
{
    // QMenu would run the item under the pointer on this release too. Dropping it keeps a right
    // click from choosing a row.
    if (event->button() == Qt::RightButton)
        return;
    QMenu::mouseReleaseEvent(event);
}

// Slots are tried in order, and those that give no key labels are skipped. If the first slot is
// empty and the second gives Ctrl and A, "Screenshot" becomes "Screenshot", a tab and "Ctrl+A";
// QMenu sets the part after the tab in its shortcut column. With no usable slot the label stays
// alone.
QString tray_action_text(const TrayMenuState& state, const QString& label, const QString& function)
{
    const QStringList slot_texts = state.hotkey_slots ? state.hotkey_slots(function) : QStringList{};
    for (const QString& slot : slot_texts) {
        const QString keys = key_chip_parts(slot).labels.join(QLatin1Char('+'));
        if (!keys.isEmpty())
            return label + QLatin1Char('\t') + keys;
    }
    return label;
}

QString tray_menu_style_sheet(const UIThemeTokens& tokens, const QString& accent)
{
    // A single arg() call fills all the markers in one pass, so a percent sign inside a value is
    // not taken for another marker. Marker 8 is a text colour computed from the accent, which
    // keeps the selected row legible on light and dark accents.
    return QStringLiteral(
               "QMenu { background-color: %1; border: 1px solid %2; border-radius: 4px; padding: 3px; "
               "font-family: %3; font-size: 9pt; color: %4; }"
               "QMenu::item { padding: 4px 16px 4px 12px; border-radius: 3px; color: %4; background: transparent; }"
               "QMenu::item:selected { background-color: %5; color: %8; }"
               "QMenu::item:disabled { color: %6; }"
               "QMenu::separator { height: 1px; background: %7; margin: 3px 6px; }")
        .arg(tokens.flyout_fill, tokens.control_stroke_secondary, MENU_FONT_FAMILY, tokens.text_primary, accent,
             tokens.text_disabled, tokens.divider, readable_text_color(parse_color(accent)).name());
}

// The menu has no parent, so it stays allocated until its caller deletes it, as AppTray::refresh()
// does.
CustomTrayMenu* create_tray_menu(const TrayMenuState& state, const TrayMenuActions& actions)
{
    auto* menu = new CustomTrayMenu;
    menu->setStyleSheet(state.style_sheet);
    for (const TrayRow& row : tray_rows())
        add_row(*menu, row, state, actions);
    return menu;
}

} // namespace velqa
