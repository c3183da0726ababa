#pragma once
// The buttons of the annotation toolbars, written once each: one row per button with its id, its
// tooltip (context "Toolbar"), its name in the layout dialog (context "ToolbarLayoutDialog"), its
// icon under resources/toolbar, its width at 100 %, whether it checks a drawing tool and the
// settings panel the tool opens. A bar
// makes the rows its layout definition lists; a row without an icon is a button its bar makes
// itself (screen annotation's own), listed here for its name in the layout dialog. A tool
// button checks its tool in the bar; an action button runs its window's command row that names
// it (Command::button), greyed with the row, its tooltip naming the row's key. GUI thread.

#include "input/command.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <span>

namespace velqa {

// The settings panel a tool button opens (ToolbarPanels makes it); none for an action button and
// a tool without options.
enum class ToolbarPanel { none, paint, shape, arrow, number, text, mosaic, watermark };

struct ToolbarButton {
    const char* id = nullptr;
    CommandText tooltip = {};
    CommandText name = {};
    // The icon's path under resources/toolbar (UTF-8); none for a button its bar makes itself.
    const char* icon = nullptr;
    double width = 0;
    bool tool = false;
    ToolbarPanel panel = ToolbarPanel::none;
    // The tooltip names the button's key in words of its own ("Cancel screenshot (ESC)"): the
    // bar adds no key to it.
    bool tooltip_names_key = false;
};

// Every row in the order the bars make their buttons.
std::span<const ToolbarButton> toolbar_buttons();
// A row by its id; none for an unknown id.
const ToolbarButton* find_toolbar_button(QStringView id);
// The action buttons (no tools) among a bar's ids, in their order.
QStringList toolbar_action_ids(const QStringList& ids);

// What a window's rows get wrong against the action buttons among a bar's ids
// (command_button_faults), a line each naming the button; none when they agree.
template <typename Row> QStringList toolbar_button_faults(std::span<const Row> rows, const QStringList& ids)
{
    return command_button_faults(rows, toolbar_action_ids(ids));
}

} // namespace velqa
