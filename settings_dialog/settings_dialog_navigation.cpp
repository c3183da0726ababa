// The left panel's page navigation, showing pages, the hidden developer page and scrolling a
// control into view.
#include "settings_dialog/settings_dialog.h"

#include "settings_dialog/page_outline.h"
#include "settings_dialog/search/search_reveal.h"
#include "settings_dialog/settings_page_kit.h"
#include "ui/color_text.h"
#include "ui/kit/buttons.h"
#include "ui/kit/navigation_panel.h"
#include "ui/ui_scale_manager.h"

#include <QLabel>

#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <algorithm>

namespace velqa {

namespace {

// How long the pointer must rest on an item before its page is prefetched; sweeping across the
// list builds nothing.
constexpr int kHoverDelayMs = 40;
constexpr int kRevealMarginPx = 24;

} // namespace

NavigationInterface* SettingsDialog::create_navigation(QWidget* parent)
{
    auto* nav = new NavigationInterface(parent);
    nav->setObjectName(QStringLiteral("SettingsNavigation"));
    // The palette is read when the provider is called, not here, so a later palette is picked up
    // without setting the provider again.
    nav->setBackgroundProvider([] { return parse_color(settings_palette().window_background); });
    nav->setMinimumWidth(dialog_px(222));
    nav->setMaximumWidth(dialog_px(230));
    for (const NavigationEntry& entry : settings_navigation_entries()) {
        // A page whose builder is not installed has nothing to show.
        if (!settings_page_builders()[entry.page])
            continue;
        // Placed after the builder check, so a skipped page leaves no separator behind.
        if (entry.key == QLatin1String("capture") || entry.key == QLatin1String("appearance"))
            nav->addSeparator();
        // The click handler outlives this loop, so it captures copies rather than the loop's
        // reference.
        const int page = entry.page;
        const QString key = entry.key;
        auto on_click = [this, nav, page, key] {
            // In a visible window an unbuilt page is built in idle slices first. The highlight is
            // cleared for that time, and `show_page` sets the current item once the page is ready.
            if (isVisible() && !schedule_.built(page))
                nav->setHighlightedItem(QString());
            // Passing true makes the request replaceable: a click on another item drops it, so
            // only the latest click switches the page.
            run_when_page_ready(page, true, [this, page, key] {
                try {
                    show_page(page, key);
                } catch (const std::exception& error) {
                    // Caught here because the action may run straight from the event loop, where
                    // no caller could handle the exception.
                    note_failed_build(page, error);
                }
            });
        };
        nav->addItem(entry.key, resolve_icon(entry.icon), settings_tr(entry.title), on_click,
                     entry.bottom ? NavigationItemPosition::Bottom : NavigationItemPosition::Scroll);
    }

    auto* hover_timer = new QTimer(nav);
    hover_timer->setSingleShot(true);
    hover_timer->setInterval(kHoverDelayMs);
    connect(nav, &NavigationInterface::itemHovered, hover_timer, [this, hover_timer](const QString& route) {
        // Every hover change cancels the pending prefetch and clears the hover page before
        // anything new starts. An empty route stops there, with the timer left off.
        hover_timer->stop();
        schedule_.set_hover_page(-1);
        hover_timer->setProperty("route", route);
        if (!route.isEmpty())
            hover_timer->start();
    });
    connect(hover_timer, &QTimer::timeout, this, [this, hover_timer] {
        const QString route = hover_timer->property("route").toString();
        for (const NavigationEntry& entry : settings_navigation_entries()) {
            if (entry.key == route) {
                prefetch_page(entry.page);
                break;
            }
        }
    });
    return nav;
}

// Builds the page at once if needed, then switches to it. With an empty route the navigation
// selection and `current_route` stay as they are, and the outline is given no page.
void SettingsDialog::show_page(int page, const QString& route)
{
    const std::vector<NavigationEntry> entries = settings_navigation_entries();
    const auto entry =
        std::find_if(entries.begin(), entries.end(), [page](const NavigationEntry& e) { return e.page == page; });
    // A page without its builder is not offered, so nothing may open its empty slot either.
    if (entry == entries.end() || !settings_page_builders()[page])
        return;
    // A click still waiting for its page would otherwise run later and switch away from the page
    // shown now.
    schedule_.drop_replaceable();
    // Must come before the stack is used below: building replaces the placeholder at this index,
    // and the outline needs the real scroll area.
    build_page(page);
    page_title->setText(settings_tr(entry->title));
    pages->setCurrentIndex(page);
    if (!route.isEmpty()) {
        navigation->setCurrentItem(route);
        current_route = route;
    }
    outline->set_page(route.isEmpty() ? nullptr : qobject_cast<QScrollArea*>(pages->widget(page)), route);
    update_header_for_page();
}

// Bypasses the navigation entries that `show_page` requires, so no item is selected afterwards.
// `current_route` keeps the route of the page shown before.
void SettingsDialog::show_developer_page()
{
    schedule_.drop_replaceable();
    build_page(kDeveloperPage);
    pages->setCurrentIndex(kDeveloperPage);
    page_title->setText(settings_tr("Developer Options"));
    navigation->clearCurrentItem();
    outline->set_page(nullptr, QString());
    update_header_for_page();
}

// Gives the outline three ways to a page: `page_for` builds it immediately and returns its scroll
// area, `load_page` lets it be built in idle slices and then calls back, and `open_page` switches
// to it. An unknown route maps to -1; `load_page` then drops `done` without calling it.
void SettingsDialog::setup_outline()
{
    outline = new PageOutline(navigation, this);
    const auto page_of = [](const QString& route) {
        for (const NavigationEntry& entry : settings_navigation_entries()) {
            if (entry.key == route)
                return entry.page;
        }
        return -1;
    };
    outline->page_for = [this, page_of](const QString& route) -> QScrollArea* {
        const int page = page_of(route);
        if (page < 0)
            return nullptr;
        build_page(page);
        return qobject_cast<QScrollArea*>(pages->widget(page));
    };
    outline->load_page = [this, page_of](const QString& route, std::function<void()> done) {
        const int page = page_of(route);
        // Not replaceable, so a click in the navigation does not discard the outline's callback.
        if (page >= 0)
            run_when_page_ready(page, false, std::move(done));
    };
    outline->open_page = [this, page_of](const QString& route) {
        const int page = page_of(route);
        if (page >= 0)
            show_page(page, route);
    };
}

void SettingsDialog::update_header_for_page()
{
    page_title->setVisible(pages->currentIndex() != kAboutPage);
    reset_button->setVisible(pages->currentIndex() != kAboutPage);
    right_area->update();
}

void SettingsDialog::show_developer_menu(QWidget* source, const QPoint& pos)
{
    QMenu menu(this);
    menu.setStyleSheet(settings_menu_style_sheet());
    QAction* developer = menu.addAction(settings_tr("Developer Options"));
    connect(developer, &QAction::triggered, this, &SettingsDialog::show_developer_page);
    // `exec` returns only after the menu closes, which is why a menu on the stack is enough. The
    // position arrives in the source widget's coordinates.
    menu.exec(source->mapToGlobal(pos));
}

// Builds at most one page per call and returns false when none is left. `build_page` marks a page
// before running its steps, so one whose steps throw is not picked again.
bool SettingsDialog::build_next_page()
{
    for (const NavigationEntry& entry : settings_navigation_entries()) {
        if (!schedule_.built(entry.page) && settings_page_builders()[entry.page]) {
            build_page(entry.page);
            return true;
        }
    }
    return false;
}

void SettingsDialog::scroll_to_and_flash(QScrollArea* area_, QWidget* target_)
{
    // Guarded pointers, because either widget may be deleted while a page is being replaced. A
    // missing area skips only the scrolling; the section and the flash still follow.
    QPointer<QScrollArea> area = area_;
    QPointer<QWidget> target = target_;
    if (!target)
        return;
    if (area && area->widget()) {
        const int m = dialog_px(kRevealMarginPx);
        // Measured in the content widget's coordinates, the same scale as the scroll bar's value.
        // `mapTo` requires the target to lie inside that widget.
        const int y = target->mapTo(area->widget(), QPoint(0, 0)).y();
        QScrollBar* bar = area->verticalScrollBar();
        const int v = bar->value();
        const int viewport = area->viewport()->height();
        const int h = target->height();
        // The target must clear both edges by the margin. With a margin of 24, a viewport of 600
        // and the bar at 0, a 40 px row at 540 ends at 579, past the limit of 575, and counts as
        // hidden.
        const bool visible = y >= v + m && y + h - 1 <= v + viewport - 1 - m;
        if (!visible)
            bar->setValue(h > viewport ? y - m : y - (viewport - h) / 2);
    }
    if (outline)
        outline->select_section_of(target);
    // The previous flash is removed first, so repeated searches do not stack markers.
    delete flash.data();
    flash = flash_search_target(target);
}

void SettingsDialog::show_section_of(QWidget* widget)
{
    if (outline)
        outline->scroll_to_section_of(widget);
}

} // namespace velqa
