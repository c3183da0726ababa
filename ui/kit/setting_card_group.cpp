/*
 * Stacks cards under a title and folds each dependent switch card into an expander built around
 * the row before it. last_card remembers that row, and the two hashes lead from a row or a
 * dependent card to its expander, so that visibility changes reach it. Changes to the contents end
 * in fit_own_height; while the group is not visible, adding cards leaves that to showEvent.
 */
#include "ui/kit/setting_card_group.h"

#include "ui/color_text.h"
#include "ui/kit/fold_box.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/setting_cards.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>

namespace velqa {

// Hidden cards count neither for height nor for spacing. Three shown cards of 68, 68 and 52 with
// spacing 4 and no margins give 188 + 2 * 4 = 196; with no card shown only the margins remain.
int ExpandLayout::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    const int w = std::max(0, width - m.right() - m.left());
    int h = m.top() + m.bottom();
    int n = 0;
    for (int i = 0; i < count(); ++i) {
        QWidget* widget = itemAt(i)->widget();
        if (!widget || is_explicitly_hidden(widget))
            continue;
        const int wanted = widget->hasHeightForWidth() ? widget->heightForWidth(w) : widget->sizeHint().height();
        h += std::max(wanted, widget->minimumHeight());
        ++n;
    }
    return n <= 1 ? h : h + spacing() * (n - 1);
}

SettingCardGroup::SettingCardGroup(const QString& title, QWidget* parent, const QString& page_key)
    : QWidget(parent), page_key(page_key)
{
    setObjectName(QStringLiteral("RovedoDoriSettingCardGroup"));
    main_layout = new QVBoxLayout(this);
    main_layout->setContentsMargins(0, 0, 0, 0);
    main_layout->setSpacing(dialog_px(8));
    title_label = new PlainLabel(title, this);
    main_layout->addWidget(title_label);
    card_layout = new ExpandLayout;
    card_layout->setContentsMargins(0, 0, 0, 0);
    card_layout->setSpacing(dialog_px(4));
    main_layout->addLayout(card_layout, 0);
    _apply_theme();
    follow_theme(this, [this] { _apply_theme(); });
}

void SettingCardGroup::_apply_theme()
{
    set_class_style_sheet(
        title_label, QStringLiteral("color: %1; font: 600 %2px %3; padding: %4px 0 0 %5px; background: transparent;")
                         .arg(theme_tokens().text_primary, QString::number(dialog_px(14)), ui_font_family_css,
                              QString::number(dialog_px(16)), QString::number(dialog_px(1))));
}

void SettingCardGroup::fit_own_height()
{
    setMinimumHeight(main_layout->sizeHint().height());
    updateGeometry();
}

// card must not be null. A dependent switch joins the expander of the last ordinary row, and
// last_card stays on that row, so further switches join the same expander. Without such a row
// before it, the switch is added as a card of its own.
void SettingCardGroup::addSettingCard(QWidget* card)
{
    auto* sub = qobject_cast<SubSwitchSettingCard*>(card);
    auto* row = qobject_cast<SettingCard*>(last_card.data());
    if (sub && row && !qobject_cast<SubSwitchSettingCard*>(row)) {
        SettingExpander* expander = expanders_by_card.value(row);
        if (!expander) {
            const int index = card_layout->indexOf(row);
            card_layout->removeWidget(row);
            // Read before the expander takes the row over, then passed on, so that a hidden row
            // does not leave a visible expander behind.
            const bool row_shown = !is_explicitly_hidden(row);
            expander = new SettingExpander(row, this);
            card_layout->insertWidget(index, expander);
            expanders_by_card.insert(row, expander);
            connect(expander, &SettingExpander::resized, this, [this] { adjust_height(); });
            expander->setVisible(row_shown);
        }
        expander->addCard(sub);
        expanders_by_sub_card.insert(sub, expander);
        cards.append(sub);
        if (isVisible())
            fit_own_height();
        return;
    }
    if (card->parentWidget() != this)
        card->setParent(this);
    // A CardSurface starts with its background off; inside a group it has to draw one.
    if (auto* surface = qobject_cast<CardSurface*>(card))
        surface->setSurfaceVisible(true);
    card_layout->addWidget(card);
    cards.append(card);
    last_card = card;
    if (isVisible())
        fit_own_height();
}

// A row that heads an expander takes the whole expander with it, while a dependent card only makes
// its expander update the body.
void SettingCardGroup::setCardVisible(QWidget* card, bool visible)
{
    card->setVisible(visible);
    if (SettingExpander* expander = expanders_by_card.value(card))
        expander->setVisible(visible);
    if (SettingExpander* expander = expanders_by_sub_card.value(card))
        expander->update_body(true);
    adjust_height();
}

void SettingCardGroup::adjust_height()
{
    fit_own_height();
}

QSize SettingCardGroup::minimumSizeHint() const
{
    // Width 0 makes no demand on the enclosing layout, so long titles cannot widen the page.
    return {0, main_layout->minimumSize().height()};
}

void SettingCardGroup::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Goes before the height: the width of the controls column decides how much room the wrapping
    // texts get, and so how tall the cards are.
    align_control_columns();
    adjust_height();
}

// Gives shown cards one common column width, the widest wish capped at 204 before scaling. Wishes
// of 52, 120 and 260 make all three 204 at scale 1. The search is recursive, so cards inside
// expanders take part too.
void SettingCardGroup::align_control_columns()
{
    QList<SettingCard*> shown;
    // isVisibleTo ignores whether the group itself is on screen; isVisible would find no cards
    // while the group is hidden.
    for (SettingCard* card : findChildren<SettingCard*>())
        if (card->isVisibleTo(this))
            shown.append(card);
    if (shown.isEmpty())
        return;
    int widest = 0;
    for (SettingCard* card : shown)
        widest = std::max(widest, card->controls_width());
    for (SettingCard* card : shown) {
        card->controls_container->setFixedWidth(std::min(dialog_px(204), widest));
        if (card->isVisible()) {
            // Applies the new width at once instead of waiting for the queued layout request.
            card->main_layout->activate();
            card->controls_layout->activate();
        }
    }
}

int SettingCardGroup::header_height() const
{
    const QMargins m = main_layout->contentsMargins();
    return m.top() + title_label->sizeHint().height() + main_layout->spacing() + m.bottom();
}

} // namespace velqa
