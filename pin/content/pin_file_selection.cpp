/*
 * Keeps which of a file pin's paths are selected, one bit per path, and paints that over the view.
 * Clicks and keys change the bits and ask the overlay to repaint; the overlay calls back into
 * paint() with the view's transform, so frames follow the cards as the view moves or scales. Bits
 * also exist for paths without a card, and these are shown together on the overflow cell. While
 * the pin is closing or being drawn on, input is ignored and no selected paths are given out, but
 * the bits stay.
 */
#include "pin/content/pin_file_selection.h"

#include "canvas/canvas_view.h"
#include "pin/pin_context.h"
#include "settings/appearance_settings.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <algorithm>

namespace velqa {

// Lies over the view's viewport, lets every event through and paints the selection with the
// view's own scene-to-viewport transform.
class PinFileSelection::Overlay : public QWidget {
  public:
    Overlay(PinFileSelection* owner, CanvasView* view) : QWidget(view->viewport()), owner_(owner), view_(view)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        // The overlay is a plain child of the viewport and is not resized with it, so the filter
        // copies each new size.
        view->viewport()->installEventFilter(this);
        setGeometry(view->viewport()->rect());
        show();
    }
    void detach() { owner_ = nullptr; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent() && event->type() == QEvent::Resize)
            setGeometry(static_cast<QWidget*>(watched)->rect());
        // False lets the viewport go on to handle the event itself.
        return false;
    }
    void paintEvent(QPaintEvent*) override
    {
        // Either can be gone by the time a paint arrives: the owner after detach(), the view when
        // it was destroyed.
        if (!owner_ || !view_)
            return;
        QPainter painter(this);
        painter.setTransform(view_->viewportTransform());
        owner_->paint(&painter);
    }

  private:
    PinFileSelection* owner_;
    QPointer<CanvasView> view_;
};

namespace {

constexpr double kInset = 2;
constexpr double kRadius = 4;
constexpr double kStroke = 1.5;
constexpr double kCorner = 20;

QColor inactive_colour()
{
    return QColor(0xA0, 0xA0, 0xA0);
}

} // namespace

// The card is kept by pointer and read without a null check, so it must be valid and outlive the
// selection. The bits are sized once from its paths, all clear; paths added to the card later
// would have no bit.
PinFileSelection::PinFileSelection(QWidget& window, CanvasView* view, const PinModes& modes, const PinFileCard* card)
    : modes_(modes), window_(&window), raw_window_(&window), card_(card),
      selected_(static_cast<int>(card->paths.size()))
{
    if (view)
        overlay_ = new Overlay(this, view);
}

PinFileSelection::~PinFileSelection()
{
    if (overlay_) {
        // deleteLater() leaves the overlay alive until the event loop runs, so its pointer back is
        // cut first; a paint in between would otherwise reach a destroyed owner.
        overlay_->detach();
        overlay_->deleteLater();
    }
}

bool PinFileSelection::is_active() const
{
    return window_ && !modes_.closing && !modes_.drawing;
}

void PinFileSelection::select_range(int from, int to)
{
    // The ends may come in either order, and indices outside the paths are skipped.
    for (int i = std::min(from, to); i <= std::max(from, to); ++i)
        if (i >= 0 && i < selected_.size())
            selected_.setBit(i);
}

void PinFileSelection::click(int index, Qt::KeyboardModifiers modifiers)
{
    if (!is_active())
        return;
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    // A plain click clears everything and forgets the anchor, wherever it lands, hence before the
    // index check.
    if (!ctrl && !shift) {
        clear();
        return;
    }
    if (index < 0 || index >= selected_.size())
        return;
    // Shift selects from the anchor to the clicked card without moving the anchor: Ctrl on 2, then
    // Shift on 5 selects 2 to 5, and Shift on 0 after that selects 0 to 2. Ctrl with Shift adds
    // the range to what is selected. Without an anchor the range is the clicked card alone.
    if (shift) {
        if (!ctrl)
            selected_.fill(false);
        select_range(anchor_ < 0 ? index : anchor_, index);
    } else {
        selected_.toggleBit(index);
        // The anchor moves here even when the click deselected the card.
        anchor_ = index;
    }
    update_view();
}

void PinFileSelection::clear()
{
    selected_.fill(false);
    anchor_ = -1;
    update_view();
}

bool PinFileSelection::is_selected(int index) const
{
    return index >= 0 && index < selected_.size() && selected_.testBit(index);
}

QList<QString> PinFileSelection::selected_paths() const
{
    QList<QString> paths;
    if (!is_active())
        return paths;
    for (int i = 0; i < selected_.size(); ++i)
        if (selected_.testBit(i))
            paths.append(card_->paths[i]);
    return paths;
}

QList<QString> PinFileSelection::drag_paths(int pressed_card) const
{
    // Pressing a selected card drags the whole selection; pressing another drags that one alone
    // and leaves the selection as it is. A press on no card gives an empty list.
    if (is_active() && is_selected(pressed_card))
        return selected_paths();
    if (pressed_card < 0 || pressed_card >= card_->paths.size())
        return {};
    return {card_->paths[pressed_card]};
}

QRectF PinFileSelection::selection_rect() const
{
    QRectF rect;
    // Paths without a card count as the overflow cell: with 3 cards shown, path 5 maps to cell 3.
    for (int i = 0; i < selected_.size(); ++i)
        if (selected_.testBit(i))
            rect = rect.united(card_->cell_rect(std::min(i, card_->visible_count)));
    return rect;
}

bool PinFileSelection::handle_key(QKeyEvent* event)
{
    if (!is_active())
        return false;
    if (event->matches(QKeySequence::SelectAll)) {
        // Includes the paths behind the overflow cell, so a following Enter opens those too.
        selected_.fill(true);
        update_view();
        event->accept();
        return true;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The Enter key of the number pad arrives with the keypad modifier, which is masked out; with
    // any other modifier the key is left to other handlers.
    if (!enter || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    const QList<QString> paths = selected_paths();
    // With nothing selected the key is not consumed.
    if (paths.isEmpty())
        return false;
    open_files_with_confirmation(paths, raw_window_);
    event->accept();
    return true;
}

void PinFileSelection::paint(QPainter* painter) const
{
    if (!window_)
        return;
    const QColor theme = AppearanceSettings::instance().theme_color;
    const QColor colour = window_->isActiveWindow() ? theme : inactive_colour();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Several selected paths may share the overflow cell; the flag has it painted once, since
    // repeated antialiased strokes would thicken its edge.
    bool overflow_selected = false;
    for (int i = 0; i < selected_.size(); ++i) {
        if (!selected_.testBit(i))
            continue;
        if (i < card_->visible_count)
            paint_selected_card(painter, card_->cell_rect(i), colour);
        else
            overflow_selected = true;
    }
    if (overflow_selected)
        paint_selected_card(painter, card_->cell_rect(card_->visible_count), colour);
    // The drop target has the outline without the ticked corner, and keeps the theme colour even
    // when the window is inactive.
    if (drop_hover_ >= 0 && drop_hover_ < card_->visible_count) {
        QPainterPath frame;
        frame.addRoundedRect(QRectF(card_->cell_rect(drop_hover_)).adjusted(kInset, kInset, -kInset, -kInset), kRadius,
                             kRadius);
        painter->setPen(QPen(theme, kStroke));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(frame);
    }
    painter->restore();
}

void PinFileSelection::set_drop_hover(int index)
{
    // Hover updates that stay on the same card cause no repaint.
    if (drop_hover_ == index)
        return;
    drop_hover_ = index;
    update_view();
}

void PinFileSelection::update_view()
{
    if (overlay_)
        overlay_->update();
}

void paint_selected_card(QPainter* painter, const QRectF& cell, const QColor& colour)
{
    const QRectF r = cell.adjusted(kInset, kInset, -kInset, -kInset);
    QPainterPath frame;
    frame.addRoundedRect(r, kRadius, kRadius);
    painter->save();
    painter->setPen(QPen(colour, kStroke));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(frame);
    QPainterPath corner;
    // For a cell at the origin the inset frame spans 2,2 to 248,56, and the triangle has its
    // corners at 248,36, 248,56 and 228,56.
    corner.moveTo(r.right(), r.bottom() - kCorner);
    corner.lineTo(r.right(), r.bottom());
    corner.lineTo(r.right() - kCorner, r.bottom());
    corner.closeSubpath();
    // Cut to the frame so that the fill follows the rounded corner instead of sticking out past
    // it.
    painter->fillPath(corner.intersected(frame), colour);
    // A third of the side in from both edges is the triangle's centre of gravity, so the tick sits
    // in the middle of the filled area.
    const QPointF c(r.right() - kCorner / 3, r.bottom() - kCorner / 3);
    const QPointF tick[] = {
        {c.x() - kCorner / 7, c.y()}, {c.x() - kCorner / 21, c.y() + 2}, {c.x() + kCorner / 7, c.y() - 2}};
    painter->setPen(QPen(Qt::white, kStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->drawPolyline(tick, 3);
    painter->restore();
}

} // namespace velqa
