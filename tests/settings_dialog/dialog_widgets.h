#pragma once
// The widgets of the settings window a test drives or looks at, found the way the window offers
// them: the page stack through its page context, the rest in its widget tree by the names the
// window gives them (the names its style sheet uses). No private state of the window is reached.

#include "settings_dialog/page_outline.h"
#include "settings_dialog/search/search_reveal.h"
#include "settings_dialog/search/settings_search_box.h"
#include "settings_dialog/settings_dialog.h"
#include "ui/kit/navigation_panel.h"

#include <QLabel>
#include <QStackedWidget>

namespace velqa {

inline QStackedWidget* page_stack(const SettingsDialog& dialog)
{
    return dialog.page_context()->page_stack();
}

inline NavigationInterface* navigation_of(const SettingsDialog& dialog)
{
    return dialog.findChild<NavigationInterface*>(QStringLiteral("SettingsNavigation"));
}

inline QLabel* page_title_of(const SettingsDialog& dialog)
{
    return dialog.findChild<QLabel*>(QStringLiteral("SettingsPageTitle"));
}

inline SettingsSearchBox* search_box_of(const SettingsDialog& dialog)
{
    return dialog.findChild<SettingsSearchBox*>();
}

// The sections of the shown page under its navigation item.
inline PageOutline* outline_of(const SettingsDialog& dialog)
{
    return dialog.findChild<PageOutline*>();
}

// The highlight of the last search result while it shows; the window keeps one at most. A flash
// has no meta-object of its own, so it is found by its name.
inline RowFlash* row_flash_of(const SettingsDialog& dialog)
{
    return dynamic_cast<RowFlash*>(dialog.findChild<QWidget*>(QStringLiteral("SettingsSearchFlash")));
}

// The navigation item the window shows as current.
inline QString current_route(const SettingsDialog& dialog)
{
    return dialog.capture_view_state().route;
}

} // namespace velqa
