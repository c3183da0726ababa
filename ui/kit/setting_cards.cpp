/*
 * Implements the option rows and card backgrounds. SettingCard lays out badge, text column and
 * controls column, and the switch rows build on it by adding one control or changing margins.
 * Colours reach the widgets in two ways: frames with a style sheet rebuild it through
 * follow_theme, while IconBadge and CardSurface read the theme tokens when painting and need only
 * a repaint. The controls column is sized by the card itself and may later be aligned by its
 * group.
 */
#include "ui/kit/setting_cards.h"

#include "ui/color_text.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/labels.h"
#include "ui/kit/switch_button.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QHBoxLayout>
#include <QHash>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace velqa {

const IconBadgeColors& icon_badge_colors(const QString& category)
{
    // Built once, on the first call, and never changed afterwards, so the returned references stay
    // valid.
    static const QHash<QString, IconBadgeColors> table = [] {
        QHash<QString, IconBadgeColors> rows;
        rows.reserve(5);
        rows.insert(QStringLiteral("capture"), {"#F3E3E3", "#B0575A", "rgba(227, 154, 156, 0.16)", "#E39A9C"});
        rows.insert(QStringLiteral("clipboard"), {"#E1EEE6", "#4E8A67", "rgba(140, 201, 165, 0.15)", "#8CC9A5"});
        rows.insert(QStringLiteral("pin"), {"#F5EAD9", "#9E6B28", "rgba(224, 176, 112, 0.15)", "#E0B070"});
        rows.insert(QStringLiteral("translate"), {"#E9E4F3", "#7A63A8", "rgba(183, 163, 227, 0.16)", "#B7A3E3"});
        rows.insert(QStringLiteral("neutral"), {"#E3EAF0", "#526D85", "rgba(111, 143, 171, 0.20)", "#AFC3D4"});
        return rows;
    }();
    const auto found = table.constFind(category);
    // The fallback is dereferenced without a check, so the "neutral" row must stay in the table.
    return found != table.constEnd() ? *found : *table.constFind(QStringLiteral("neutral"));
}

IconBadge::IconBadge(IconArg icon, const QString& category, QWidget* parent, int box_size, int icon_size,
                     bool secondary)
    : QWidget(parent), icon(std::move(icon)), category(category), icon_size(icon_size), secondary(secondary)
{
    setFixedSize(dialog_px(box_size), dialog_px(box_size));
    connect(UIThemeManager::instance(), &UIThemeManager::theme_changed, this, qOverload<>(&QWidget::update));
}

// A category decides the colour on its own; secondary counts only when the category is empty.
QString IconBadge::icon_color() const
{
    const UIThemeTokens& t = theme_tokens();
    if (!category.isEmpty()) {
        const IconBadgeColors& colors = icon_badge_colors(category);
        return t.mode == 2 ? colors.dark_icon : colors.light_icon;
    }
    return secondary ? t.text_secondary : t.text_primary;
}

void IconBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!category.isEmpty()) {
        const IconBadgeColors& colors = icon_badge_colors(category);
        painter.setPen(Qt::NoPen);
        painter.setBrush(parse_color(theme_tokens().mode == 2 ? colors.dark_fill : colors.light_fill));
        painter.drawRoundedRect(QRectF(0, 0, width(), height()), dialog_px(10), dialog_px(10));
    }
    if (is_empty_icon(icon))
        return;
    const int s = dialog_px(icon_size);
    // Centres the icon in whole pixels: a box of 36 with an icon of 20 starts at 35 / 2 - 19 / 2 =
    // 17 - 9 = 8, leaving 8 on both sides.
    const QRect target((width() - 1) / 2 - (s - 1) / 2, (height() - 1) / 2 - (s - 1) / 2, s, s);
    // A ready QIcon keeps its own colours; the other kinds are tinted with icon_color.
    const QIcon shown =
        std::holds_alternative<QIcon>(icon) ? std::get<QIcon>(icon) : tinted_fluent_icon(&icon, icon_color());
    shown.paint(&painter, target, Qt::AlignCenter, QIcon::Normal, QIcon::Off);
}

SettingCard::SettingCard(IconArg icon, const QString& title, const QString& content, QWidget* parent) : QFrame(parent)
{
    // The style sheet selects by this name, which keeps the border and fill off child frames. The
    // two strings must change together.
    setObjectName(QStringLiteral("RovedoDoriSettingCard"));
    setMinimumHeight(dialog_px(68));
    _apply_theme();
    main_layout = new QHBoxLayout(this);
    main_layout->setContentsMargins(dialog_px(16), dialog_px(12), dialog_px(16), dialog_px(12));
    main_layout->setSpacing(dialog_px(20));
    icon_badge = new IconBadge(std::move(icon), QString(), this, 20, 20, false);
    main_layout->addWidget(icon_badge);
    text_layout = new QVBoxLayout;
    text_layout->setContentsMargins(0, 0, 0, 0);
    text_layout->setSpacing(dialog_px(1));
    title_label = new BodyLabel(title, this);
    // A narrow window squeezes the text column below a long title: it wraps rather than being cut.
    title_label->setWordWrap(true);
    content_label = new CaptionLabel(content, this);
    content_label->setWordWrap(true);
    content_label->setVisible(!content.isEmpty());
    text_layout->addWidget(title_label);
    text_layout->addWidget(content_label);
    // Stretch 1 gives the text column all width left over by the badge and the fixed-width
    // controls column.
    main_layout->addLayout(text_layout, 1);
    controls_container = new QWidget(this);
    set_class_style_sheet(controls_container, QStringLiteral("background: transparent; border: none;"));
    controls_layout = new QHBoxLayout(controls_container);
    controls_layout->setContentsMargins(0, 0, 0, 0);
    controls_layout->setSpacing(dialog_px(8));
    main_layout->addWidget(controls_container);
    follow_theme(this, [this] { _apply_theme(); });
}

// Reads embedded and square_bottom, so it has to run again after either is changed. An embedded
// card draws no fill or border of its own.
void SettingCard::_apply_theme()
{
    if (embedded) {
        set_style_sheet_if_changed(
            this, QStringLiteral("QFrame#RovedoDoriSettingCard { background: transparent; border: none; }"));
        return;
    }
    const UIThemeTokens& t = theme_tokens();
    set_style_sheet_if_changed(
        this, QStringLiteral("QFrame#RovedoDoriSettingCard { background: %1; border: 1px solid %2; "
                             "border-radius: %3px; %4 }")
                  .arg(t.card_fill, t.card_stroke, QString::number(dialog_px(4)),
                       square_bottom ? QStringLiteral("border-bottom-left-radius: 0; border-bottom-right-radius: 0;")
                                     : QString()));
}

// With an alignment the control keeps its preferred width and sits at that side; without one it
// stretches to fill the column, which matters once a group has widened it.
void SettingCard::addWidget(QWidget* control, std::optional<Qt::Alignment> alignment)
{
    if (alignment)
        controls_layout->addWidget(control, 0, *alignment | Qt::AlignVCenter);
    else
        controls_layout->addWidget(control, 1, Qt::AlignVCenter);
    fit_controls_column(controls_width());
}

// Uses the same cap of 204 as SettingCardGroup::align_control_columns, so a card added alone and
// an aligned one have the same limit. A card that is not visible is left to be laid out when it is
// shown.
void SettingCard::fit_controls_column(int width)
{
    controls_container->setFixedWidth(std::min(width, dialog_px(204)));
    if (isVisible()) {
        main_layout->activate();
        controls_layout->activate();
    }
}

void SettingCard::setContent(const QString& text)
{
    content_label->setText(text);
    // Hiding the empty label also drops its line and spacing, so the title stays vertically
    // centred.
    content_label->setVisible(!text.isEmpty());
}

// Hidden controls take neither width nor spacing. Two controls of 52 and 120 with spacing 8 give
// 180; no shown control gives 0. The larger of hint and minimum is used, so a control with a set
// minimum width is not cut.
int SettingCard::controls_width() const
{
    int total = 0;
    int count = 0;
    for (int i = 0; i < controls_layout->count(); ++i) {
        QWidget* widget = controls_layout->itemAt(i)->widget();
        if (!widget || widget->isHidden())
            continue;
        total += std::max(widget->sizeHint().width(), widget->minimumSize().width());
        ++count;
    }
    return count == 0 ? 0 : total + controls_layout->spacing() * (count - 1);
}

QSize SettingCard::minimumSizeHint() const
{
    // The width is a constant rather than the layout's own minimum, so wide contents do not stop
    // the window from narrowing. The height honours both the layout and the minimum set on the
    // card.
    return {dialog_px(180), std::max(main_layout->minimumSize().height(), minimumSize().height())};
}

SwitchSettingCard::SwitchSettingCard(IconArg icon, const QString& title, const QString& content, QWidget* parent)
    : SettingCard(std::move(icon), title, content, parent)
{
    // The base constructor has already made controls_container, so the switch can be its child
    // from the start.
    switch_button = new SwitchButton(controls_container);
    switch_button->setAccessibleName(title); // the switch alone has no text to be named by
    connect(switch_button, &SwitchButton::checkedChanged, this, &SwitchSettingCard::checkedChanged);
    addWidget(switch_button, Qt::AlignRight);
}

bool SwitchSettingCard::isChecked() const
{
    return switch_button->isChecked();
}

void SwitchSettingCard::setChecked(bool checked)
{
    switch_button->setChecked(checked);
}

// The indent of 56 equals the 16 margin, 20 badge and 20 spacing of an ordinary SettingCard, so
// the title lines up with the one in the row above. The hidden badge takes no room in the layout.
SubSwitchSettingCard::SubSwitchSettingCard(const QString& title, const QString& content, QWidget* parent)
    : SwitchSettingCard(IconArg{}, title, content, parent)
{
    icon_badge->hide();
    QMargins margins = main_layout->contentsMargins();
    margins.setLeft(dialog_px(56));
    main_layout->setContentsMargins(margins);
    setMinimumHeight(dialog_px(52));
}

CardSurface::CardSurface(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    connect(UIThemeManager::instance(), &UIThemeManager::theme_changed, this, qOverload<>(&QWidget::update));
}

void CardSurface::setSurfaceVisible(bool visible)
{
    surface_visible_ = visible;
    update();
}

void CardSurface::paintEvent(QPaintEvent* event)
{
    if (surface_visible_) {
        const UIThemeTokens& t = theme_tokens();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(parse_color(t.card_stroke), 1));
        painter.setBrush(parse_color(t.card_fill));
        // The half-pixel inset centres the 1 px pen on whole pixels: at width 100 the outline runs
        // from 0.5 to 99.5 and is neither blurred nor clipped.
        painter.drawRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), dialog_px(4), dialog_px(4));
    }
    QFrame::paintEvent(event);
}

SimpleCardWidget::SimpleCardWidget(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("RovedoDoriSimpleCard"));
    // Calls the private version because a virtual call in a constructor does not reach overrides
    // in derived classes. Theme changes go through apply_style and do reach them, so a derived
    // class must apply its own look once in its constructor.
    apply_own_style();
    follow_theme(this, [this] { apply_style(); });
}

void SimpleCardWidget::_apply_theme()
{
    apply_style();
}

void SimpleCardWidget::apply_style()
{
    apply_own_style();
}

void SimpleCardWidget::apply_own_style()
{
    const UIThemeTokens& t = theme_tokens();
    set_style_sheet_if_changed(
        this,
        QStringLiteral("QFrame#RovedoDoriSimpleCard { background: %1; border: 1px solid %2; border-radius: 14px; }")
            .arg(t.card_fill, t.card_stroke));
}

// Must match the right margin that the SettingCard constructor sets.
int setting_card_right_margin()
{
    return dialog_px(16);
}

int setting_card_min_width()
{
    // Adds up to 348 before scaling.
    return dialog_px(56) + dialog_px(16) + dialog_px(52) + dialog_px(224);
}

} // namespace velqa
