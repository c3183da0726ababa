// The settings search's side of the dialog: the index the search box ranks, made afresh from the
// navigation and the built pages on every refresh, the jump to a chosen result, and the links
// of other pages to a shortcut editor or to the pin shortcut groups.
#include "settings_dialog/settings_dialog.h"

#include "settings_dialog/page_outline.h"
#include "settings_dialog/search/search_reveal.h"
#include "ui/ui_scale_manager.h"

#include <QElapsedTimer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>

#include <algorithm>

namespace velqa {

namespace {

// One loading step stays within a frame's share of work, so typing and painting go on while
// the search has the remaining pages built.
constexpr int kSearchLoadBudgetMs = 4;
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
        entry.kind = SettingsSearchEntry::page;
        entry.page_index = nav.page;
        entry.page_key = nav.key;
        entry.title = settings_tr(nav.title);
        entries.push_back(entry);
        if (schedule_.built(nav.page))
            collect_page_search_entries(pages->widget(nav.page), entry, entries);
    }
    return entries;
}

bool SettingsDialog::search_load_step()
{
    const std::vector<NavigationEntry> entries = settings_navigation_entries();
    const auto next = std::find_if(entries.begin(), entries.end(), [this](const NavigationEntry& nav) {
        return !schedule_.built(nav.page) && settings_page_builders()[nav.page];
    });
    if (next == entries.end())
        return false;
    const int page = next->page;
    QElapsedTimer clock;
    clock.start();
    try {
        auto it = pending_builds.find(page);
        if (it == pending_builds.end())
            it = pending_builds.emplace(page, settings_page_builders()[page](context_)).first;
        while (!it->second.done() && clock.elapsed() < kSearchLoadBudgetMs)
            step_build(it->second);
        if (it->second.done())
            build_page(page);
    } catch (const std::exception& error) {
        note_failed_build(page, error);
    }
    return true;
}

void SettingsDialog::open_search_entry(const SettingsSearchEntry& entry)
{
    show_page(entry.page_index, entry.page_key);
    QWidget* page = pages->widget(entry.page_index);
    QWidget* target = entry.target.data();
    if (!target || !page || !page->isAncestorOf(target))
        return;
    reveal_search_target(target, page);
    QPointer<QScrollArea> area = qobject_cast<QScrollArea*>(page);
    QPointer<QWidget> guarded = target;
    QTimer::singleShot(0, this, [this, area, guarded] { scroll_to_and_flash(area, guarded); });
}

void SettingsDialog::show_shortcut_control(const QString& name)
{
    show_page(kShortcutsPage, QStringLiteral("shortcuts"));
    QPointer<QScrollArea> area = qobject_cast<QScrollArea*>(pages->currentWidget());
    QPointer<QWidget> control = qobject_cast<QWidget*>(context_->named_control(name));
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
        context_->named_control(mouse ? QStringLiteral("mouse_pin_group") : QStringLiteral("inapp_pin_group")));
    if (!group)
        return;
    QTimer::singleShot(0, this, [this, group] {
        if (outline && group)
            outline->scroll_to_section_of(group.data());
    });
}

} // namespace velqa
