/*
 * Runs a navigation column: exclusive rows in a scrolling part and a fixed bottom part, with
 * foldable lists of sub rows beneath scrolling rows. Rows, icons, sub lists and fold states are
 * looked up by item key, beside one current item, one current sub item and one highlighted key.
 * Pressing a row normally selects it and runs its callback, while arrows and sub rows only emit
 * signals: nothing folds or becomes the current sub item until the setters are called. Changes ask
 * the indicator for a sync, and scrolling to a chosen sub item waits until no list is animating.
 */
#include "ui/kit/navigation_panel.h"

#include "ui/color_text.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/motion.h"
#include "ui/kit/navigation_rows.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QButtonGroup>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace velqa {

void NavContent::paintEvent(QPaintEvent* event)
{
    if (!backgroundProvider)
        return;
    QPainter painter(this);
    // The provider is asked on every paint, so a changed colour needs no more than an update().
    painter.fillRect(event->rect(), backgroundProvider());
}

NavSubList::NavSubList(QWidget* parent) : FoldBox(parent)
{
    setObjectName(QStringLiteral("RovedoDoriNavSubList"));
    layout = new QVBoxLayout(body());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(dialog_px(2));
}

void NavSubList::setItems(const QList<QString>& texts, const std::function<void(int)>& callback)
{
    // Deleted later because this may run inside a signal of one of these buttons. Until then they
    // are still children of the body, so they are taken out of the layout and hidden at once.
    for (NavSubButton* button : buttons) {
        layout->removeWidget(button);
        button->hide();
        button->deleteLater();
    }
    buttons.clear();
    for (int i = 0; i < texts.size(); ++i) {
        auto* button = new NavSubButton(texts[i], body());
        button->setObjectName(QStringLiteral("RovedoDoriNavSubItem"));
        // The captured index stays right for the button's whole life, because the list is always
        // rebuilt as a whole. It reacts to the press, not the release.
        connect(button, &QPushButton::pressed, this, [callback, i] {
            if (callback)
                callback(i);
        });
        layout->addWidget(button);
        buttons.push_back(button);
        // A new child counts as hidden until shown, and layouts leave hidden widgets out, so this
        // must come before refit().
        button->show();
    }
    refit();
}

QList<QString> NavSubList::texts() const
{
    QList<QString> out;
    for (NavSubButton* button : buttons)
        out.append(button->text());
    return out;
}

NavigationInterface::NavigationInterface(QWidget* parent) : QWidget(parent)
{
    group = new QButtonGroup(this);
    group->setExclusive(true);
    mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(dialog_px(2));
    scrollArea = new QScrollArea(this);
    scrollArea->setWidgetResizable(true);
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    set_class_style_sheet(scrollArea, QStringLiteral("background: transparent;"));
    content = new NavContent;
    set_class_style_sheet(content, QStringLiteral("background: transparent;"));
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* content_layout = new QVBoxLayout(content);
    content_layout->setContentsMargins(dialog_px(4), 0, dialog_px(4), 0);
    itemLayout = new QVBoxLayout;
    itemLayout->setSpacing(dialog_px(2));
    content_layout->addLayout(itemLayout, 0);
    // Takes the spare height, keeping a short list of rows at the top.
    content_layout->addStretch(1);
    scrollArea->setWidget(content);
    // A child of the content, so it scrolls along with the rows it marks.
    indicator = new NavIndicator(content);
    bottomLayout = new QVBoxLayout;
    bottomLayout->setContentsMargins(dialog_px(4), 0, dialog_px(4), 0);
    bottomLayout->setSpacing(dialog_px(2));
    // Only the scroll area stretches; the bottom rows keep their height and stay in place while
    // the rest scrolls.
    mainLayout->addWidget(scrollArea, 1);
    mainLayout->addLayout(bottomLayout, 0);
    set_class_style_sheet(this, QStringLiteral("background: transparent;"));
    follow_theme(this, [this] { _apply_theme(); });
}

// Null for an unknown key and for a bottom row, which is how the sub list and expansion setters
// come to ignore both.
NavItemButton* NavigationInterface::scrollingRow(const QString& key) const
{
    NavItemButton* row = items.value(key);
    return row && itemLayout->indexOf(row) >= 0 ? row : nullptr;
}

// The key must be new: inserting it again would replace the map entries while the earlier row
// stayed in the layout, no longer reachable by key.
QPushButton* NavigationInterface::addItem(const QString& key, const IconArg& icon, const QString& text,
                                          std::function<void()> on_click, NavigationItemPosition position,
                                          const QString& tool_tip)
{
    auto* row = new NavItemButton(text, this);
    row->setObjectName(QStringLiteral("RovedoDoriNavItem"));
    row->setCheckable(true);
    row->setIconSize(QSize(dialog_px(16), dialog_px(16)));
    if (!tool_tip.isEmpty())
        row->setToolTip(tool_tip);
    row->arrowCallback = [this, key] { emit arrowClicked(key); };
    // Selection happens on press; the click that follows on release only repairs the check mark,
    // see onClicked.
    connect(row, &QPushButton::pressed, this, [this, key, on_click] { onPressed(key, on_click); });
    connect(row, &QPushButton::clicked, this, [this, key] { onClicked(key); });
    row->hoverCallback = [this, key](bool entered) { emit itemHovered(entered ? key : QString()); };
    group->addButton(row, -1);
    items.insert(key, row);
    icons.insert(key, icon);
    connect(row, &QPushButton::toggled, this, [this, key] {
        updateItemIcon(key);
        indicator->scheduleSync();
    });
    // No toggle has happened yet, so the first icon is set directly.
    updateItemIcon(key);
    if (position == NavigationItemPosition::Bottom) {
        bottomLayout->addWidget(row);
    } else {
        itemLayout->addWidget(row);
        // Rows at any other position in the scrolling layout are shown there but not tracked by
        // the indicator.
        if (position == NavigationItemPosition::Scroll)
            indicator->track(row);
    }
    return row;
}

void NavigationInterface::addSeparator()
{
    auto* separator = new NavSeparator(this);
    separator->setFixedHeight(dialog_px(11));
    itemLayout->addWidget(separator);
}

void NavigationInterface::updateItemIcon(const QString& key)
{
    NavItemButton* row = items.value(key);
    if (!row)
        return;
    const IconArg icon = icons.value(key);
    // A ready QIcon is used as it is. Other kinds are tinted with the theme's text colour and so
    // must be set again when the theme changes.
    if (const auto* own = std::get_if<QIcon>(&icon))
        row->setIcon(*own);
    else
        row->setIcon(tinted_fluent_icon(&icon, theme_tokens().text_primary));
}

void NavigationInterface::scrollToRow(QWidget* row, int y_margin)
{
    // Bottom rows are outside the scroll area and hidden rows have no place to scroll to; both are
    // skipped.
    if (scrollArea->isVisible() && row && row->isVisible() && scrollArea->isAncestorOf(row))
        scrollArea->ensureWidgetVisible(row, 0, y_margin);
}

void NavigationInterface::onPressed(const QString& key, const std::function<void()>& on_click)
{
    NavItemButton* row = items.value(key);
    // An expandable row that is already current or expanded acts as its own arrow, and the
    // selection stays. So the first press on a folded row selects it and runs the callback, and a
    // second one emits arrowClicked.
    if (row && row->expandable && (key == currentKey || expandedKeys.value(key, false))) {
        emit arrowClicked(key);
        return;
    }
    if (row) {
        currentKey = key;
        row->setChecked(true);
        scrollToRow(row);
    }
    if (on_click)
        on_click();
}

// Qt checks a row on release even when the press only served as an arrow click. With A current and
// B expanded, pressing B emits arrowClicked and the release checks B; checking A again moves the
// mark back, as the group is exclusive.
void NavigationInterface::onClicked(const QString& key)
{
    if (key == currentKey)
        return;
    if (NavItemButton* current = items.value(currentKey)) {
        current->setChecked(true);
        return;
    }
    if (NavItemButton* row = items.value(key)) {
        // With no current item no row may stay checked, but an exclusive group does not let its
        // checked button be unchecked, so exclusivity is lifted for a moment.
        group->setExclusive(false);
        row->setChecked(false);
        group->setExclusive(true);
    }
}

// Selects without running the row's callback or emitting a signal of this class. An unknown key
// leaves the selection as it is.
void NavigationInterface::setCurrentItem(const QString& key)
{
    NavItemButton* row = items.value(key);
    if (!row)
        return;
    currentKey = key;
    row->setChecked(true);
    scrollToRow(row);
}

// Only the checked row is cleared; the sub item selection and the highlighted key stay.
void NavigationInterface::clearCurrentItem()
{
    group->setExclusive(false);
    for (NavItemButton* row : std::as_const(items))
        row->setChecked(false);
    group->setExclusive(true);
    currentKey.clear();
}

void NavigationInterface::setSubItems(const QString& key, const QList<QString>& texts)
{
    NavItemButton* row = scrollingRow(key);
    if (!row)
        return;
    NavSubList* list = subLists.value(key);
    if (texts.isEmpty()) {
        if (!list)
            return;
        itemLayout->removeWidget(list);
        list->setExpanded(false, false);
        list->deleteLater();
        subLists.remove(key);
        if (currentSubKey == key) {
            currentSubKey.clear();
            currentSubIndex = -1;
            if (row->highlighted) {
                row->highlighted = false;
                row->update();
            }
        }
        return;
    }
    // Equal texts keep the buttons, the selection and a running fold untouched.
    if (list && list->texts() == texts)
        return;
    const bool created = !list;
    if (created) {
        list = new NavSubList(content);
        list->installEventFilter(indicator);
        // The new list was created later and would lie above the indicator.
        indicator->raise();
        // Scrolling held back during the fold is made up for here, once the rows have their final
        // places.
        connect(list, &FoldBox::finished, this, [this] {
            ensurePendingVisible();
            indicator->scheduleSync();
        });
        itemLayout->insertWidget(itemLayout->indexOf(row) + 1, list);
        subLists.insert(key, list);
    }
    const bool was_current = currentSubKey == key;
    list->setItems(texts, [this, key](int index) { emit subItemClicked(key, index); });
    for (NavSubButton* button : list->buttons)
        indicator->track(button);
    indicator->scheduleSync();
    // The new buttons start unselected, so the selection is applied again, limited to the new
    // length: index 4 with three texts left becomes 2.
    if (was_current)
        setCurrentSubItem(key, std::min(static_cast<int>(texts.size()) - 1, currentSubIndex));
    // A new list opens at once if its key was expanded before the list existed. An existing one is
    // set to its fold state without animation, unless a fold is running, which is left to finish.
    if (created) {
        if (expandedKeys.value(key, false))
            foldSubList(list, true, true);
    } else if (!list->isAnimating()) {
        foldSubList(list, expandedKeys.value(key, false), false);
    }
}

// Changes only how the row looks and takes presses; a recorded fold state and an open sub list
// stay.
void NavigationInterface::setItemExpandable(const QString& key, bool expandable)
{
    NavItemButton* row = scrollingRow(key);
    if (!row || row->expandable == expandable)
        return;
    row->expandable = expandable;
    row->updateGeometry();
    row->update();
}

void NavigationInterface::setItemExpanded(const QString& key, bool expanded, bool animate)
{
    NavItemButton* row = scrollingRow(key);
    if (!row)
        return;
    // Recorded even without a sub list, for setSubItems to apply when one arrives.
    expandedKeys.insert(key, expanded);
    row->expanded = expanded;
    row->update();
    // Stopped before the angle is read, so a reversed turn starts where the arrow stands:
    // interrupted at 70 degrees, it runs from 70 back to 0.
    row->arrowAnimation.stop();
    const double target = expanded ? 180 : 0;
    const int duration = motion::effective_duration(motion::kMediumDuration);
    if (animate && row->isVisible() && row->arrowAngle != target && duration > 0) {
        row->arrowAnimation.setDuration(duration);
        row->arrowAnimation.setStartValue(row->arrowAngle);
        row->arrowAnimation.setEndValue(target);
        row->arrowAnimation.start();
    } else {
        row->setArrowAngle(target);
    }
    indicator->scheduleSync();
    if (NavSubList* list = subLists.value(key))
        foldSubList(list, expanded, animate);
}

bool NavigationInterface::isItemExpanded(const QString& key) const
{
    return expandedKeys.value(key, false);
}

void NavigationInterface::foldSubList(NavSubList* list, bool expanded, bool animate)
{
    // A hidden list has not been given its width by the layout, so it gets the viewport's less the
    // content's two side margins: 200 with margins of 4 gives 192. The lower limit of 1 covers a
    // viewport that has no size yet.
    if (list->isHidden())
        list->resize(std::max(1, scrollArea->viewport()->width() - 2 * dialog_px(4)), 0);
    list->setExpanded(expanded, animate);
}

void NavigationInterface::setCurrentSubItem(const QString& key, int index)
{
    NavSubList* list = subLists.value(key);
    // A negative index, one past the end or a key without a list clears the selection.
    const bool valid = index >= 0 && list && index < static_cast<int>(list->buttons.size());
    if (valid) {
        currentSubKey = key;
    } else {
        currentSubKey.clear();
        index = -1;
    }
    currentSubIndex = index;
    // All lists are visited because the previous selection may be in another one; only buttons
    // that change are repainted.
    for (auto it = subLists.cbegin(); it != subLists.cend(); ++it) {
        for (int i = 0; i < static_cast<int>(it.value()->buttons.size()); ++i) {
            NavSubButton* button = it.value()->buttons[i];
            const bool selected = it.key() == currentSubKey && i == currentSubIndex;
            if (button->selected != selected) {
                button->selected = selected;
                button->update();
            }
        }
    }
    refreshItemHighlights();
    indicator->scheduleSync();
    if (index < 0)
        return;
    // For the first sub item the group's own row is the target, so that the heading comes into
    // view too.
    pendingVisible = index == 0 ? static_cast<QWidget*>(items.value(key)) : list->buttons[index];
    // Deferred to the event loop so that pending layout work can place the rows first.
    QTimer::singleShot(0, this, [this] { ensurePendingVisible(); });
}

void NavigationInterface::clearSubItemSelection()
{
    setHighlightedItem(QString());
    setCurrentSubItem(QString(), -1);
}

void NavigationInterface::ensurePendingVisible()
{
    // Returns with the target still pending; the finished signal of the fold calls this again.
    for (NavSubList* list : std::as_const(subLists))
        if (list->isAnimating())
            return;
    // Taken and cleared before scrolling, so that a later fold does not scroll back to an old
    // target.
    QPointer<QWidget> target = pendingVisible;
    pendingVisible.clear();
    if (!target)
        return;
    scrollToRow(target, dialog_px(8));
    // The group's own row stands for its first section, but the chosen section's row is the one
    // the indicator marks: it must show too, and wins when the two do not fit.
    NavSubList* list = subLists.value(currentSubKey);
    if (list && currentSubIndex >= 0 && currentSubIndex < static_cast<int>(list->buttons.size()))
        scrollToRow(list->buttons[currentSubIndex], dialog_px(8));
}

void NavigationInterface::refreshItemHighlights()
{
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        // A row is highlighted for either of two reasons: it owns the current sub item, or it is
        // the key set by setHighlightedItem.
        const bool highlighted = it.key() == currentSubKey || (!highlightKey.isEmpty() && it.key() == highlightKey);
        if (it.value()->highlighted != highlighted) {
            it.value()->highlighted = highlighted;
            it.value()->update();
        }
    }
}

void NavigationInterface::setHighlightedItem(const QString& key)
{
    if (key == highlightKey)
        return;
    highlightKey = key;
    if (!key.isEmpty()) {
        // Only the first highlight freezes the indicator and saves its place. Moving on from one
        // key to another keeps that first rectangle; an empty key ends the freeze and asks for a
        // sync.
        if (!indicator->frozen) {
            indicator->frozen = true;
            indicator->savedRect = indicator->currentRect();
        }
        refreshItemHighlights();
        return;
    }
    refreshItemHighlights();
    if (indicator->frozen) {
        indicator->frozen = false;
        indicator->scheduleSync();
    }
}

int NavigationInterface::subItemCount(const QString& key) const
{
    NavSubList* list = subLists.value(key);
    return list ? static_cast<int>(list->buttons.size()) : 0;
}

QList<QString> NavigationInterface::subItemTexts(const QString& key) const
{
    NavSubList* list = subLists.value(key);
    return list ? list->texts() : QList<QString>();
}

void NavigationInterface::setBackgroundProvider(std::function<QColor()> provider)
{
    content->backgroundProvider = std::move(provider);
    content->update();
}

// Tinted icons hold the old text colour and are made anew; everything else only needs a repaint.
void NavigationInterface::_apply_theme()
{
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        updateItemIcon(it.key());
        it.value()->update();
    }
    for (NavSubList* list : std::as_const(subLists))
        for (NavSubButton* button : list->buttons)
            button->update();
    content->update();
}

} // namespace velqa
