// Moving the user to one setting: the search box's entries and its pick, and the links of other
// pages to a shortcut editor or to the pin shortcut groups.
#include "settings_dialog/settings_dialog.h"

#include "ui/ui_scale_manager.h"

#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>

namespace velqa {

namespace {

constexpr int kShortcutRevealMarginPx = 80;
constexpr int kShortcutsPage = 0;
constexpr int kMousePage = 10;

} // namespace

std::vector<SettingsSearchEntry> SettingsDialog::search_entries()
{
    std::vector<SettingsSearchEntry> entries;
    for (const NavigationEntry& nav : settings_navigation_entries()) {
        // What the navigation does not list cannot be found either.
        if (!settings_page_builders()[nav.page])
            continue;
        SettingsSearchEntry entry;
        entry.kind = 0;
        entry.page = nav.page;
        entry.route = nav.key;
        entry.title = settings_tr(nav.title);
        entries.push_back(entry);
        if (built_pages.count(nav.page) && collect_page_entries)
            collect_page_entries(pages->widget(nav.page), entry, entries);
    }
    return entries;
}

void SettingsDialog::open_search_entry(const SettingsSearchEntry& entry)
{
    show_page(entry.page, entry.route);
    QWidget* page = pages->widget(entry.page);
    QWidget* target = entry.target.data();
    if (!target || !page || !page->isAncestorOf(target))
        return;
    if (reveal_search_target)
        reveal_search_target(target);
    QPointer<QScrollArea> area = qobject_cast<QScrollArea*>(page);
    QPointer<QWidget> guarded = target;
    QTimer::singleShot(0, this, [this, area, guarded] {
        if (area && guarded)
            scroll_to_and_flash(area, guarded);
    });
}

void SettingsDialog::show_shortcut_control(const QString& name)
{
    show_page(kShortcutsPage, QStringLiteral("shortcuts"));
    QPointer<QScrollArea> area = qobject_cast<QScrollArea*>(pages->currentWidget());
    QPointer<QWidget> control = qobject_cast<QWidget*>(named_control(name));
    if (!area || !control)
        return;
    QTimer::singleShot(0, this, [area, control] {
        if (area && control)
            area->ensureWidgetVisible(control, 0, dialog_px(kShortcutRevealMarginPx));
    });
}

void SettingsDialog::show_pin_shortcut_group(bool mouse)
{
    if (mouse)
        show_page(kMousePage, QStringLiteral("mouse"));
    else
        show_page(kShortcutsPage, QStringLiteral("shortcuts"));
    QPointer<QWidget> group = qobject_cast<QWidget*>(
        named_control(mouse ? QStringLiteral("mouse_pin_group") : QStringLiteral("inapp_pin_group")));
    if (!group)
        return;
    QTimer::singleShot(0, this, [this, group] {
        if (scroll_to_section)
            scroll_to_section(group.data());
    });
}

} // namespace velqa
