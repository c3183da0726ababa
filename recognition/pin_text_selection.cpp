/*
 * Turns mouse and key events into a selection held in the text layout and paints it through an
 * overlay on the viewport. The handlers map the pointer to scene coordinates, ask the layout what
 * lies there and change the selection through repaint_change, which also redraws the old and new
 * areas. A press starts a drag, moves extend it from the press point and the release ends it. A
 * double click selects a word and starts a timer that lets the next press count as a triple click.
 * A false return leaves the event to the caller.
 */
#include "recognition/pin_text_selection.h"

#include "core/logger.h"

#include <QApplication>
#include <QClipboard>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QStyleHints>

#include <cmath>

namespace velqa {

namespace {

const QColor HIGHLIGHT(100, 150, 255, 100);

// Rotated text or a rotated view: some edge of the outline runs neither across nor down.
bool is_slanted(const QPolygonF& polygon)
{
    for (qsizetype i = 0; i < polygon.size(); ++i) {
        // The modulo joins the last point to the first, so the closing edge is checked too. The
        // 1e-6 margin absorbs rounding from the transform.
        const QPointF a = polygon[i], b = polygon[(i + 1) % polygon.size()];
        if (std::abs(a.x() - b.x()) > 1e-6 && std::abs(a.y() - b.y()) > 1e-6)
            return true;
    }
    return false;
}

// Covers the viewport, takes no input and paints the highlight above the scene and its items.
class HighlightOverlay : public QWidget {
  public:
    HighlightOverlay(QGraphicsView* view, const PinTextSelection* selection)
        : QWidget(view->viewport()), view_(view), selection_(selection)
    {
        // Clicks pass through to the viewport, and without a system background the scene stays
        // visible beneath. show() is explicit because a child added to an already visible parent
        // starts hidden.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setGeometry(view->viewport()->rect());
        view->viewport()->installEventFilter(this);
        show();
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && watched == parentWidget())
            setGeometry(parentWidget()->rect());
        // Returning false lets the viewport still handle its own events; the filter just follows
        // its size.
        return false;
    }
    // The view scrolls its viewport's children with the scene (a thumbnail centres on its
    // square and back), but the highlight is painted in the viewport's own coordinates: the
    // overlay stays on the viewport, or the highlight lands off the selected text.
    void moveEvent(QMoveEvent*) override
    {
        // move() sends another move event; the check ends that after one round.
        if (pos() != QPoint(0, 0))
            move(0, 0);
    }
    void paintEvent(QPaintEvent*) override
    {
        if (!view_)
            return;
        QPainter painter(this);
        // The overlay sits at the viewport's origin with the same size, so the view's
        // scene-to-viewport transform is right for it unchanged.
        painter.setWorldTransform(view_->viewportTransform());
        selection_->paint(&painter);
    }

  private:
    QPointer<QGraphicsView> view_;
    const PinTextSelection* selection_;
};

} // namespace

PinTextSelection::PinTextSelection(QGraphicsView* view, std::function<bool()> tool_active)
    : view_(view), tool_active_(std::move(tool_active))
{
    if (!view_)
        return;
    // Without tracking, moves arrive only while a button is held and the I-beam could not follow
    // the pointer.
    view_->viewport()->setMouseTracking(true);
    overlay_ = new HighlightOverlay(view, this);
}

PinTextSelection::~PinTextSelection()
{
    // The pointer is null if the viewport already deleted the overlay, and deleting null does
    // nothing.
    delete overlay_.data(); // it paints from this object
}

void PinTextSelection::set_layout(OcrTextLayout layout)
{
    // press_pos_ belongs to the old layout, so a drag in progress must not continue on the new
    // one.
    dragging_ = false;
    repaint_change([&](OcrTextLayout& current) { current = std::move(layout); });
}

void PinTextSelection::set_enabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    if (enabled) {
        enabled_ = true;
        return;
    }
    // Switching off also drops the selection and gives back the I-beam; switching on again starts
    // with nothing selected unless a new layout brought a selection.
    clear_selection();
    dragging_ = false;
    update_hover_cursor(false);
    enabled_ = false;
}

QPointF PinTextSelection::map_to_layout(const QMouseEvent* event) const
{
    if (!view_)
        return event->position();
    // Undoes scroll and zoom together: at scale 2 and scrolled by 100, viewport x 50 becomes (50 +
    // 100) / 2 = 75.
    return view_->viewportTransform().inverted().map(event->position());
}

std::optional<int> PinTextSelection::hit(const QMouseEvent* event) const
{
    return layout_.text_block_at(map_to_layout(event));
}

// Selection changes go through here, because the area before the change must be redrawn to erase
// the old highlight and the area after it to show the new one. The change runs even without a
// view.
void PinTextSelection::repaint_change(const std::function<void(OcrTextLayout&)>& change)
{
    const QRectF before = layout_.selection_bounds();
    change(layout_);
    const QRectF after = layout_.selection_bounds();
    if (!view_ || (before.isNull() && after.isNull()))
        return;
    const QRectF area = before.isNull() ? after : after.isNull() ? before : before.united(after);
    QWidget* surface = overlay_ ? overlay_.data() : view_->viewport();
    // The 2 pixels around the area cover antialiased edges and the rounding to whole pixels.
    surface->update(view_->mapFromScene(area).boundingRect().adjusted(-2, -2, 2, 2));
}

bool PinTextSelection::handle_press(QMouseEvent* event)
{
    if (!enabled_ || !has_blocks() || event->button() != Qt::LeftButton)
        return false;
    // Drops a flag left over from a double click whose release did not arrive, or this press would
    // lose its own release.
    skip_release_ = false;
    const QPointF point = map_to_layout(event);
    const std::optional<int> block = layout_.text_block_at(point);
    if (!block) {
        clear_selection();
        return false;
    }
    // Qt reports a third click as a plain press, so it is recognised by time and distance from the
    // last double click. The distance is taken in viewport pixels, independent of the zoom.
    const QPointF delta = event->position() - multi_click_pos_;
    if (multi_click_timer_.isValid() && multi_click_timer_.elapsed() < QApplication::doubleClickInterval() &&
        delta.manhattanLength() < QApplication::startDragDistance()) {
        // The sequence ends here, so a fourth press starts an ordinary drag.
        multi_click_timer_.invalidate();
        dragging_ = false;
        skip_release_ = true;
        repaint_change([&](OcrTextLayout& layout) { layout.select_paragraph(*block); });
        event->accept();
        return true;
    }
    multi_click_timer_.invalidate();
    dragging_ = true;
    // Kept in scene coordinates, so the drag still starts at the same character if the view
    // scrolls or zooms meanwhile.
    press_pos_ = point;
    clear_selection();
    if (view_)
        view_->setFocus(Qt::MouseFocusReason);
    event->accept();
    return true;
}

bool PinTextSelection::handle_double_click(QMouseEvent* event)
{
    if (!enabled_ || !has_blocks() || event->button() != Qt::LeftButton)
        return false;
    const QPointF point = map_to_layout(event);
    const std::optional<int> block = layout_.text_block_at(point);
    if (!block)
        return false;
    dragging_ = false;
    // No drag is active after a word selection, so this flag makes handle_release consume the
    // matching release.
    skip_release_ = true;
    const int index = layout_.char_at(*block, point);
    repaint_change([&](OcrTextLayout& layout) { layout.select_word(*block, index); });
    multi_click_timer_.start();
    multi_click_pos_ = event->position();
    event->accept();
    return true;
}

bool PinTextSelection::handle_move(QMouseEvent* event)
{
    if (!enabled_ || !has_blocks())
        return false;
    const QPointF point = map_to_layout(event);
    if (dragging_) {
        if (!(event->buttons() & Qt::LeftButton)) {
            dragging_ = false; // the release happened elsewhere
            return false;
        }
        // The root of the determinant gives the scale of a rotated view too. At scale 2 the
        // determinant is 4 and the tolerance 5 / 2 = 2.5 scene units, which is still 5 pixels in
        // the viewport.
        double scale = view_ ? std::sqrt(std::abs(view_->transform().determinant())) : 0;
        const double tolerance = scale > 0 ? DRAG_TOLERANCE / scale : DRAG_TOLERANCE;
        // Each move selects again from the press point, so dragging back shrinks the selection.
        repaint_change([&](OcrTextLayout& layout) { layout.select_range(press_pos_, point, tolerance); });
        event->accept();
        return true;
    }
    // Hovering counts only with no button held, so a pan that crosses text goes on undisturbed.
    if (event->buttons() == Qt::NoButton) {
        const bool over_text = layout_.text_block_at(point).has_value();
        update_hover_cursor(over_text);
        return over_text;
    }
    return false;
}

bool PinTextSelection::handle_release(QMouseEvent* event)
{
    // enabled_ is not checked, so the release that belongs to a consumed multiple click is still
    // taken after selecting was switched off.
    if (event->button() != Qt::LeftButton)
        return false;
    if (skip_release_) {
        skip_release_ = false;
        event->accept();
        return true;
    }
    if (!dragging_)
        return false;
    dragging_ = false;
    event->accept();
    return true;
}

bool PinTextSelection::handle_key(QKeyEvent* event)
{
    if (!enabled_ || !has_blocks() || !event->matches(QKeySequence::SelectAll))
        return false;
    repaint_change([](OcrTextLayout& layout) { layout.select_all(); });
    event->accept();
    return true;
}

void PinTextSelection::update_hover_cursor(bool over_text)
{
    if (!view_)
        return;
    const Qt::CursorShape shape = view_->viewport()->cursor().shape();
    if (over_text) {
        if (shape != Qt::IBeamCursor)
            set_view_cursor(Qt::IBeamCursor);
        cursor_set_ = true;
        return;
    }
    // The arrow returns only if the I-beam was set here, is still showing and no tool is active;
    // otherwise the cursor belongs to someone else.
    if (!cursor_set_)
        return;
    cursor_set_ = false;
    if (shape == Qt::IBeamCursor && !(tool_active_ && tool_active_()))
        set_view_cursor(Qt::ArrowCursor);
}

// Callers must have checked view_.
void PinTextSelection::set_view_cursor(Qt::CursorShape shape)
{
    view_->setCursor(shape);
    view_->viewport()->setCursor(shape);
}

void PinTextSelection::paint(QPainter* painter) const
{
    if (!enabled_ || !layout_.has_selection())
        return;
    painter->save();
    const QTransform world = painter->worldTransform();
    // The outlines are mapped by hand and drawn untransformed, so upright ones can snap to whole
    // pixels: an edge pair at 10.3 and 20.6 fills 10 to 21 with sharp sides. Slanted outlines keep
    // their shape and are antialiased.
    painter->resetTransform();
    painter->setPen(Qt::NoPen);
    painter->setBrush(HIGHLIGHT);
    painter->setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < int(layout_.blocks.size()); ++i) {
        const QPolygonF polygon = world.map(layout_.selection_outline(i));
        if (polygon.isEmpty())
            continue;
        if (is_slanted(polygon))
            painter->drawPolygon(polygon, Qt::OddEvenFill);
        else
            painter->fillRect(polygon.boundingRect().toAlignedRect(), HIGHLIGHT);
    }
    painter->restore();
}

bool PinTextSelection::clear_selection()
{
    if (!layout_.has_selection())
        return false;
    repaint_change([](OcrTextLayout& layout) { layout.clear_selection(); });
    return true;
}

QString PinTextSelection::selected_text() const
{
    return enabled_ && layout_.has_selection() ? layout_.selected_text() : QString();
}

bool PinTextSelection::copy_selection()
{
    const QString text = selected_text();
    // False lets the caller pass the key on.
    if (text.isEmpty())
        return false;
    QGuiApplication::clipboard()->setText(text);
    // The copied text may be private: only its size goes to the log.
    log_info({"已复制选中的文字: {count} 字符", {{"count", text.toUcs4().size()}}}, "PinTextSelection");
    return true;
}

bool PinTextSelection::selection_contains(QPointF global) const
{
    if (!view_ || !enabled_ || !layout_.has_selection())
        return false;
    const QPointF viewport = view_->viewport()->mapFromGlobal(global);
    // The same mapping as for mouse events, starting from a global position. Blocks are tested one
    // by one, so the gaps between selected lines do not count as selected.
    const QPointF scene = view_->viewportTransform().inverted().map(viewport);
    for (int i = 0; i < int(layout_.blocks.size()); ++i) {
        if (layout_.selection_outline(i).containsPoint(scene, Qt::OddEvenFill))
            return true;
    }
    return false;
}

} // namespace velqa
