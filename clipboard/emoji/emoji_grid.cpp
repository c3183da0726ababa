/*
 * Lays sections of emoji out as one flat list of cells, then paints, hit-tests and navigates that
 * list. lay_out computes the geometry, and relayout stores it in cells_, section_tops_ and rows_
 * when the sections or the size change. hover_, pressed_ and cursor_ are indexes into cells_, so
 * they mean something only as long as the sections stay the same. Mouse events and set_cursor
 * change these indexes and repaint just the cells concerned. A signal receiver may replace the
 * sections, so no cell is referred to after a signal has been emitted.
 */
#include "clipboard/emoji/emoji_grid.h"

#include "clipboard/emoji/emoji_images.h"
#include "ui/ui_scale_manager.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>

#include <cmath>
#include <cstdlib>

namespace velqa::clipboard {

namespace {

int side_margin()
{
    return ui_px(6);
}
int top_margin()
{
    return ui_px(2);
}
int title_band()
{
    return ui_px(24);
}
int pitch()
{
    return ui_px(34);
}
int bottom_margin()
{
    return ui_px(8);
}

QPoint rounded_point(const QPointF& point)
{
    return {static_cast<int>(std::lround(point.x())), static_cast<int>(std::lround(point.y()))};
}

// The same formula as n in lay_out; the two must stay equal or columns() would disagree with the
// cells. With ui_px returning its argument, a width of 420 gives (420 - 12) / 34 = 12 columns, and
// a width of 0 still gives 1.
int column_count(int width)
{
    return std::max(1, std::max(1, width - 2 * side_margin()) / pitch());
}

} // namespace

EmojiGrid::EmojiGrid(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

void EmojiGrid::set_sections(const QList<EmojiSection>& sections)
{
    sections_ = sections;
    // The three indexes point into the old cells and would name other emoji in the new ones, so
    // they are dropped before the layout is rebuilt.
    hover_ = -1;
    pressed_ = -1;
    cursor_.reset();
    relayout();
    updateGeometry();
    update();
}

void EmojiGrid::set_empty_text(const QString& text)
{
    empty_text_ = text;
    update();
}

void EmojiGrid::set_theme(const Theme& theme, const QColor& background)
{
    theme_ = theme;
    background_ = background;
    update();
}

// One walk serves both uses: relayout passes all three lists, heightForWidth passes none and takes
// just the height, so the two cannot drift apart. The row lists hold indexes into cells, which is
// why they are filled only together with it.
int EmojiGrid::lay_out(int width, QList<EmojiCell>* cells, QList<int>* tops, QList<QList<int>>* rows) const
{
    const int available = std::max(1, width - 2 * side_margin());
    const int n = std::max(1, available / pitch());
    int y = top_margin();
    int row = 0;
    int last_top = 0;
    for (int i = 0; i < sections_.size(); ++i) {
        if (tops)
            tops->append(y);
        int y_row = y + title_band();
        const QStringList& emojis = sections_[i].emojis;
        for (int j = 0; j < emojis.size(); ++j) {
            const int c = j % n;
            if (c == 0 && j > 0) {
                y_row += pitch();
                ++row;
            }
            if (c == 0 && rows)
                rows->append(QList<int>());
            if (cells) {
                // Both edges come from the same division, so neighbours touch and the spare pixels
                // are spread over the columns. With 418 available and 12 columns, column 0 covers
                // 6 to 39 (34 wide) and column 1 covers 40 to 74 (35 wide); the last one ends
                // exactly at the right margin.
                const int left = side_margin() + available * c / n;
                const int right = side_margin() + available * (c + 1) / n - 1;
                cells->append(
                    EmojiCell{emojis[j], QRect(QPoint(left, y_row), QPoint(right, y_row + pitch() - 1)), row, i, j});
                if (rows)
                    rows->last().append(static_cast<int>(cells->size() - 1));
            }
        }
        // An empty section keeps its title band but takes no row number. EmojiCell::row therefore
        // stays a valid index into the row lists, which get an entry only when a row receives its
        // first cell.
        if (!emojis.isEmpty())
            ++row;
        // With the last title at 1000 and a viewport 400 high, the height becomes at least 1400,
        // so the scroll range reaches 1000.
        last_top = y;
        y = emojis.isEmpty() ? y_row : y_row + pitch();
    }
    int height = y + bottom_margin();
    // The last section can still be scrolled up to the top of the viewport.
    if (!sections_.isEmpty())
        height = std::max(height, last_top + viewport_height_);
    return height;
}

void EmojiGrid::relayout()
{
    cells_.clear();
    section_tops_.clear();
    rows_.clear();
    lay_out(width(), &cells_, &section_tops_, &rows_);
    columns_ = column_count(width());
    if (hover_ >= cells_.size())
        hover_ = -1;
    if (cursor_ && *cursor_ >= cells_.size())
        cursor_.reset();
}

// The result also depends on the stored viewport height, so set_viewport_height has to be called
// before this.
int EmojiGrid::heightForWidth(int width) const
{
    return lay_out(width, nullptr, nullptr, nullptr);
}

QSize EmojiGrid::sizeHint() const
{
    return {side_margin() * 2 + pitch() * 12, heightForWidth(width())};
}

int EmojiGrid::cell_at(QPoint point) const
{
    for (int i = 0; i < cells_.size(); ++i)
        if (cells_[i].rect.contains(point))
            return i;
    return -1;
}

void EmojiGrid::update_cell(int index)
{
    if (index >= 0 && index < cells_.size())
        update(cells_[index].rect);
}

// An index outside the cells counts as no cursor, so set_cursor(0) on an empty grid is harmless.
// cursor_moved is emitted for a new position but not when the cursor goes away.
void EmojiGrid::set_cursor(std::optional<int> index)
{
    if (index && (*index < 0 || *index >= cells_.size()))
        index.reset();
    if (index == cursor_)
        return;
    const std::optional<int> previous = cursor_;
    cursor_ = index;
    if (previous)
        update_cell(*previous);
    if (cursor_) {
        update_cell(*cursor_);
        // A copy, as activation hands over: a receiver may lay the grid out anew.
        const QRect rect = cells_[*cursor_].rect;
        emit cursor_moved(rect);
    }
}

// Without a cursor, any direction starts at the first cell. A horizontal step walks the flat list,
// so it runs on into the next row or section and stops at both ends. When dx is not 0, dy is
// ignored.
void EmojiGrid::move_cursor(int dx, int dy)
{
    if (cells_.isEmpty())
        return;
    if (!cursor_) {
        set_cursor(0);
        return;
    }
    if (dx != 0) {
        set_cursor(std::clamp(*cursor_ + dx, 0, static_cast<int>(cells_.size()) - 1));
        return;
    }
    const EmojiCell& from = cells_[*cursor_];
    const int target_row = std::clamp(from.row + dy, 0, static_cast<int>(rows_.size()) - 1);
    if (target_row == from.row)
        return;
    const int x = (from.rect.left() + from.rect.right()) / 2;
    int best = -1;
    int best_distance = 0;
    // The nearest centre wins, since a row may be shorter than the one left: from column 8 into a
    // row of three cells, the cursor lands on the third. On a tie the left cell is kept.
    for (int index : rows_[target_row]) {
        const QRect& rect = cells_[index].rect;
        const int distance = std::abs((rect.left() + rect.right()) / 2 - x);
        if (best < 0 || distance < best_distance) {
            best = index;
            best_distance = distance;
        }
    }
    set_cursor(best);
}

void EmojiGrid::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRect area = event->rect();
    painter.fillRect(area, background_);
    if (sections_.isEmpty()) {
        if (!empty_text_.isEmpty()) {
            QFont font = this->font();
            font.setPixelSize(ui_px(13));
            painter.setFont(font);
            painter.setPen(QColor(theme_.colors.text_tertiary));
            painter.drawText(QRect(0, ui_px(40), width(), ui_px(24)), Qt::AlignCenter, empty_text_);
        }
        return;
    }
    QFont title = font();
    title.setPixelSize(ui_px(12));
    title.setWeight(QFont::Bold);
    painter.setFont(title);
    painter.setPen(QColor(theme_.colors.text_tertiary));
    for (int i = 0; i < sections_.size(); ++i) {
        const QRect band(side_margin() + ui_px(4), section_tops_[i],
                         width() - side_margin() - (side_margin() + ui_px(4)), title_band());
        if (band.intersects(area))
            painter.drawText(band.adjusted(0, 0, 0, -ui_px(3)), Qt::AlignLeft | Qt::AlignBottom, sections_[i].label);
    }
    paint_cells(painter, area);
}

void EmojiGrid::paint_cells(QPainter& painter, const QRect& area)
{
    // Asked on each paint so that a new interface scale or screen ratio takes effect by itself;
    // with unchanged values configure returns at once and keeps the images.
    if (images_)
        images_->configure(ui_px(22), ui_px(28), devicePixelRatioF());
    const double side = ui_pxf(28);
    const double dot = ui_px(3);
    QStringList missing;
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < cells_.size(); ++i) {
        const EmojiCell& cell = cells_[i];
        // Skipping cells outside the repainted area also keeps them out of missing, so what gets
        // reported is what this paint needed.
        if (!cell.rect.intersects(area))
            continue;
        QColor highlight;
        if (i == pressed_ || (cursor_ && i == *cursor_))
            highlight = QColor(theme_.colors.selected);
        else if (i == hover_)
            highlight = QColor(theme_.colors.hover);
        if (highlight.isValid()) {
            painter.setBrush(highlight);
            painter.drawRoundedRect(cell.rect, ui_px(6), ui_px(6));
        }
        // The dot takes the background colour on a highlighted cell, because the hover colour
        // would hardly stand out there.
        const QColor placeholder(highlight.isValid() ? theme_.colors.background : theme_.colors.hover);
        const QPointF centre(cell.rect.left() + cell.rect.width() * 0.5, cell.rect.top() + cell.rect.height() * 0.5);
        const QImage image = images_ ? images_->image(cell.emoji) : QImage();
        if (!image.isNull()) {
            painter.drawImage(QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side), image);
        } else {
            painter.setBrush(placeholder);
            painter.drawEllipse(centre, dot, dot);
            missing << cell.emoji;
        }
    }
    // This runs while the painter is still active, so a receiver should put off any work that
    // leads to a repaint.
    if (!missing.isEmpty())
        emit painted_without(missing);
}

void EmojiGrid::mouseMoveEvent(QMouseEvent* event)
{
    const int cell = cell_at(rounded_point(event->position()));
    if (cell == hover_)
        return;
    const int old = hover_;
    hover_ = cell;
    update_cell(old);
    update_cell(hover_);
}

void EmojiGrid::leaveEvent(QEvent* event)
{
    const int old = hover_;
    hover_ = -1;
    update_cell(old);
    QWidget::leaveEvent(event);
}

void EmojiGrid::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    pressed_ = cell_at(rounded_point(event->position()));
    update_cell(pressed_);
}

void EmojiGrid::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const int pressed = pressed_;
    // Cleared before anything is emitted, so the press cannot outlive this release. If the
    // sections were replaced while the button was down, pressed_ is already -1 and nothing is
    // activated.
    pressed_ = -1;
    if (pressed < 0)
        return;
    update_cell(pressed);
    // Moving off the cell before letting go cancels the activation.
    if (cell_at(rounded_point(event->position())) != pressed)
        return;
    // A copy: a receiver that records the emoji lays the grid out anew while the signal runs.
    const QString emoji = cells_[pressed].emoji;
    emit activated(emoji);
}

void EmojiGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

bool EmojiGrid::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const int cell = cell_at(help->pos());
    // The name stays empty when no cell is hit or no lookup is set, so a non-empty name below
    // guarantees that cell is a valid index.
    const QString name = cell >= 0 && name_lookup_ ? name_lookup_(cells_[cell].emoji) : QString();
    if (name.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), name, this, cells_[cell].rect);
    return true;
}

} // namespace velqa::clipboard
