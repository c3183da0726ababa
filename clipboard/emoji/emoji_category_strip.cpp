/*
 * Paints a row of icon tabs and turns mouse positions into tab indexes. Painting, hover, presses
 * and tooltips all take their geometry from tab_rect, so they agree on where a tab is. The setters
 * store what they are given and schedule a repaint. A press reports its index through
 * category_clicked but leaves current_ alone; the underline moves when the owner calls
 * set_current.
 */
#include "clipboard/emoji/emoji_category_strip.h"

#include "clipboard/theme/clipboard_style_sheets.h"
#include "ui/kit/kit_style.h"
#include "ui/ui_scale_manager.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <cmath>

namespace velqa::clipboard {

EmojiCategoryStrip::EmojiCategoryStrip(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    rescale();
}

// tab_rect centres the tabs on height(), so the fixed height has to follow the scale before they
// are painted or hit again.
void EmojiCategoryStrip::rescale()
{
    setFixedHeight(ui_px(36));
    updateGeometry();
    update();
}

void EmojiCategoryStrip::set_tabs(const QStringList& icons, const QStringList& labels)
{
    icons_ = icons;
    labels_ = labels;
    update();
}

// The index is not range-checked: one outside the tabs, such as -1, underlines nothing.
void EmojiCategoryStrip::set_current(int index)
{
    if (index == current_)
        return;
    current_ = index;
    update();
}

void EmojiCategoryStrip::set_dimmed(bool dimmed)
{
    if (dimmed == dimmed_)
        return;
    dimmed_ = dimmed;
    update();
}

void EmojiCategoryStrip::set_theme(const Theme& theme, const QColor& background)
{
    theme_ = theme;
    background_ = background;
    update();
}

// Where ui_px returns its argument, the strip is 36 high and tab 2 covers x 84 to 117 (8 + 2 * 38,
// 34 wide) and y 4 to 31. That leaves 4 pixels between tabs, the divider on row 0 and the rows
// from 32 on for the underline.
QRect EmojiCategoryStrip::tab_rect(int index) const
{
    const int tab_height = ui_px(28);
    return {ui_px(8) + index * ui_px(38), (height() - tab_height - 1) / 2 + 1, ui_px(34), tab_height};
}

// A point in the gap between two tabs hits neither and gives -1, so the highlight goes out there
// and a press does nothing.
int EmojiCategoryStrip::tab_at(QPoint point) const
{
    for (int i = 0; i < icons_.size(); ++i)
        if (tab_rect(i).contains(point))
            return i;
    return -1;
}

QSize EmojiCategoryStrip::sizeHint() const
{
    return {ui_px(16) + static_cast<int>(icons_.size()) * ui_px(38), height()};
}

void EmojiCategoryStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.fillRect(rect(), background_);
    painter.fillRect(QRect(0, 0, width(), 1), divider_color(theme_));
    const int icon = ui_px(17);
    for (int i = 0; i < icons_.size(); ++i) {
        const QRect r = tab_rect(i);
        painter.setPen(Qt::NoPen);
        if (i == hover_) {
            painter.setBrush(QColor(theme_.colors.hover));
            painter.drawRoundedRect(r, ui_px(6), ui_px(6));
        }
        const bool selected = i == current_ && !dimmed_;
        if (selected) {
            const double bar = ui_pxf(3);
            const int inset = ui_px(10);
            painter.setBrush(QColor(theme_.colors.accent));
            painter.drawRoundedRect(QRectF(r.left() + inset, r.bottom() + 1, r.width() - 2 * inset, bar), bar / 2,
                                    bar / 2);
        }
        // The opacity is meant for the icon alone: it is set after the highlight and the
        // underline, and put back before the next tab paints its own.
        painter.setOpacity(dimmed_ ? 0.4 : 1.0);
        const QString color = selected      ? theme_.colors.text_accent
                              : i == hover_ ? theme_.colors.text_primary
                                            : theme_.colors.text_secondary;
        const IconArg path = icons_[i];
        const int cx = (r.left() + r.right()) / 2;
        const int cy = (r.top() + r.bottom()) / 2;
        tinted_fluent_icon(&path, color)
            .paint(&painter, QRect(cx - icon / 2 + 1, cy - icon / 2 + 1, icon, icon), Qt::AlignCenter, QIcon::Normal,
                   QIcon::Off);
        painter.setOpacity(1.0);
    }
}

void EmojiCategoryStrip::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point(static_cast<int>(std::lround(event->position().x())),
                       static_cast<int>(std::lround(event->position().y())));
    const int tab = tab_at(point);
    if (tab == hover_)
        return;
    hover_ = tab;
    update();
}

void EmojiCategoryStrip::leaveEvent(QEvent*)
{
    hover_ = -1;
    update();
}

void EmojiCategoryStrip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point(static_cast<int>(std::lround(event->position().x())),
                       static_cast<int>(std::lround(event->position().y())));
    if (const int tab = tab_at(point); tab >= 0)
        emit category_clicked(tab);
}

bool EmojiCategoryStrip::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const int tab = tab_at(help->pos());
    // Tabs are counted by icons_, so a shorter labels_ needs its own bound here.
    if (tab >= 0 && tab < labels_.size())
        QToolTip::showText(help->globalPos(), labels_[tab], this, tab_rect(tab));
    else
        QToolTip::hideText();
    return true;
}

} // namespace velqa::clipboard
