/*
 * Reorders rows in a scrolling list as their grips are dragged, and separately offers a segmented
 * switch. A grip reports press, pointer height and release; the list turns each height into an
 * index, moves the row in the layout at once and then slides the displaced rows from their old
 * places to the new ones. The layout's order is the list's order, with no second copy to keep in
 * step. The switch sizes, hit-tests and paints its segments from the same text measurements, and
 * signals only when a press picks another segment.
 */
#include "ui/kit/reorderable_rows.h"

#include "ui/color_text.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/motion.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QVBoxLayout>

#include <cmath>

namespace velqa {

DragGrip::DragGrip(QWidget* parent) : QWidget(parent)
{
    setFixedSize(dialog_px(16), dialog_px(28));
    setCursor(Qt::OpenHandCursor);
}

void DragGrip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    setCursor(Qt::ClosedHandCursor);
    emit pressed();
}

void DragGrip::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    setCursor(Qt::OpenHandCursor);
    emit released();
}

void DragGrip::mouseMoveEvent(QMouseEvent* event)
{
    // The height is global because the grip travels with its row, which would shift local
    // coordinates under a still pointer. Holding any further button stops the reports.
    if (event->buttons() == Qt::LeftButton)
        emit dragged(static_cast<int>(std::round(event->globalPosition().y())));
}

void DragGrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(parse_color(theme_tokens().text_secondary));
    // Two columns of three dots around the centre: at 16 × 28 with unscaled offsets the centre is
    // (7, 13), giving x 4 and 10 and y 7, 13 and 19.
    const int cx = (width() - 1) / 2;
    const int cy = (height() - 1) / 2;
    const double r = dialog_pxf(1.5);
    for (int dx : {-3, 3})
        for (int dy : {-6, 0, 6})
            painter.drawEllipse(QPointF(cx + dialog_px(dx), cy + dialog_px(dy)), r, r);
}

DraggableRow::DraggableRow(QWidget* parent) : QWidget(parent)
{
    grip = new DragGrip(this);
}

void DraggableRow::paintEvent(QPaintEvent*)
{
    const UIThemeTokens& t = theme_tokens();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(parse_color(dragging ? t.accent : t.card_stroke), 1));
    painter.setBrush(parse_color(dragging ? t.accent_subtle : t.card_fill));
    painter.drawRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), dialog_px(4), dialog_px(4));
}

ReorderableRowList::ReorderableRowList(QWidget* parent) : QScrollArea(parent)
{
    content = new QWidget;
    rows_layout = new QVBoxLayout(content);
    rows_layout->setContentsMargins(0, 0, 0, 0);
    rows_layout->setSpacing(dialog_px(4));
    // The content is stretched to the viewport's height, so without this a few rows would be
    // spread over it instead of packed at the top.
    rows_layout->setAlignment(Qt::AlignTop);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(QStringLiteral("QScrollArea { border: none; background: transparent; } "
                                 "QScrollArea > QWidget > QWidget { background: transparent; }") +
                  scroll_bar_style_sheet());
    setWidget(content);
}

// A negative index appends. The grip drives the row's dragging look directly, while its movement
// goes through the list, which alone knows the order.
void ReorderableRowList::addRow(DraggableRow* row, int index)
{
    row->setParent(content);
    connect(row->grip, &DragGrip::pressed, row, [row] {
        row->dragging = true;
        row->update();
    });
    connect(row->grip, &DragGrip::released, row, [row] {
        row->dragging = false;
        row->update();
    });
    connect(row->grip, &DragGrip::dragged, this, [this, row](int y) { drag_step(row, y); });
    if (index < 0)
        rows_layout->addWidget(row);
    else
        rows_layout->insertWidget(index, row);
    // Changing the parent hides a widget, so the row has to be shown again.
    row->show();
}

QList<DraggableRow*> ReorderableRowList::rows() const
{
    QList<DraggableRow*> out;
    for (int i = 0; i < rows_layout->count(); ++i)
        if (auto* row = qobject_cast<DraggableRow*>(rows_layout->itemAt(i)->widget()))
            out.append(row);
    return out;
}

void ReorderableRowList::clearRows()
{
    // rows() returns a list of its own, so taking rows out of the layout does not disturb the
    // loop. Deletion waits for the event loop, so a row can be cleared while one of its signals is
    // being handled.
    for (DraggableRow* row : rows()) {
        rows_layout->removeWidget(row);
        row->setParent(nullptr);
        row->deleteLater();
    }
}

// Counts the other rows whose middle lies above the pointer. Leaving out the dragged row gives the
// index it has once removed, as moveRow expects. With rows 40 high and 4 apart the middles are 19,
// 63 and 107, so dragging the first to 70 gives 1.
int ReorderableRowList::drop_index(DraggableRow* row, int global_y) const
{
    const int y = content->mapFromGlobal(QPoint(0, global_y)).y();
    int target = 0;
    for (int i = 0; i < rows_layout->count(); ++i) {
        QLayoutItem* item = rows_layout->itemAt(i);
        QWidget* widget = item->widget();
        if (!widget || widget == row)
            continue;
        const QRect g = item->geometry();
        if ((g.top() + g.bottom()) / 2 < y)
            ++target;
    }
    return target;
}

void ReorderableRowList::drag_step(DraggableRow* row, int global_y)
{
    const int target = drop_index(row, global_y);
    // Many drag steps stay within the same slot; moving only on a change keeps them from
    // restarting the slides.
    if (target != rows_layout->indexOf(row))
        moveRow(row, target);
    ensureWidgetVisible(row, 0, 0);
}

void ReorderableRowList::moveRow(DraggableRow* row, int index)
{
    QHash<DraggableRow*, QPoint> before;
    for (DraggableRow* r : rows()) {
        // A running slide is dropped; the row's present position is where the new one starts.
        delete r->findChild<QPropertyAnimation*>(QLatin1String(kSlideName), Qt::FindDirectChildrenOnly);
        before.insert(r, r->pos());
    }
    rows_layout->removeWidget(row);
    rows_layout->insertWidget(index, row);
    // Lays the rows out now instead of at a later event, so that pos() below gives the final
    // places. Without it old and new would be equal and nothing would slide.
    rows_layout->activate();
    const int duration = motion::effective_duration(motion::kMediumDuration);
    // The rows already stand in their final places, so leaving here is a complete move without
    // animation.
    if (duration <= 0 || !isVisible())
        return;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        DraggableRow* r = it.key();
        const QPoint to = r->pos();
        if (to == it.value())
            continue;
        // The row owns its slide, so the slide dies with it, and the name lets the next move find
        // and drop it. Starting puts the row back at its old place before it is painted at the new
        // one.
        auto* slide = new QPropertyAnimation(r, "pos", r);
        slide->setObjectName(QLatin1String(kSlideName));
        slide->setDuration(duration);
        slide->setEasingCurve(motion::fluent_easing());
        slide->setStartValue(it.value());
        slide->setEndValue(to);
        slide->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

SegmentedToggle::SegmentedToggle(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    update_font();
}

void SegmentedToggle::set_items(const QStringList& new_items)
{
    items = new_items;
    // Keeps the selection in range without a signal: with index 2 selected, two new items make it
    // 1, and an empty list makes it 0.
    current = std::clamp(current, 0, std::max(static_cast<int>(items.size()) - 1, 0));
    hovered = -1;
    update_font();
}

void SegmentedToggle::update_font()
{
    QFont f = font();
    f.setFamilies({QStringLiteral("Microsoft YaHei"), QStringLiteral("SimSun"), QStringLiteral("Arial")});
    f.setPixelSize(ui_px(12));
    setFont(f);
    // The size depends on the font just set, so it is taken after setFont.
    setFixedSize(sizeHint());
    update();
}

// Measures at the heavier weight of the selected text, so segments keep their widths when the
// selection moves.
QFont SegmentedToggle::measuring_font() const
{
    QFont f = font();
    f.setWeight(QFont::DemiBold);
    return f;
}

QSize SegmentedToggle::sizeHint() const
{
    const QFontMetrics metrics(measuring_font());
    int w = 2 * ui_px(2);
    for (const QString& item : items)
        w += metrics.horizontalAdvance(item) + 2 * ui_px(12);
    return {w, ui_px(28)};
}

// Segments adjoin without gaps: with texts 30 and 40 wide, padding 12 and margin 2, they start at
// 2 and 56 and the whole is 122 wide. An index out of range gives an empty rectangle.
QRect SegmentedToggle::segment_rect(int index) const
{
    if (index < 0 || index >= items.size())
        return {};
    const QFontMetrics metrics(measuring_font());
    int left = ui_px(2);
    for (int i = 0; i < index; ++i)
        left += metrics.horizontalAdvance(items[i]) + 2 * ui_px(12);
    return {left, ui_px(2), metrics.horizontalAdvance(items[index]) + 2 * ui_px(12), height() - 2 * ui_px(2)};
}

int SegmentedToggle::index_at(const QPoint& point) const
{
    for (int i = 0; i < items.size(); ++i)
        if (segment_rect(i).contains(point))
            return i;
    return -1;
}

void SegmentedToggle::mouseMoveEvent(QMouseEvent* event)
{
    const int i = index_at(event->position().toPoint());
    if (i != hovered) {
        hovered = i;
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void SegmentedToggle::leaveEvent(QEvent*)
{
    hovered = -1;
    update();
}

void SegmentedToggle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const int i = index_at(event->position().toPoint());
    // Presses on the margin or on the current segment change nothing and emit nothing.
    if (i < 0 || i == current)
        return;
    current = i;
    update();
    emit current_changed(i);
}

void SegmentedToggle::paintEvent(QPaintEvent*)
{
    // The theme's text colours on a track and pill of either theme: the unselected half must
    // read as clearly as any secondary text of the window around it.
    const UIThemeTokens& tokens = theme_tokens();
    const bool dark = tokens.mode == 2;
    const QColor track = dark ? QColor(255, 255, 255, 22) : QColor(15, 23, 42, 15);
    const QColor pill = dark ? QColor(255, 255, 255, 46) : QColor(Qt::white);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(track);
    painter.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
    for (int i = 0; i < items.size(); ++i) {
        const QRectF r = segment_rect(i);
        const double radius = r.height() / 2;
        painter.setPen(Qt::NoPen);
        if (i == current) {
            // A faint shadow 0.8 pixels lower; the pill drawn over it leaves only its lower edge
            // showing.
            painter.setBrush(QColor(0, 0, 0, dark ? 40 : 18));
            painter.drawRoundedRect(r.translated(0, 0.8), radius, radius);
            painter.setBrush(pill);
            painter.drawRoundedRect(r, radius, radius);
        } else if (i == hovered) {
            // The translucent track colour laid over the track a second time makes the hovered
            // segment stand out slightly.
            painter.setBrush(track);
            painter.drawRoundedRect(r, radius, radius);
        }
        QFont f = font();
        f.setWeight(i == current ? QFont::DemiBold : QFont::Normal);
        painter.setFont(f);
        painter.setPen(parse_color(i == current || i == hovered ? tokens.text_primary : tokens.text_secondary));
        painter.drawText(r, Qt::AlignCenter, items[i]);
        painter.setPen(Qt::NoPen);
    }
}

} // namespace velqa
