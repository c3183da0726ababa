/*
 * Builds the slider card, places it beside its anchor in the parent's coordinates and paints its
 * background. A slider move updates the number first and then goes out as radius_changed. One
 * single-shot timer, which outside code reaches through hide_timer(), governs hiding: leaving
 * starts it and entering stops it. Sizes go through ui_px, so a scale change lays the card out
 * again.
 */
#include "screenshot/rounded_slider_popup.h"

#include "settings/appearance_settings.h"
#include "ui/color_text.h"
#include "ui/kit/plain_label.h"
#include "ui/ui_scale_manager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSlider>
#include <QTimer>

namespace velqa {

namespace {

constexpr int HIDE_DELAY_MS = 200;
constexpr int DEFAULT_RADIUS = 16;

// Halves rounding down, where plain division rounds toward zero: 5 gives 2, -5 gives -3, -4 gives
// -2.
int floor_half(int value)
{
    return value >= 0 ? value / 2 : -((-value + 1) / 2);
}

} // namespace

RoundedSliderPopup::RoundedSliderPopup(QWidget* parent) : QWidget(parent)
{
    // Neither the card nor its slider takes the keyboard focus, so using them leaves the keys with
    // the window.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    layout_ = new QHBoxLayout(this);
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setRange(0, 100);
    slider_->setValue(DEFAULT_RADIUS);
    slider_->setFocusPolicy(Qt::NoFocus);
    label_ = new PlainLabel(QString::number(DEFAULT_RADIUS), this);
    label_->setAlignment(Qt::AlignCenter);
    layout_->addWidget(slider_);
    layout_->addWidget(label_);
    // A setValue() from outside passes here too, so the label follows a radius loaded from the
    // settings.
    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        label_->setText(QString::number(value));
        emit radius_changed(value);
    });
    // Needs the layout, slider and label created above.
    apply_scale();
    // An explicit hide keeps Qt from showing this child along with its parent.
    hide();
    connect(UIScaleManager::instance(), &UIScaleManager::scale_changed, this, &RoundedSliderPopup::apply_scale);
    hide_timer_ = new QTimer(this);
    hide_timer_->setSingleShot(true);
    hide_timer_->setInterval(HIDE_DELAY_MS);
    // Checks again at the timeout, so the card stays if the pointer is on it by then.
    connect(hide_timer_, &QTimer::timeout, this, [this] {
        if (!testAttribute(Qt::WA_UnderMouse))
            hide();
    });
}

void RoundedSliderPopup::apply_scale()
{
    // Before scaling, the parts take 10 + 110 + 6 + 30 + 10 = 166 of the 180 width.
    setFixedSize(ui_px(180), ui_px(30));
    layout_->setContentsMargins(ui_px(10), 0, ui_px(10), 0);
    layout_->setSpacing(ui_px(6));
    slider_->setFixedWidth(ui_px(110));
    label_->setFixedWidth(ui_px(30));
    const QString theme = AppearanceSettings::instance().theme_color.name(QColor::HexRgb);
    // The negative margin lets the handle stand out of the groove, 4 above and 4 below: 4 + 4 + 4
    // = 12, its height. A radius of 6 makes it round.
    slider_->setStyleSheet(QStringLiteral("QSlider::groove:horizontal { height: %1px; background: #555; "
                                          "border-radius: %2px; }"
                                          "QSlider::handle:horizontal { width: %3px; height: %3px; margin: %4px 0;"
                                          "background: %5; border-radius: %6px; }"
                                          "QSlider::sub-page:horizontal { background: %5; border-radius: %2px; }")
                               .arg(ui_px(4))
                               .arg(ui_px(2))
                               .arg(ui_px(12))
                               .arg(-ui_px(4))
                               .arg(theme)
                               .arg(ui_px(6)));
    set_class_style_sheet(label_,
                          QStringLiteral("color: #D0D0D0; font-size: %1px; background: transparent;").arg(ui_px(12)));
    update();
    // The size has changed, so a visible card is centred and clamped anew.
    if (isVisible() && anchor_)
        show_for(anchor_);
}

void RoundedSliderPopup::show_for(QWidget* anchor)
{
    if (!anchor)
        return;
    anchor_ = anchor;
    QWidget* parent = parentWidget();
    // Goes through global coordinates because the anchor may sit deeper in the widget tree;
    // without a parent, the global position itself is used.
    const auto to_parent = [&](QPoint local) {
        const QPoint global = anchor->mapToGlobal(local);
        return parent ? parent->mapFromGlobal(global) : global;
    };
    const QPoint a = to_parent(QPoint(0, 0));
    const int gap = ui_px(4);
    // Centres the card on the anchor: 180 over 36 starts 72 to the left, and over an anchor of 200
    // it starts 10 to the right.
    int x = a.x() - floor_half(width() - anchor->width());
    if (parent && x + width() > parent->width())
        x = parent->width() - width();
    // The left edge is clamped last, so a card wider than its parent starts at 0.
    x = std::max(x, 0);
    // With a height of 30 and a gap of 4, an anchor at y = 20 would put the card at -14, so it
    // goes below instead.
    int y = to_parent(QPoint(0, -height() - gap)).y();
    if (y < 0)
        y = to_parent(QPoint(0, anchor->height() + gap)).y();
    move(x, y);
    show();
    raise();
}

void RoundedSliderPopup::enterEvent(QEnterEvent* event)
{
    hide_timer_->stop();
    QWidget::enterEvent(event);
}

void RoundedSliderPopup::leaveEvent(QEvent* event)
{
    hide_timer_->start();
    QWidget::leaveEvent(event);
}

void RoundedSliderPopup::paintEvent(QPaintEvent*)
{
    // The translucent widget has no background of its own; this paints the card and leaves its
    // corners see-through.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(30, 30, 30, 220));
    painter.drawRoundedRect(rect(), ui_px(6), ui_px(6));
}

} // namespace velqa
