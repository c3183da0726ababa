#include "ui/kit/fluent_dialog.h"

#include "ui/color_text.h"
#include "ui/kit/buttons.h"
#include "ui/kit/labels.h"
#include "ui/kit/setting_cards.h"
#include "ui/svg_icons.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace velqa {

void paint_dialog_frame(QWidget* dialog, int radius, const QRect& band, const QString& band_color)
{
    const UIThemeTokens& t = theme_tokens();
    const int w = dialog->width();
    const int h = dialog->height();
    QPainter painter(dialog);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(dialog->rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    QPainterPath path;
    path.addRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), radius, radius);
    painter.setPen(Qt::NoPen);
    painter.setBrush(parse_color(t.window_background));
    painter.drawPath(path);
    if (band.left() <= band.right() && band.top() <= band.bottom()) {
        painter.setClipPath(path);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.fillRect(QRect(QPoint(0, band.top()), QPoint(w - 1, band.bottom())), parse_color(band_color));
        painter.setPen(parse_color(t.layer_stroke));
        if (band.top() > 0)
            painter.drawLine(0, band.top(), w, band.top());
        if (band.bottom() < h - 1)
            painter.drawLine(0, band.bottom(), w, band.bottom());
        painter.setClipping(false);
        painter.setRenderHint(QPainter::Antialiasing, true);
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(parse_color(t.surface_stroke), 1));
    painter.drawPath(path);
}

DialogTitleBar::DialogTitleBar(QWidget* window) : FluentTitleBar(window)
{
    // The base constructor's call could not reach this class's margins yet.
    apply_scale();
}

void DialogTitleBar::apply_scale()
{
    layout->setContentsMargins(widget_px(this, 14), 0, 0, 0);
    title_label->setIndent(widget_px(this, 8));
}

FluentDialog::FluentDialog(QWidget* parent) : FrostedFramelessDialog(parent)
{
    scale_dialog_font(this);
    setWindowIcon(svg_icon(QStringLiteral("托盘.svg"), 0));
    auto* bar = new DialogTitleBar(this);
    bar->minimize_button->hide();
    bar->maximize_button->hide();
    bar->double_click_maximizes = false;
    setTitleBar(bar);
    apply_dialog_scale(bar);
    dialog_layout_ = new QVBoxLayout(this);
    dialog_layout_->setContentsMargins(0, bar->height(), 0, 0);
    dialog_layout_->setSpacing(0);
    body = new QWidget(this);
    body->setObjectName(QStringLiteral("fluent_dialog_body"));
    body_layout = new QVBoxLayout(body);
    body_layout->setContentsMargins(dialog_px(24), dialog_px(16), dialog_px(24), dialog_px(16));
    body_layout->setSpacing(dialog_px(4));
    dialog_layout_->addWidget(body, 1);
    footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("fluent_dialog_footer"));
    footer_layout = new QHBoxLayout(footer);
    footer_layout->setContentsMargins(dialog_px(24), dialog_px(18), dialog_px(24), dialog_px(18));
    footer_layout->setSpacing(dialog_px(8));
    dialog_layout_->addWidget(footer, 0);
}

void FluentDialog::setFooterButtons(const QList<QWidget*>& leading, const QList<QWidget*>& trailing)
{
    for (QWidget* button : leading)
        footer_layout->addWidget(button, 0);
    footer_layout->addStretch(1);
    for (QWidget* button : trailing)
        footer_layout->addWidget(button, 0);
    trailing_buttons = trailing;
}

void FluentDialog::finishLayout()
{
    apply_dialog_scale_recursive(this);
    if (title_bar)
        dialog_layout_->setContentsMargins(0, title_bar->height(), 0, 0);
    if (trailing_buttons.isEmpty())
        return;
    int w = dialog_px(96);
    for (QWidget* button : trailing_buttons)
        w = std::max(w, button->sizeHint().width());
    for (QWidget* button : trailing_buttons)
        button->setMinimumWidth(w);
}

QWidget* FluentDialog::createHeaderRow(QWidget* parent, const QString& text)
{
    auto* row = new QWidget(parent);
    auto* row_layout = new QHBoxLayout(row);
    row_layout->setContentsMargins(dialog_px(4), 0, 0, 0);
    row_layout->setSpacing(dialog_px(8));
    row_layout->addWidget(new IconBadge(FluentIcon::Info, QString(), row, 16, 14, true), 0, Qt::AlignTop);
    auto* label = new CaptionLabel(text, row);
    label->setWordWrap(true);
    row_layout->addWidget(label, 1);
    return row;
}

int FluentDialog::contentHeightForWidth(QScrollArea* area, int width)
{
    QWidget* content = area->widget();
    const auto touch_ancestors = [this, area, content] {
        if (content)
            for (QWidget* child : content->findChildren<QWidget*>())
                if (child->layout())
                    child->updateGeometry();
        for (QWidget* w = area; w && w != this; w = w->parentWidget())
            w->updateGeometry();
    };
    touch_ancestors();
    const QMargins margins = body_layout->contentsMargins();
    const int available = width - margins.left() - margins.right();
    int h = 0;
    if (content)
        h = content->hasHeightForWidth() ? content->heightForWidth(available) : content->sizeHint().height();
    const int min_height = area->minimumHeight();
    const int max_height = area->maximumHeight();
    area->setFixedHeight(std::max(h, 0));
    touch_ancestors();
    dialog_layout_->invalidate();
    const int result = dialog_layout_->hasHeightForWidth() ? dialog_layout_->totalHeightForWidth(width)
                                                           : dialog_layout_->totalSizeHint().height();
    area->setMinimumHeight(min_height);
    area->setMaximumHeight(max_height);
    touch_ancestors();
    dialog_layout_->invalidate();
    return result;
}

void FluentDialog::paintEvent(QPaintEvent*)
{
    paint_dialog_frame(this, surface_radius(), body->geometry(), theme_tokens().layer_fill);
}

DialogPanel::DialogPanel(QWidget* parent) : QFrame(parent)
{
    setProperty("fluentDialogCard", true);
    _apply_theme();
    follow_theme(this, [this] { _apply_theme(); });
}

void DialogPanel::_apply_theme()
{
    const UIThemeTokens& t = theme_tokens();
    set_style_sheet_if_changed(
        this, QStringLiteral("QFrame[fluentDialogCard=\"true\"] { background: %1; border: 1px solid %2; "
                             "border-radius: %3px; }")
                  .arg(t.card_fill, t.card_stroke, QString::number(widget_px(this, 4))));
}

DialogCard::DialogCard(const QString& title, QWidget* parent) : DialogPanel(parent)
{
    setMinimumHeight(dialog_px(68));
    auto* card_layout = new QHBoxLayout(this);
    card_layout->setContentsMargins(dialog_px(16), dialog_px(12), dialog_px(16), dialog_px(12));
    card_layout->setSpacing(dialog_px(20));
    text_column = new QVBoxLayout;
    text_column->setContentsMargins(0, 0, 0, 0);
    text_column->setSpacing(dialog_px(1));
    title_label = new BodyLabel(title, this);
    text_column->addWidget(title_label);
    card_layout->addLayout(text_column, 1);
    controls_row = new QHBoxLayout;
    controls_row->setContentsMargins(0, 0, 0, 0);
    controls_row->setSpacing(dialog_px(8));
    card_layout->addLayout(controls_row, 0);
}

void DialogCard::addWidget(QWidget* widget, int stretch)
{
    controls_row->addWidget(widget, stretch, Qt::AlignVCenter);
}

void DialogCard::addDescription(const QString& text)
{
    auto* label = new CaptionLabel(text, this);
    label->setWordWrap(true);
    text_column->addWidget(label);
}

void DialogCard::addToColumn(QWidget* widget)
{
    widget->setParent(this);
    text_column->addWidget(widget);
}

DialogButtonRow::DialogButtonRow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("dialog_button_row"));
    layout = new QHBoxLayout(this);
    layout->setContentsMargins(dialog_px(24), dialog_px(24), dialog_px(24), dialog_px(24));
    layout->setSpacing(dialog_px(8));
}

int DialogButtonRow::role_order(int role)
{
    struct Row {
        int role;
        int order;
    };
    static constexpr Row kOrder[] = {
        {QDialogButtonBox::ResetRole, 0},       {QDialogButtonBox::YesRole, 1},   {QDialogButtonBox::AcceptRole, 2},
        {QDialogButtonBox::DestructiveRole, 4}, {QDialogButtonBox::NoRole, 5},    {QDialogButtonBox::ActionRole, 6},
        {QDialogButtonBox::RejectRole, 7},      {QDialogButtonBox::ApplyRole, 8}, {QDialogButtonBox::HelpRole, 9},
    };
    for (const Row& row : kOrder)
        if (row.role == role)
            return row.order;
    return 10;
}

PushButton* DialogButtonRow::add_button(const QString& label, int role)
{
    const bool accept_like = role == QDialogButtonBox::AcceptRole || role == QDialogButtonBox::ActionRole ||
                             role == QDialogButtonBox::YesRole;
    const bool has_primary = std::any_of(entries.begin(), entries.end(),
                                         [](const auto& e) { return qobject_cast<PrimaryPushButton*>(e.first); });
    PushButton* button = accept_like && !has_primary ? new PrimaryPushButton(label, this) : new PushButton(label, this);
    button->setDefault(qobject_cast<PrimaryPushButton*>(button) != nullptr);
    apply_dialog_scale(button);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    const int order = role_order(role);
    qsizetype at = 0;
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (role_order(entries[i].second) <= order)
            at = i + 1;
    entries.insert(at, {button, role});

    int w = 0;
    for (const auto& entry : entries) {
        layout->removeWidget(entry.first);
        w = std::max(w, entry.first->sizeHint().width());
    }
    for (const auto& entry : entries) {
        entry.first->setMinimumWidth(w);
        layout->addWidget(entry.first, 1);
    }
    return button;
}

QSize DialogButtonRow::minimumSizeHint() const
{
    return layout->minimumSize();
}

} // namespace velqa
