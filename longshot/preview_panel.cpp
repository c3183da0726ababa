/*
 * Fits an image of any length into a card capped near the screen's length. set_preview() stores
 * the image and works out what the rest reads: content_rect_, the card in widget coordinates, and
 * offset_, the first image row or column shown. apply_position() moves the card inside a window
 * that spans the screen along the scroll axis, so the card can grow without a window resize.
 * Painting derives everything from this state, while a timer separately polls the mouse and drives
 * the window's opacity.
 */
#include "longshot/preview_panel.h"

#include "core/logger.h"
#include "platform/integration.h"
#include "platform/window_system.h"
#include "ui/color_text.h"
#include "ui/kit/motion.h"
#include "ui/kit/plain_label.h"
#include "ui/ui_scale_manager.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScreen>

#include <algorithm>

namespace velqa {

namespace {

constexpr int kCardWidth = 190;
constexpr int kHoverRestMs = 200;
constexpr int kFadeMs = 250;
constexpr double kFadedOpacity = 0.25;

} // namespace

PreviewPanel::PreviewPanel(QWidget* parent) : QWidget(parent), hover_timer_(this)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    panel_width_ = ui_px(kCardWidth);
    content_rect_ = QRect(0, 0, panel_width_, panel_width_);
    resize(panel_width_, panel_width_);

    badge_ = new PlainLabel(this);
    badge_->setAlignment(Qt::AlignCenter);
    badge_->setWordWrap(true);
    set_class_style_sheet(badge_, QStringLiteral("background: rgba(255, 77, 79, 0.92);color: white;border-radius: "
                                                 "%1px;padding: %2px %3px;font-size: %4pt;font-weight: 600;")
                                      .arg(ui_px(6))
                                      .arg(ui_px(4))
                                      .arg(ui_px(8))
                                      .arg(ui_px(9)));
    badge_->hide();
    place_badge();

    fade_ = new QPropertyAnimation(this, "windowOpacity", this);
    fade_->setEasingCurve(QEasingCurve::InOutQuad);
    // The widget lets mouse events through, so it cannot rely on enter and leave events; the
    // cursor is polled instead, from construction on.
    hover_timer_.setInterval(50);
    connect(&hover_timer_, &QTimer::timeout, this, &PreviewPanel::on_hover_tick);
    hover_timer_.start();
}

void PreviewPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The card never takes input: clicks on it reach the window underneath.
    if (platform::integration().window_system()->set_input_region(winId(), {}) == platform::kErrorSuccess)
        log_debug(LogMessage("[OK] PreviewPanel 已设置为鼠标穿透模式"), QStringLiteral("LongStitch"));
}

// Depends on vertical_, so the direction must be set before the call. QRect's bottom() is top() +
// height - 1, which makes the result the height less 60: a screen 1080 high gives 1020.
int PreviewPanel::max_length() const
{
    const QScreen* screen =
        parentWidget() && parentWidget()->screen() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return 800;
    const QRect g = screen->geometry();
    return vertical_ ? g.bottom() - g.top() - 59 : g.right() - g.left() - 59;
}

void PreviewPanel::set_preview(const QImage& image, const QString& direction, std::optional<std::pair<int, int>> span)
{
    vertical_ = direction != QLatin1String("horizontal");
    const QRect old = content_rect_;
    // Clearing the image also forgets the frame and the scroll offset, but the card keeps its size
    // and is still painted, empty.
    if (image.isNull()) {
        image_ = {};
        span_.reset();
        offset_ = 0;
        update(old);
        return;
    }
    image_ = image;
    // Without a new span the previous one stays, so the outline survives an update that brings
    // only an image.
    if (span)
        span_ = span;
    const int length = vertical_ ? image_.height() : image_.width();
    // The card is at least as long as it is wide, and the screen limit wins over both: with a
    // panel width of 190 and a limit of 1020, a length of 120 gives 190 and a length of 3000 gives
    // 1020.
    const int view = std::min(max_length(), std::max(length, panel_width_));
    content_rect_.setSize(vertical_ ? QSize(panel_width_, view) : QSize(view, panel_width_));
    if (length > view) {
        const int overflow = length - view;
        int m = std::min(overflow, offset_);
        // Moves the view no further than needed to show the frame with some margin, which shrinks
        // when the frame nearly fills the view. With length 3000, view 1000, offset 0, span 1200
        // to 1800 and a margin of 24, the end lies past 976, so the offset becomes 1800 + 24 -
        // 1000 = 824.
        if (span_) {
            const auto [a, b] = *span_;
            const int margin = std::clamp((view - (b - a)) / 2, 0, ui_px(24));
            if (a < m + margin)
                m = a - margin;
            else if (view + m - margin < b)
                m = b + margin - view;
        }
        offset_ = std::clamp(m, 0, overflow);
    } else {
        offset_ = 0;
    }
    place_badge();
    update(old.united(content_rect_));
}

void PreviewPanel::apply_position(int x, int y, const QRect& screen)
{
    // The two-point QRect includes both corners, hence the - 1. The window fills the screen along
    // the scroll axis and is one panel width across it.
    const QRect geometry = vertical_ ? QRect(QPoint(x, screen.top()), QPoint(x + panel_width_ - 1, screen.bottom()))
                                     : QRect(QPoint(screen.left(), y), QPoint(screen.right(), y + panel_width_ - 1));
    if (this->geometry() != geometry)
        setGeometry(geometry);
    const QRect old = content_rect_;
    content_rect_.moveTopLeft(QPoint(x - geometry.left(), y - geometry.top()));
    place_badge();
    update(old.united(content_rect_));
}

void PreviewPanel::place_badge()
{
    const int m = ui_px(8);
    // The width is fixed first, because adjustSize() then finds the height of the wrapped text.
    // This has to run again whenever the text or the card's width changes.
    badge_->setFixedWidth(std::max(ui_px(60), content_rect_.width() - 2 * m));
    badge_->adjustSize();
    badge_->move(content_rect_.topLeft() + QPoint(m, m));
}

void PreviewPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.translate(content_rect_.topLeft());
    QPainterPath path;
    const qreal radius = ui_px(8);
    // The half-pixel inset centres the one-pixel outline on whole pixels, so antialiasing does not
    // blur its straight sides.
    path.addRoundedRect(QRectF(0.5, 0.5, content_rect_.width() - 1, content_rect_.height() - 1), radius, radius);
    painter.fillPath(path, QColor(0, 0, 0, 64));
    if (!image_.isNull()) {
        painter.save();
        // The clip keeps the image inside the rounded corners; restore() lifts it so that the
        // outline is drawn at full width.
        painter.setClipPath(path);
        paint_content(painter);
        painter.restore();
    }
    QPen outline(QColor(0, 0, 0, 204), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(outline);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

void PreviewPanel::paint_content(QPainter& painter)
{
    const int length = vertical_ ? image_.height() : image_.width();
    const int card = vertical_ ? content_rect_.height() : content_rect_.width();
    const int visible = std::min(card, length);
    // An image shorter than the card is centred: 100 rows in a card of 190 start at 45.
    const int lead = (card - visible) / 2;
    if (vertical_)
        painter.drawImage(QRect(0, lead, image_.width(), visible), image_, QRect(0, offset_, image_.width(), visible));
    else
        painter.drawImage(QRect(lead, 0, visible, image_.height()), image_,
                          QRect(offset_, 0, visible, image_.height()));
    if (span_) {
        const int p = ui_px(2);
        painter.setPen(QPen(QColor(0x52, 0xC4, 0x1A), p, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(Qt::NoBrush);
        const auto [a, b] = *span_;
        // The pen straddles the rectangle's edge, so the rectangle is inset by half the pen's
        // width and the stroke's outer edge falls on the frame's own bounds.
        const int start = lead + a - offset_ + p / 2;
        if (vertical_)
            painter.drawRect(QRect(p / 2, start, content_rect_.width() - p, b - a - p));
        else
            painter.drawRect(QRect(start, p / 2, b - a - p, content_rect_.height() - p));
    }
    if (offset_ > 0)
        paint_more_indicator(painter, true);
    if (offset_ + card < length)
        paint_more_indicator(painter, false);
}

void PreviewPanel::paint_more_indicator(QPainter& painter, bool at_start)
{
    const int depth = ui_px(28);
    const int card = vertical_ ? content_rect_.height() : content_rect_.width();
    const int across = vertical_ ? content_rect_.width() : content_rect_.height();
    const int edge = at_start ? 0 : card;
    // The shade runs from the card's edge inward, so at the far end inner is smaller than edge and
    // the band has to start at the lesser of the two.
    const int inner = at_start ? depth : card - depth;
    const QPointF from = vertical_ ? QPointF(0, edge) : QPointF(edge, 0);
    const QPointF to = vertical_ ? QPointF(0, inner) : QPointF(inner, 0);
    QLinearGradient shade(from, to);
    shade.setColorAt(0, QColor(0, 0, 0, 150));
    shade.setColorAt(1, QColor(0, 0, 0, 0));
    const QRectF band =
        vertical_ ? QRectF(0, std::min(edge, inner), across, depth) : QRectF(std::min(edge, inner), 0, depth, across);
    painter.fillRect(band, shade);

    const qreal c = across / 2.0;
    const qreal e = ui_px(10);
    const qreal h = ui_px(6);
    // The tip lies nearer the edge than the base, so the chevron points at the hidden part. With e
    // = 10 and h = 6, the start has its tip at 7 and its base at 13.
    const qreal tip = at_start ? e - h / 2 : card - e + h / 2;
    const qreal base = at_start ? e + h / 2 : card - e - h / 2;
    auto point = [&](qreal a, qreal along) { return vertical_ ? QPointF(a, along) : QPointF(along, a); };
    const QPointF chevron[3] = {point(c - h, base), point(c, tip), point(c + h, base)};
    painter.setPen(QPen(QColor(255, 255, 255, 230), ui_px(2), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(chevron, 3);
}

void PreviewPanel::on_hover_tick()
{
    bool hovering = false;
    const QRect card(mapToGlobal(content_rect_.topLeft()), content_rect_.size());
    if (isVisible() && card.contains(QCursor::pos())) {
        // The clock starts on the first tick inside the card and is invalidated on leaving, so
        // only an unbroken stay counts towards the rest time.
        if (!hover_clock_.isValid())
            hover_clock_.start();
        hovering = hover_clock_.elapsed() >= kHoverRestMs;
    } else {
        hover_clock_.invalidate();
    }
    // The animation is restarted only when the state changes; otherwise every tick would begin the
    // fade anew.
    if (hovering == faded_)
        return;
    faded_ = hovering;
    fade_->stop();
    fade_->setDuration(std::max(1, motion::effective_duration(kFadeMs)));
    // Starting from the current opacity lets a fade that is reversed halfway turn back without a
    // jump.
    fade_->setStartValue(windowOpacity());
    fade_->setEndValue(hovering ? kFadedOpacity : 1.0);
    fade_->start();
}

} // namespace velqa
