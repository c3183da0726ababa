/*
 * Runs a transparent window as large as the virtual desktop and switches whether it takes the
 * mouse. update_geometry keeps the window, the scene, the selection and the board on one
 * rectangle. set_tool stores the click-through state, which reaches the native window at once or,
 * if there is none yet, when the view is shown. Mouse events pass on to CanvasView, with the
 * pressed signal and the highlight circle served on the way. Board and highlight layer are created
 * on demand and released first in the destructor.
 */
#include "annotation/annotation_view.h"

#include "annotation/annotation_board.h"
#include "annotation/cursor_highlight_layer.h"
#include "annotation/overlay_items.h"
#include "annotation/screen_annotation.h"
#include "canvas/canvas_scene.h"
#include "canvas/items/background_item.h"
#include "canvas/items/drawing_item_mixin.h"
#include "canvas/selection_item.h"
#include "canvas/selection_model.h"
#include "canvas/tools/tool.h"
#include "canvas/tools/tool_controller.h"
#include "core/window_helpers.h"
#include "ui/color_text.h"
#include "ui/widget_helpers.h"

#include <QGraphicsTextItem>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

namespace velqa {

namespace {

CanvasScene* make_layer_scene()
{
    const QRect desktop = virtual_desktop_geometry();
    auto* scene = new CanvasScene(QImage(), QRectF(desktop), false);
    // Highlights over the live desktop are translucent: there is no picture to multiply with.
    scene->multiply_highlights = false;
    scene->background_item()->hide();
    // The whole desktop counts as the selected area from the start; update_geometry() later moves
    // the selection along with the desktop.
    scene->confirm_selection(QRectF(desktop));
    return scene;
}

} // namespace

AnnotationView::AnnotationView(ScreenAnnotation* annotation)
    : CanvasView(make_layer_scene(), nullptr), annotation_(annotation)
{
    canvas_scene()->setParent(this); // the scene outlives the view's own teardown
    // Outside the window manager: the layer spans every monitor exactly, never takes a frame,
    // and its stacking is the program's own.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::BypassWindowManagerHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    viewport()->setAutoFillBackground(false);
    set_class_style_sheet(this, QStringLiteral("background: transparent;"));
    setWindowTitle(QStringLiteral("velqa screen annotation"));
    update_geometry();
}

AnnotationView::~AnnotationView()
{
    board_.reset();
    // The highlight layer takes its items out of the scene as it goes, so it is released before
    // teardown() and while the scene still exists.
    highlight_layer_.reset();
    teardown();
}

void AnnotationView::set_tool(const QString& tool_id)
{
    canvas_scene()->set_current_tool(tool_id);
    click_through_ = tool_id == QLatin1String("cursor");
    apply_click_through();
}

QString AnnotationView::current_tool_id() const
{
    ToolController* controller = drawing_style();
    // Without a controller the answer is "cursor", which agrees with the click-through state a new
    // view starts in.
    return controller != nullptr ? controller->current_tool_id() : QStringLiteral("cursor");
}

void AnnotationView::apply_click_through()
{
    // The input region changes on the live window: switching Qt's transparent-for-input flag
    // would re-create the native window.
    if (windowHandle() != nullptr)
        set_window_click_through(winId(), click_through_);
}

void AnnotationView::showEvent(QShowEvent* event)
{
    apply_click_through();
    CanvasView::showEvent(event);
}

void AnnotationView::update_geometry()
{
    const QRect desktop = virtual_desktop_geometry();
    setGeometry(desktop);
    canvas_scene()->setSceneRect(QRectF(desktop));
    canvas_scene()->selection_model()->set_rect(QRectF(desktop));
    resetTransform();
    // Shifts the desktop's top-left corner to the window's origin. With a monitor left of the
    // primary one, left() may be -1920; the shift of +1920 then puts scene x = -1920 at window x =
    // 0, and scene and global coordinates stay equal.
    setTransform(QTransform::fromTranslate(-desktop.left(), -desktop.top()));
    if (board_)
        board_->setGeometry(desktop);
}

// No colour removes the board. An existing board is only recoloured, so its window is kept; a new
// one takes the view's current geometry before it is shown.
void AnnotationView::set_board(std::optional<QColor> color)
{
    if (!color) {
        board_.reset();
        return;
    }
    if (board_) {
        board_->set_color(*color);
        return;
    }
    board_ = std::make_unique<AnnotationBoard>(*color);
    board_->setGeometry(geometry());
    board_->show();
}

std::optional<QColor> AnnotationView::board_color() const
{
    if (!board_)
        return std::nullopt;
    return board_->color();
}

// With create false the result may be null, which lets a caller look for a layer without bringing
// one into being. The view keeps ownership, and the pointer is void after
// remove_highlight_layer().
CursorHighlightLayer* AnnotationView::highlight_layer(bool create)
{
    if (!highlight_layer_ && create)
        highlight_layer_ = std::make_unique<CursorHighlightLayer>(canvas_scene());
    return highlight_layer_.get();
}

void AnnotationView::remove_highlight_layer()
{
    highlight_layer_.reset();
}

bool AnnotationView::is_drawing_item(const QGraphicsItem* item) const
{
    // Child items are left out because they belong to their parent, which is judged on its own.
    if (item == nullptr || item->parentItem() != nullptr || is_overlay_item(item))
        return false;
    const CanvasScene* scene = canvas_scene();
    return item != scene->background_item() && item != scene->selection_item();
}

QList<QGraphicsItem*> AnnotationView::drawing_items() const
{
    QList<QGraphicsItem*> items;
    // Ascending order lists the bottom item first, so the result follows the stacking.
    for (QGraphicsItem* item : canvas_scene()->items(Qt::AscendingOrder)) {
        if (is_drawing_item(item) && drawing_item(item) != nullptr)
            items.append(item);
    }
    return items;
}

// qgraphicsitem_cast compares type numbers and misses a subclass that reports its own type; the
// dynamic_cast catches those.
void AnnotationView::on_item_created(QGraphicsItem* item)
{
    // Shapes drawn on the screen are not picked up for editing; a new text is, to type into.
    if (qgraphicsitem_cast<QGraphicsTextItem*>(item) != nullptr || dynamic_cast<QGraphicsTextItem*>(item) != nullptr)
        CanvasView::on_item_created(item);
}

void AnnotationView::mousePressEvent(QMouseEvent* event)
{
    // Emitted before the base class handles the press, so directly connected slots run before the
    // tool sees it.
    if (!click_through_)
        emit pressed();
    CanvasView::mousePressEvent(event);
}

void AnnotationView::mouseMoveEvent(QMouseEvent* event)
{
    CanvasView::mouseMoveEvent(event);
    // Only while the layer takes the mouse: in click-through mode CursorHighlight places the
    // circle from the hub's reports.
    if (highlight_layer_ && !click_through_)
        highlight_layer_->update(mapToScene(event->position().toPoint()), event->buttons() != Qt::NoButton);
}

void AnnotationView::leaveEvent(QEvent* event)
{
    if (highlight_layer_)
        highlight_layer_->update(std::nullopt, false);
    CanvasView::leaveEvent(event);
}

} // namespace velqa
