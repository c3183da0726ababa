/*
 * Builds the parts that settings pages share: begin_page opens a frame of scroll area, content
 * widget and layout, card groups are parented to that content, and finish_page closes the frame
 * and hands back the scroll area. The card helpers create a card under its group, register or bind
 * its control, and add the card to the group. A bound control takes its value through the
 * SettingBinding given to the context, while the named switch is set from its argument.
 */
#include "settings_dialog/pages/page_scaffold.h"

#include "settings_dialog/page_context.h"
#include "toolbar/color_chooser.h"
#include "ui/kit/buttons.h"
#include "ui/kit/inputs.h"
#include "ui/kit/setting_cards.h"
#include "ui/ui_scale_manager.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velqa {

PageFrame begin_page(PageContext* context)
{
    PageFrame frame{make_page_scroll(context), nullptr};
    frame.layout = new QVBoxLayout(frame.scroll.content);
    frame.layout->setContentsMargins(0, 0, dialog_px(10), page_bottom_margin());
    frame.layout->setSpacing(dialog_px(14));
    return frame;
}

QWidget* finish_page(PageFrame& frame)
{
    // The stretch has to be the last item in the layout, so finish_page comes after the last group
    // has been added.
    frame.layout->addStretch(0);
    frame.scroll.area->setWidget(frame.scroll.content);
    return frame.scroll.area;
}

SettingsCardGroup* make_card_group(PageFrame& frame, const char* title, const QString& category)
{
    // The group is a child of the content but not yet in its layout; the caller adds it, as
    // add_card_group_step does after filling it.
    return new SettingsCardGroup(settings_tr(title), frame.scroll.content, category);
}

void add_card_group_step(PageContext* context, PageFrame& frame, const CardGroupStep& step, const QString& category)
{
    auto* group = make_card_group(frame, step.title, category);
    step.build(context, group);
    frame.layout->addWidget(group);
}

SwitchSettingCard* add_named_switch_card(PageContext* context, SettingCardGroup* group, const IconArg& icon,
                                         const char* title, const char* content, const QString& name, bool checked)
{
    auto* card = new SwitchSettingCard(resolve_icon(icon), settings_tr(title),
                                       content ? settings_tr(content) : QString(), group);
    card->setChecked(checked);
    context->register_named_control(name, card);
    group->addSettingCard(card);
    return card;
}

SwitchSettingCard* add_setting_switch_card(PageContext* context, SettingCardGroup* group, const IconArg& icon,
                                           const char* title, const char* content, SettingBinding binding)
{
    auto* card = new SwitchSettingCard(resolve_icon(icon), settings_tr(title),
                                       content ? settings_tr(content) : QString(), group);
    context->bind_setting(std::move(binding), card);
    group->addSettingCard(card);
    return card;
}

QComboBox* add_setting_combo_card(PageContext* context, SettingCardGroup* group, const IconArg& icon, const char* title,
                                  const char* content, const std::vector<ComboItem>& items, SettingBinding binding)
{
    auto* card =
        new SettingCard(resolve_icon(icon), settings_tr(title), content ? settings_tr(content) : QString(), group);
    auto* combo = new ComboBox(card);
    // The items go in before the binding, so the entries exist when the binding has a value to
    // show.
    for (const ComboItem& item : items)
        combo->addItem(item.label, item.data);
    context->bind_setting(std::move(binding), combo);
    card->addWidget(combo);
    group->addSettingCard(card);
    return combo;
}

ColorSwatchButton* add_color_card(PageContext* context, SettingCardGroup* group, const IconArg& icon, const char* title,
                                  const char* picker_title, SettingBinding binding)
{
    auto* card = new SettingCard(resolve_icon(icon), settings_tr(title), QString(), group);
    auto* swatch = new ColorSwatchButton(card);
    // Copied before the next line moves binding away; the click handler needs it to read and show
    // the swatch's colour.
    const ControlAdapter adapter = binding.adapter;
    context->bind_setting(std::move(binding), swatch);
    card->addWidget(swatch);
    group->addSettingCard(card);
    // The pointer guards the swatch against a click that arrives while the page is being torn
    // down.
    QPointer<ColorSwatchButton> guarded(swatch);
    const QString title_text = settings_tr(picker_title);
    QObject::connect(swatch, &QPushButton::clicked, context, [context, guarded, adapter, title_text] {
        if (!guarded)
            return;
        // Starts from the colour the swatch shows, not the stored one, so a choice not yet saved
        // is kept as the starting point. An invalid colour becomes white.
        QColor current = setting_of(adapter, guarded).value<QColor>();
        if (!current.isValid())
            current = QColor(Qt::white);
        // An empty result leaves the swatch unchanged. The pointer is tested again because the
        // swatch can go while the chooser is open.
        if (std::optional<QColor> picked = choose_color(current, context->window(), title_text, false)) {
            if (guarded)
                show_setting(adapter, guarded, *picked);
        }
    });
    return swatch;
}

QHBoxLayout* white_card_row_layout(QWidget* card, const IconArg& icon, const QString& title)
{
    card->setMinimumHeight(dialog_px(52));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(dialog_px(16), dialog_px(8), setting_card_right_margin(), dialog_px(8));
    row->setSpacing(dialog_px(20));
    row->addWidget(new IconBadge(resolve_icon(icon), QString(), card, 20, 20));
    // The stretch factor of 1 gives the title the spare width, which keeps editors added later at
    // the right edge.
    row->addWidget(make_search_title_label(card, title), 1);
    return row;
}

SettingsCardGroup* named_card_group(const PageContext* context, const QString& name)
{
    return qobject_cast<SettingsCardGroup*>(context->named_control(name));
}

} // namespace velqa
