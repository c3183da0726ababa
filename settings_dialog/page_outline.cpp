/*
 * Derives a page's section list from its live widget tree and mirrors the titles as sub-items of a
 * navigation item. Layout events and page changes start a zero-interval timer, whose rebuild
 * collects the sections, pushes changed titles to the navigation and works out the marked index.
 * That index comes from an explicit selection while one holds, otherwise from the scroll position;
 * a scroll the animation did not make ends the selection. Indices shift as sections come and go,
 * so jumps to a widget or to another page's section rebuild before they look it up.
 */
#include "settings_dialog/page_outline.h"

#include "ui/kit/motion.h"
#include "ui/kit/navigation_panel.h"
#include "ui/kit/setting_card_group.h"
#include "ui/ui_scale_manager.h"

#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cmath>

namespace velqa {

namespace {

constexpr int kScrollDurationMs = 250;
constexpr int kTopMarginPx = 12;
constexpr int kThresholdPx = 40;

// The title label of a titled section widget; null for any other widget.
QLabel* title_label_of(QWidget* widget)
{
    if (auto* group = qobject_cast<SettingCardGroup*>(widget))
        return group->title_label;
    // Matched by class name through the meta-object, so the string must follow any rename. Only
    // direct children are searched, or a label inside the card's content could pass for its title.
    if (widget->inherits("velqa::SectionCard"))
        return widget->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    return nullptr;
}

bool is_titled_section(QWidget* widget)
{
    return qobject_cast<SettingCardGroup*>(widget) || widget->inherits("velqa::SectionCard");
}

// Hidden through its own hide call rather than by an ancestor or by never having been shown.
bool explicitly_hidden(const QWidget* widget)
{
    return widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide);
}

// Depth first. A section with a title label is not entered, so sections nested in it are not
// listed, while a hidden plain container drops out with all it holds.
void walk(QWidget* parent, PageOutline::Collected& out)
{
    for (QObject* child : parent->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || widget->isWindow())
            continue;
        QLabel* title = is_titled_section(widget) ? title_label_of(widget) : nullptr;
        if (title) {
            // Recorded before the hidden check: a hidden section needs the event filter too, or
            // showing it again would not bring it back into the outline.
            out.titled.emplace_back(widget);
            if (explicitly_hidden(widget))
                continue;
            const QString text = title->text().simplified();
            if (!text.isEmpty())
                out.sections.push_back({widget, text});
            continue;
        }
        if (explicitly_hidden(widget))
            continue;
        walk(widget, out);
    }
}

// Measured in the content widget's coordinates, so scrolling does not change it. A destroyed
// section gives INT_MAX, which sorts last and never falls under the scroll threshold.
int top_in(const QWidget* content, const PageOutline::Section& section)
{
    if (!content || !section.widget)
        return INT_MAX;
    return section.widget->mapTo(content, QPoint(0, 0)).y();
}

QStringList titles_of(const std::vector<PageOutline::Section>& sections)
{
    QStringList titles;
    for (const PageOutline::Section& section : sections)
        titles << section.title;
    return titles;
}

} // namespace

PageOutline::PageOutline(NavigationInterface* navigation, QObject* parent) : QObject(parent), navigation_(navigation)
{
    refresh_timer_ = new QTimer(this);
    refresh_timer_->setSingleShot(true);
    refresh_timer_->setInterval(0);
    connect(refresh_timer_, &QTimer::timeout, this, &PageOutline::rebuild);
    // The animation runs over a fraction from 0 to 1, not over pixels, so each step can apply it
    // to a target that has moved meanwhile.
    scroll_animation_.setStartValue(0.0);
    scroll_animation_.setEndValue(1.0);
    scroll_animation_.setEasingCurve(motion::fluent_easing());
    connect(&scroll_animation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { animation_step(value.toDouble()); });
    connect(&scroll_animation_, &QVariantAnimation::finished, this, &PageOutline::update_current_section);
    if (navigation_) {
        connect(navigation_, &NavigationInterface::subItemClicked, this, &PageOutline::open_section);
        connect(navigation_, &NavigationInterface::arrowClicked, this, &PageOutline::toggle);
    }
}

PageOutline::Collected PageOutline::collect_sections(QScrollArea* page)
{
    Collected out;
    QWidget* content = page ? page->widget() : nullptr;
    if (!content)
        return out;
    walk(content, out);
    // Child order need not be the order on screen, so sections are sorted by their top; the stable
    // sort keeps child order for equal tops.
    std::stable_sort(out.sections.begin(), out.sections.end(),
                     [content](const Section& a, const Section& b) { return top_in(content, a) < top_in(content, b); });
    return out;
}

void PageOutline::start_refresh()
{
    // A pending pass is left alone, so a burst of layout events ends in one rebuild and cannot
    // keep pushing it back.
    if (!refresh_timer_->isActive())
        refresh_timer_->start();
}

void PageOutline::stop_animation()
{
    if (scroll_animation_.state() == QAbstractAnimation::Running)
        scroll_animation_.stop();
}

void PageOutline::set_page(QScrollArea* page, const QString& route_key)
{
    const bool other_page = page != page_.data() || !page_;
    // A refresh still pending belongs to the page being left. It has to run before route_key_ and
    // page_ change, or that page's last titles would never reach its own item.
    if (page != page_.data() && refresh_timer_->isActive())
        rebuild();
    route_key_ = route_key;
    if (!route_key.isEmpty() && navigation_ && !navigation_->isItemExpanded(route_key))
        navigation_->setItemExpanded(route_key, true, true);
    if (!other_page) {
        start_refresh();
        return;
    }
    // The old page is let go completely before page_ changes: a running animation would otherwise
    // move the new page's scroll bar, and old filters would keep asking for refreshes.
    stop_animation();
    disconnect(scroll_connection_);
    if (watched_content_)
        watched_content_->removeEventFilter(this);
    for (const QPointer<QWidget>& widget : watched_) {
        if (widget)
            widget->removeEventFilter(this);
    }
    watched_.clear();
    sections_.clear();
    page_ = page;
    applied_index_ = -1;
    selected_index_ = -1;
    if (navigation_)
        navigation_->setCurrentSubItem(QString(), -1);
    watched_content_ = page ? page->widget() : nullptr;
    if (page) {
        scroll_connection_ =
            connect(page->verticalScrollBar(), &QScrollBar::valueChanged, this, &PageOutline::user_scrolled);
        if (watched_content_)
            watched_content_->installEventFilter(this);
    }
    start_refresh();
}

void PageOutline::rebuild()
{
    // A direct call also does the work of a scheduled one, so the timer need not fire again.
    refresh_timer_->stop();
    Collected collected = page_ && page_->widget() ? collect_sections(page_) : Collected{};
    // Installing a filter that is already there does not double it in Qt, so sections seen before
    // can go through this again.
    for (const QPointer<QWidget>& widget : collected.titled) {
        if (widget)
            widget->installEventFilter(this);
    }
    watched_ = std::move(collected.titled);

    const bool unchanged =
        collected.sections.size() == sections_.size() &&
        std::equal(sections_.begin(), sections_.end(), collected.sections.begin(),
                   [](const Section& a, const Section& b) { return a.widget == b.widget && a.title == b.title; });
    const QStringList titles = titles_of(collected.sections);
    // The navigation's own texts are compared too, since they can differ even when the sections
    // here have not changed.
    const bool shown_differs = !route_key_.isEmpty() && navigation_ && navigation_->subItemTexts(route_key_) != titles;
    if (!unchanged || shown_differs) {
        sections_ = std::move(collected.sections);
        if (!route_key_.isEmpty() && navigation_) {
            navigation_->setItemExpandable(route_key_, !titles.isEmpty());
            navigation_->setSubItems(route_key_, titles);
        }
        if (selected_index_ >= int(sections_.size()))
            selected_index_ = -1;
        // Forgets the applied mark, so the update below sets it again on the new sub-items.
        applied_index_ = -1;
    }
    // Set while a click on another page's sub-item waits for that page; the clicked section is
    // then marked by title, not first by scroll position.
    if (!pending_title_.isEmpty()) {
        for (int i = int(sections_.size()) - 1; i >= 0; --i) {
            if (sections_[i].title == pending_title_) {
                selected_index_ = i;
                break;
            }
        }
    }
    update_current_section();
}

int PageOutline::section_top(const Section& section) const
{
    return top_in(page_ ? page_->widget() : nullptr, section);
}

void PageOutline::update_current_section()
{
    int current = -1;
    if (selected_index_ >= 0 && selected_index_ < int(sections_.size())) {
        current = selected_index_;
    } else if (!sections_.empty() && page_) {
        const QScrollBar* bar = page_->verticalScrollBar();
        // At the very bottom the last section wins, since a short one may never reach the
        // threshold. A page that cannot scroll has maximum 0 and must not count as being at its
        // bottom.
        if (bar->maximum() >= 1 && bar->value() >= bar->maximum()) {
            current = int(sections_.size()) - 1;
        } else {
            // With unscaled sizes and the bar at 300 the threshold is 352: of tops 0, 340 and 700
            // the second section is current. The first one is the fallback when none has reached
            // it.
            const int threshold = bar->value() + dialog_px(kTopMarginPx) + dialog_px(kThresholdPx);
            current = 0;
            for (int i = 0; i < int(sections_.size()); ++i) {
                if (section_top(sections_[i]) <= threshold)
                    current = i;
            }
        }
    }
    if (!navigation_)
        return;
    const QString key = current < 0 ? QString() : route_key_;
    // Skipped only if the navigation also still shows this mark, as it may have been changed from
    // elsewhere.
    if (current == applied_index_ && navigation_->currentSubIndex == current && navigation_->currentSubKey == key)
        return;
    applied_index_ = current;
    navigation_->setCurrentSubItem(route_key_, current);
}

// Callers must have checked page_ and index. With a 12 px margin and a bar from 0 to 600, a top of
// 740 gives 728 and is cut to 600, and a top of 5 gives -7 and becomes 0.
int PageOutline::scroll_target(int index) const
{
    const QScrollBar* bar = page_->verticalScrollBar();
    const int target = section_top(sections_[index]) - dialog_px(kTopMarginPx);
    if (target > bar->maximum())
        return bar->maximum();
    return std::max(target, bar->minimum());
}

void PageOutline::scroll_to_section(int index)
{
    if (!page_ || index < 0 || index >= int(sections_.size()))
        return;
    stop_animation();
    // Selected before the view moves, so the mark goes straight to the target instead of passing
    // through the sections in between.
    selected_index_ = index;
    update_current_section();
    const int current = page_->verticalScrollBar()->value();
    const int target = scroll_target(index);
    if (current == target)
        return;
    start_value_ = current;
    target_index_ = index;
    const int duration = motion::effective_duration(kScrollDurationMs);
    // Animations switched off still scroll, in one step.
    scroll_animation_.setDuration(duration < 2 ? 1 : duration);
    scroll_animation_.start();
}

void PageOutline::animation_step(double progress)
{
    // A rebuild during the scroll may have shortened the list, so the index is checked at every
    // step.
    if (!page_ || target_index_ < 0 || target_index_ >= int(sections_.size()))
        return;
    // Computed anew at every step, so a layout change during the scroll is followed.
    const int target = scroll_target(target_index_);
    // setValue signals user_scrolled before it returns; without the flag the first step would stop
    // its own animation and drop the selection.
    programmatic_ = true;
    page_->verticalScrollBar()->setValue(int(std::round(start_value_ + progress * (target - start_value_))));
    programmatic_ = false;
}

void PageOutline::user_scrolled()
{
    if (programmatic_)
        return;
    stop_animation();
    selected_index_ = -1;
    update_current_section();
}

void PageOutline::open_section(const QString& route_key, int index)
{
    if (route_key == route_key_) {
        scroll_to_section(index);
        return;
    }
    const QStringList texts = navigation_ ? navigation_->subItemTexts(route_key) : QStringList();
    // The title is kept rather than the index, because the opened page may list its sections
    // differently. An out-of-range index leaves it empty, which matches no section, as untitled
    // ones are not listed.
    pending_title_ = index >= 0 && index < texts.size() ? texts[index] : QString();
    if (open_page)
        open_page(route_key);
    // Runs from the event loop, after the page switch, on whichever page set_page has put in by
    // then. The title is cleared after the rebuild, which still needs it.
    QTimer::singleShot(0, this, [this] {
        rebuild();
        const QString title = std::exchange(pending_title_, QString());
        for (int i = 0; i < int(sections_.size()); ++i) {
            if (sections_[i].title == title) {
                scroll_to_section(i);
                return;
            }
        }
    });
}

void PageOutline::toggle(const QString& route_key)
{
    if (navigation_ && navigation_->isItemExpanded(route_key)) {
        navigation_->setItemExpanded(route_key, false, true);
        return;
    }
    if (!load_page || route_key == route_key_) {
        expand_item(route_key);
        return;
    }
    // A second click while the page is still being built cancels the expansion.
    if (pending_expand_.remove(route_key))
        return;
    // Inserted before the call because done may run at once. Done expands only if it can still
    // remove the key, so a cancelled request does nothing, and the weak guard covers an outline
    // destroyed meanwhile.
    pending_expand_.insert(route_key);
    QPointer<PageOutline> guard(this);
    load_page(route_key, [guard, route_key] {
        if (guard && guard->pending_expand_.remove(route_key))
            guard->expand_item(route_key);
    });
}

// For an item whose page is not the current one: the titles go to the navigation, but nothing is
// stored or watched here. No page means no titles and an item that cannot expand.
void PageOutline::refresh_item(const QString& route_key)
{
    if (!navigation_)
        return;
    QScrollArea* page = page_for ? page_for(route_key) : nullptr;
    const QStringList titles = titles_of(collect_sections(page).sections);
    navigation_->setItemExpandable(route_key, !titles.isEmpty());
    navigation_->setSubItems(route_key, titles);
}

void PageOutline::expand_item(const QString& route_key)
{
    // The current page goes through rebuild, so sections_ and the sub-items shown keep the same
    // indices.
    if (route_key == route_key_)
        rebuild();
    else
        refresh_item(route_key);
    if (navigation_ && !route_key.isEmpty() && navigation_->subItemCount(route_key) > 0 &&
        !navigation_->isItemExpanded(route_key))
        navigation_->setItemExpanded(route_key, true, true);
}

int PageOutline::index_of_widget(QWidget* widget) const
{
    for (int i = 0; i < int(sections_.size()); ++i) {
        QWidget* section = sections_[i].widget;
        if (!section)
            continue;
        // Climbs from the widget, itself included, up to its window; a widget in no listed section
        // gives -1.
        for (QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
            if (w == section)
                return i;
        }
    }
    return -1;
}

void PageOutline::scroll_to_section_of(QWidget* widget)
{
    if (!widget)
        return;
    rebuild();
    scroll_to_section(index_of_widget(widget));
}

// Marks the section without scrolling; the mark holds until the next scroll the animation did not
// make.
void PageOutline::select_section_of(QWidget* widget)
{
    if (!widget)
        return;
    rebuild();
    const int index = index_of_widget(widget);
    if (index < 0)
        return;
    stop_animation();
    selected_index_ = index;
    update_current_section();
}

bool PageOutline::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize:
    // The ToParent events also come while an ancestor is hidden, matching the explicit hiding that
    // the walk tests. Events are only observed and still reach their widget.
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::LayoutRequest:
        start_refresh();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace velqa
