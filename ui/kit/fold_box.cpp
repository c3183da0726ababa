#include "ui/kit/fold_box.h"

#include "ui/color_text.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/labels.h"
#include "ui/kit/motion.h"
#include "ui/kit/setting_cards.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace velqa {

bool is_explicitly_hidden(const QWidget* widget)
{
    return widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide);
}

int round_half_away(double x)
{
    return static_cast<int>(x >= 0 ? x + 0.5 : x - 0.5);
}

FoldBox::FoldBox(QWidget* parent) : QFrame(parent)
{
    body_ = new QWidget(this);
    veil_ = new Veil(this);
    setFrameShape(QFrame::NoFrame);
    body_->installEventFilter(this);
    veil_->hide();
    height_animation_.setEasingCurve(motion::fluent_easing());
    connect(&height_animation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { set_body_height(value.toInt()); });
    connect(&veil_animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        veil_opacity_ = value.toDouble();
        veil_->setVisible(veil_opacity_ > 0);
        veil_->update();
    });
    connect(&height_animation_, &QVariantAnimation::finished, this, &FoldBox::advance);
    connect(&veil_animation_, &QVariantAnimation::finished, this, &FoldBox::advance);
    setFixedHeight(0);
    hide();
}

FoldBox::~FoldBox()
{
    // The animations are members: stop them before the children they drive go away.
    const QSignalBlocker height_blocker(&height_animation_);
    const QSignalBlocker veil_blocker(&veil_animation_);
    height_animation_.stop();
    veil_animation_.stop();
}

int FoldBox::body_content_height() const
{
    const int w = contentsRect().width();
    const int h = body_->hasHeightForWidth() ? body_->heightForWidth(w) : body_->sizeHint().height();
    return std::max(h, 0);
}

bool FoldBox::set_body_height(int height)
{
    const QMargins m = contentsMargins();
    const int total = height + m.top() + m.bottom();
    if (height == body_height_ && minimumHeight() == total && maximumHeight() == total)
        return false;
    body_height_ = height;
    setFixedHeight(total);
    place_children();
    post_layout_request();
    emit resized();
    post_layout_request();
    return true;
}

void FoldBox::place_children()
{
    const QRect r = contentsRect();
    body_->setGeometry(r.x(), r.y(), r.width(), body_content_height());
    veil_->setGeometry(r.x(), r.y(), r.width(), body_height_);
    veil_->raise();
}

void FoldBox::post_layout_request()
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        QEvent request(QEvent::LayoutRequest);
        QApplication::sendEvent(w, &request);
        if (w->isWindow())
            break;
    }
}

void FoldBox::refit()
{
    if (expanded_ && phase_ == Idle)
        set_body_height(body_content_height());
}

void FoldBox::setVeil(std::function<QColor()> color, int radius)
{
    veil_color_ = std::move(color);
    veil_radius_ = radius;
    veil_->update();
}

void FoldBox::animate(QVariantAnimation& animation, const QVariant& from, const QVariant& to, int duration)
{
    {
        const QSignalBlocker blocker(&animation);
        animation.setStartValue(from);
        animation.setEndValue(to);
        animation.setDuration(duration);
    }
    animation.start(QAbstractAnimation::KeepWhenStopped);
}

void FoldBox::setExpanded(bool expanded, bool animated)
{
    if (expanded == expanded_ && phase_ == Idle) {
        if (expanded)
            set_body_height(body_content_height());
        return;
    }
    expanded_ = expanded;
    {
        // Stopping is not finishing: the phase machine must not advance from here.
        const QSignalBlocker height_blocker(&height_animation_);
        const QSignalBlocker veil_blocker(&veil_animation_);
        height_animation_.stop();
        veil_animation_.stop();
    }
    const int d = motion::effective_duration(motion::kMediumDuration);
    const int v = motion::effective_duration(motion::kShortDuration);
    QWidget* parent = parentWidget();
    const bool minimized = window() && window()->isMinimized();
    if (!animated || !parent || !parent->isVisible() || minimized || d <= 0 || v <= 0) {
        finish();
        return;
    }
    if (!veil_color_) {
        phase_ = Resizing;
        show();
        animate(height_animation_, body_height_, expanded ? body_content_height() : 0, d);
        return;
    }
    if (expanded) {
        phase_ = OpeningVeiled;
        if (isHidden()) {
            veil_opacity_ = 1;
            veil_->show();
            veil_->update();
            show();
        }
        const int h = body_content_height();
        if (h == body_height_)
            advance();
        else
            animate(height_animation_, body_height_, h, d);
        return;
    }
    phase_ = Veiling;
    animate(veil_animation_, veil_opacity_, 1.0, std::max(round_half_away((1 - veil_opacity_) * v), 1));
}

void FoldBox::advance()
{
    switch (phase_) {
    case OpeningVeiled:
        phase_ = Unveiling;
        animate(veil_animation_, veil_opacity_, 0.0,
                std::max(round_half_away(motion::effective_duration(motion::kShortDuration) * veil_opacity_), 1));
        break;
    case Veiling:
        phase_ = ClosingVeiled;
        animate(height_animation_, body_height_, 0, std::max(motion::effective_duration(motion::kMediumDuration), 1));
        break;
    case Resizing:
    case Unveiling:
    case ClosingVeiled:
        finish();
        emit finished();
        break;
    default:
        break;
    }
}

void FoldBox::finish()
{
    {
        const QSignalBlocker height_blocker(&height_animation_);
        const QSignalBlocker veil_blocker(&veil_animation_);
        height_animation_.stop();
        veil_animation_.stop();
    }
    phase_ = Idle;
    veil_opacity_ = 0;
    veil_->hide();
    veil_->update();
    const bool was_hidden = isHidden();
    setVisible(expanded_);
    const bool changed = set_body_height(expanded_ ? body_content_height() : 0);
    if (!changed && was_hidden != isHidden()) {
        post_layout_request();
        emit resized();
        post_layout_request();
    }
}

bool FoldBox::event(QEvent* event)
{
    const bool handled = QFrame::event(event);
    if (event->type() == QEvent::ContentsRectChange)
        set_body_height(body_height_);
    return handled;
}

bool FoldBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == body_ && event->type() == QEvent::LayoutRequest && expanded_ && phase_ == Idle)
        set_body_height(body_content_height());
    return false;
}

void FoldBox::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    place_children();
    if (expanded_ && phase_ == Idle)
        set_body_height(body_content_height());
}

FoldBox::Veil::Veil(FoldBox* box) : QWidget(box), box_(box)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void FoldBox::Veil::paintEvent(QPaintEvent*)
{
    if (!box_->has_veil())
        return;
    QColor c = box_->veil_color();
    c.setAlphaF(static_cast<float>(c.alphaF() * box_->veil_opacity()));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const double h = height();
    const double r = std::min<double>(h, box_->veil_radius());
    QPainterPath path(QPointF(0, 0));
    path.lineTo(w, 0);
    path.lineTo(w, h - r);
    path.quadTo(QPointF(w, h), QPointF(w - r, h));
    path.lineTo(r, h);
    path.quadTo(QPointF(0, h), QPointF(0, h - r));
    path.closeSubpath();
    painter.fillPath(path, c);
}

void ArrowButton::enterEvent(QEnterEvent*)
{
    update();
}

void ArrowButton::leaveEvent(QEvent*)
{
    update();
}

void ArrowButton::paintEvent(QPaintEvent*)
{
    const UIThemeTokens& t = theme_tokens();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (underMouse() || hasFocus()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(parse_color(t.subtle_fill_hover));
        painter.drawRoundedRect(rect(), dialog_px(4), dialog_px(4));
    }
    painter.setPen(QPen(parse_color(t.text_secondary), std::max(1.0, dialog_pxf(1.4)), Qt::SolidLine, Qt::RoundCap,
                        Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    const double cx = width() * 0.5;
    const double cy = height() * 0.5;
    const double a = dialog_pxf(4);
    const double b = isChecked() ? -dialog_pxf(2) : dialog_pxf(2);
    const QPointF points[] = {{cx - a, cy - b}, {cx, cy + b}, {cx + a, cy - b}};
    painter.drawPolyline(points, 3);
}

QString separator_style()
{
    return QStringLiteral("background: %1; border: none;").arg(theme_tokens().divider);
}

SettingExpander::SettingExpander(SettingCard* header, QWidget* parent) : QWidget(parent), header_card(header)
{
    auto* main_layout = new QVBoxLayout(this);
    main_layout->setContentsMargins(0, 0, 0, 0);
    main_layout->setSpacing(0);
    header->setParent(this);
    main_layout->addWidget(header);
    arrow = new ArrowButton(header);
    arrow->setAccessibleName(header->title_label->text()); // it opens the header's own section
    arrow->setCheckable(true);
    arrow->setChecked(true);
    arrow->setCursor(Qt::PointingHandCursor);
    arrow->setFocusPolicy(Qt::TabFocus);
    arrow->setAttribute(Qt::WA_Hover);
    arrow->setFixedSize(dialog_px(32), dialog_px(32));
    connect(UIThemeManager::instance(), &UIThemeManager::theme_changed, arrow, qOverload<>(&QWidget::update));
    header->main_layout->addWidget(arrow, 0, Qt::AlignVCenter);
    body = new FoldBox(this);
    body->setObjectName(QStringLiteral("RovedoDoriExpanderBody"));
    body_layout = new QVBoxLayout(body->body());
    body_layout->setContentsMargins(0, 0, 0, 0);
    body_layout->setSpacing(0);
    main_layout->addWidget(body);
    connect(body, &FoldBox::resized, this, [this] {
        sync_header_corners();
        emit resized();
    });
    arrow->hide();
    connect(arrow, &QAbstractButton::clicked, this, [this] {
        expanded = arrow->isChecked();
        arrow->setChecked(expanded);
        update_body(true);
    });
    _apply_theme();
    follow_theme(this, [this] { _apply_theme(); });
}

void SettingExpander::sync_header_corners()
{
    const bool square = !is_explicitly_hidden(body);
    if (header_card->square_bottom == square)
        return;
    header_card->square_bottom = square;
    header_card->_apply_theme();
}

void SettingExpander::addCard(SettingCard* card)
{
    if (!body_cards.isEmpty()) {
        auto* separator = new QFrame(body->body());
        separator->setFixedHeight(dialog_px(1));
        set_class_style_sheet(separator, separator_style());
        body_layout->addWidget(separator);
        separators.append(separator);
    } else {
        separators.append(nullptr);
    }
    card->setParent(body->body());
    card->embedded = true;
    QMargins margins = card->main_layout->contentsMargins();
    margins.setRight(dialog_px(52) + dialog_px(16));
    card->main_layout->setContentsMargins(margins);
    card->_apply_theme();
    body_layout->addWidget(card);
    body_cards.append(card);
    update_body(true);
}

void SettingExpander::setExpanded(bool value, bool animated)
{
    expanded = value;
    arrow->setChecked(value);
    update_body(animated);
}

void SettingExpander::update_body(bool animated)
{
    bool any_visible = false;
    for (qsizetype i = 0; i < body_cards.size(); ++i) {
        const bool shown = !is_explicitly_hidden(body_cards[i]);
        if (QFrame* separator = separators.value(i))
            separator->setVisible(shown && any_visible);
        any_visible = any_visible || shown;
    }
    body->setExpanded(any_visible && expanded, animated);
    arrow->setVisible(any_visible);
    sync_header_corners();
    emit resized();
}

void SettingExpander::_apply_theme()
{
    const UIThemeTokens& t = theme_tokens();
    set_style_sheet_if_changed(
        body, QStringLiteral("QFrame#RovedoDoriExpanderBody { background: %1; border: 1px solid %2; border-top: none; "
                             "border-bottom-left-radius: %3px; border-bottom-right-radius: %3px; }")
                  .arg(t.card_fill_secondary, t.card_stroke, QString::number(dialog_px(4))));
    body->setVeil(
        [] {
            const UIThemeTokens& tokens = theme_tokens();
            return blend_colors(parse_color(tokens.card_fill_secondary), blended_surface_color());
        },
        dialog_px(4) - 1);
    for (QFrame* separator : separators)
        if (separator)
            set_class_style_sheet(separator, separator_style());
}

} // namespace velqa
