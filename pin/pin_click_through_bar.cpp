/*
 * Builds the bar as a top-level window of its own and passes its input on: the handle's drags and
 * the slider's values go to the pin's frames, and the close button turns click-through off.
 * Opacity also flows the other way, through set_opacity(), with the slider's signals blocked so
 * that the value is not sent back. apply_scale() sets the sizes and styles, at construction and
 * after each scale change, and reposition() depends on the size it leaves.
 */
#include "pin/pin_click_through_bar.h"

#include "pin/pin_context.h"
#include "pin/pin_parts.h"
#include "settings/appearance_settings.h"
#include "ui/color_text.h"
#include "ui/i18n.h"
#include "ui/kit/plain_label.h"
#include "ui/svg_icons.h"
#include "ui/ui_scale_manager.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QSlider>

#include <algorithm>

namespace velqa {

namespace {

const char* const CLICK_THROUGH_CONTEXT = "PinClickThroughBar";

// Filled in by apply_scale(): %1 groove height, %2 its radius, %3 handle size, %4 handle margin,
// %5 accent colour, %6 handle radius. The margin is negative so that the handle can be taller than
// the groove: a groove of 4 with margins of -4 makes room for a handle of 12.
const QString SLIDER_STYLE = QStringLiteral(R"(
            QSlider::groove:horizontal {
                height: %1px; background: #d9dce3; border-radius: %2px;
            }
            QSlider::handle:horizontal {
                width: %3px; height: %3px; margin: %4px 0;
                background: %5; border-radius: %6px;
            }
            QSlider::sub-page:horizontal {
                background: %5; border-radius: %2px;
            }
        )");

const QString CLOSE_STYLE = QStringLiteral(R"(
            QPushButton { background: transparent; border: none; border-radius: %1px; }
            QPushButton:hover { background: rgba(231, 76, 60, 40); }
            QPushButton:pressed { background: rgba(231, 76, 60, 80); }
        )");

} // namespace

PinClickThroughMoveHandle::PinClickThroughMoveHandle(PinFrame& frame, PinClickThroughFrame& bar_frame)
    : frame_(frame), bar_frame_(bar_frame)
{
    setCursor(Qt::SizeAllCursor);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setToolTip(velqa::tr("Drag to move", CLICK_THROUGH_CONTEXT));
}

void PinClickThroughMoveHandle::mousePressEvent(QMouseEvent* event)
{
    // Screen coordinates, since positions within the handle would shift if the bar moves during
    // the drag.
    if (event->button() == Qt::LeftButton)
        bar_frame_.begin_drag(event->globalPosition().toPoint());
    event->accept();
}

void PinClickThroughMoveHandle::mouseMoveEvent(QMouseEvent* event)
{
    bar_frame_.drag_to(event->globalPosition().toPoint());
    event->accept();
}

void PinClickThroughMoveHandle::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        frame_.end_drag();
    event->accept();
}

PinClickThroughBar::PinClickThroughBar(const QWidget& window, PinFrame& frame, PinClickThroughFrame& bar_frame)
    : QWidget(nullptr), window_(window), frame_(frame), bar_frame_(bar_frame)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QHBoxLayout(this);
    move_handle_ = new PinClickThroughMoveHandle(frame, bar_frame);
    opacity_label_ = new PlainLabel(velqa::tr("Opacity", CLICK_THROUGH_CONTEXT));
    opacity_slider_ = new QSlider(Qt::Horizontal);
    opacity_slider_->setRange(15, 100);
    opacity_slider_->setFocusPolicy(Qt::NoFocus);
    value_label_ = new PlainLabel;
    value_label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    close_button_ = new QPushButton;
    close_button_->setIcon(load_svg_icon(resource_path(QStringLiteral("svg/fluent_icons/Close.svg"))));
    close_button_->setToolTip(velqa::tr("Exit click-through", CLICK_THROUGH_CONTEXT));
    close_button_->setAccessibleName(close_button_->toolTip());
    close_button_->setFocusPolicy(Qt::NoFocus);
    close_button_->setCursor(Qt::PointingHandCursor);
    for (QWidget* part :
         std::initializer_list<QWidget*>{move_handle_, opacity_label_, opacity_slider_, value_label_, close_button_})
        layout->addWidget(part);
    // Connected after setRange(), which lifts the slider from 0 to 15 and emits valueChanged:
    // connected earlier, building the bar would already send an opacity of 0.15 to the pin.
    connect(opacity_slider_, &QSlider::valueChanged, this, [this](int value) {
        value_label_->setText(QStringLiteral("%1%").arg(value));
        bar_frame_.set_click_through_opacity(value / 100.0);
    });
    connect(close_button_, &QPushButton::clicked, this, [this] { frame_.set_click_through(false); });
    connect(UIScaleManager::instance(), &UIScaleManager::scale_changed, this, &PinClickThroughBar::apply_scale);
    apply_scale();
}

void PinClickThroughBar::apply_scale()
{
    auto* layout = static_cast<QHBoxLayout*>(this->layout());
    layout->setContentsMargins(ui_px(4), 0, ui_px(4), 0);
    layout->setSpacing(ui_px(6));
    // At unscaled sizes 34 - 6 = 28, which leaves 3 pixels above and below in the bar.
    const int button = ui_px(34) - ui_px(6);
    move_handle_->setFixedSize(button, button);
    close_button_->setFixedSize(button, button);
    const int icon = ui_px(16);
    move_handle_->setPixmap(load_svg_icon(resource_path(QStringLiteral("pin/svg/移动窗口.svg")))
                                .pixmap(QSize(icon, icon), devicePixelRatioF()));
    close_button_->setIconSize(QSize(ui_px(12), ui_px(12)));
    opacity_slider_->setFixedWidth(ui_px(96));
    value_label_->setFixedWidth(ui_px(34));
    const QString accent = AppearanceSettings::instance().theme_color.name();
    opacity_slider_->setStyleSheet(
        SLIDER_STYLE.arg(ui_px(4)).arg(ui_px(2)).arg(ui_px(12)).arg(-ui_px(4)).arg(accent).arg(ui_px(6)));
    const QString font = QStringLiteral("font-size: %1px; background: transparent;").arg(ui_px(12));
    set_class_style_sheet(opacity_label_, QStringLiteral("color: %1; %2").arg(QStringLiteral("#2a3243"), font));
    set_class_style_sheet(value_label_, QStringLiteral("color: %1; %2").arg(QStringLiteral("#6a7387"), font));
    close_button_->setStyleSheet(CLOSE_STYLE.arg(ui_px(6)));
    setFixedHeight(ui_px(34));
    // The layout gives the right width only after the fixed sizes and styles are set, and
    // reposition() needs that width. A hidden bar is placed when it is shown.
    adjustSize();
    if (isVisible())
        reposition();
}

// The slider clamps to its range: 0.05 becomes 5, then 15, and the label reads the slider back, so
// it shows 15%. With the signals blocked, the label has to be set by hand.
void PinClickThroughBar::set_opacity(double value)
{
    const bool blocked = opacity_slider_->blockSignals(true);
    opacity_slider_->setValue(static_cast<int>(round_half_even(value * 100)));
    opacity_slider_->blockSignals(blocked);
    value_label_->setText(QStringLiteral("%1%").arg(opacity_slider_->value()));
}

int PinClickThroughBar::slider_value() const
{
    return opacity_slider_->value();
}

void PinClickThroughBar::reposition()
{
    const QWidget* window = &window_;
    const QRect pin = window->frameGeometry();
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect avail = screen->availableGeometry();
    const int gap = ui_px(4);
    // Above the pin first, then below it, else over its top edge. With a gap of 4, a bar 34 high
    // and a screen from 0 to 1039, a pin top at 100 gives 62, a pin from 20 to 519 gives 524, and
    // one from 20 to 1039 gives 24.
    int y = pin.top() - height() - gap;
    if (y < avail.top())
        y = pin.bottom() + gap + height() + 1 <= avail.bottom() ? pin.bottom() + gap + 1 : pin.top() + gap;
    // The left limit is applied last, so a bar wider than the screen keeps its left end in view.
    const int x = std::max(std::min(pin.left(), avail.right() + 1 - width()), avail.left());
    move(x, y);
}

// show() and hide() come through here too. Placing the bar before it is shown keeps it from
// appearing at an old position first.
void PinClickThroughBar::setVisible(bool visible)
{
    if (!visible) {
        QWidget::setVisible(false);
        return;
    }
    reposition();
    QWidget::setVisible(true);
    raise();
}

// The floating card of the toolbars' panels: a white rounded card with a thin frame.
void PinClickThroughBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // Half a pixel in, so that the one-pixel frame falls on whole pixels and is not cut at the
    // edge.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), ui_px(8), ui_px(8));
    painter.fillPath(card, QColor(255, 255, 255, 240));
    painter.setPen(QColor(0, 0, 0, 40));
    painter.drawPath(card);
}

} // namespace velqa
