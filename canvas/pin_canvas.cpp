/*
 * Keeps an editable scene for a pinned image: it copies annotations into the scene, switches its
 * tools, and renders it at any size. undo_stack_ and tool_controller_ are obtained from scene_ and
 * are cleared together with it in teardown, after which the methods that use the scene do nothing
 * or report failure. image_size_, the scene rectangle and the confirmed selection describe the
 * same area and change together.
 */
#include "canvas/pin_canvas.h"

#include "canvas/canvas_scene.h"
#include "canvas/commands/command_undo_stack.h"
#include "canvas/commands/edit_commands.h"
#include "canvas/commands/item_commands.h"
#include "canvas/edit/layer_editor.h"
#include "canvas/items/background_item.h"
#include "canvas/items/canvas_item.h"
#include "canvas/items/item_lease.h"
#include "canvas/items/numbering.h"
#include "canvas/selection_item.h"
#include "canvas/selection_model.h"
#include "canvas/tools/tool.h"
#include "canvas/tools/tool_controller.h"
#include "core/logger.h"

#include <QPainter>
#include <QTextDocument>

#include <typeinfo>

namespace velqa {

namespace {

const char* const LOG_TAG = "PinCanvas";

// Uses the dynamic type, so the log shows the concrete item class in the compiler's spelling. The
// item must not be null: typeid would throw std::bad_typeid.
QString class_name(const QGraphicsItem* item)
{
    return QString::fromLatin1(typeid(*item).name());
}

// The item's whole geometry as the handle drags record it: own rectangle, transform, arrow
// points with the control and bend points, corner radius, marker state.
QVariantMap snapshot(QGraphicsItem* item)
{
    return LayerEditor().capture_state(item).value_or(QVariantMap{});
}

} // namespace

// The whole image is set and confirmed as the selection, and the selection frame is hidden and
// disabled, so the user gets no frame to drag on a pin.
PinCanvas::PinCanvas(QObject* window, const QSize& image_size, const QImage& image)
    : QObject(window), image_size_(image_size)
{
    const QRectF rect(0, 0, image_size.width(), image_size.height());
    scene_ = new CanvasScene(image, rect, true);
    scene_->selection_model()->set_rect(rect);
    scene_->selection_model()->confirm(rect);
    if (SelectionItem* frame = scene_->selection_item()) {
        frame->hide();
        frame->setEnabled(false);
    }
    undo_stack_ = scene_->undo_stack();
    tool_controller_ = scene_->tool_controller();
}

// After teardown scene_ is null, so the scene is not scheduled for deletion twice.
PinCanvas::~PinCanvas()
{
    // The view may still show the scene while the window's children go.
    if (scene_)
        scene_->deleteLater();
}

QGraphicsItem* PinCanvas::clone_item(QGraphicsItem* item)
{
    const CanvasItem* canvas = canvas_item(item);
    if (QGraphicsItem* clone = canvas ? canvas->clone() : nullptr)
        return clone;
    log_warning({"不支持的item类型: {item_type}", {{"item_type", class_name(item)}}}, LOG_TAG);
    return nullptr;
}

// Copies one item as up to two undo steps: adding the clone, then an edit that gives it the
// source's transform. The clone is shifted and prepared before the first snapshot, so that the
// "before" state already holds its place in the pin.
bool PinCanvas::inherit_item(QGraphicsItem* item, QPointF offset)
{
    QGraphicsItem* clone = clone_item(item);
    if (!clone) {
        log_warning({"克隆失败: {item_type} - 返回None", {{"item_type", class_name(item)}}}, LOG_TAG);
        return false;
    }
    // Both are annotation items: only those clone.
    CanvasItem* source = canvas_item(item);
    CanvasItem* copy = canvas_item(clone);
    // The source's full snapshot moved into the pin's coordinates: the clone then has the
    // source's geometry to the last bend point, and undo of the edit step keeps it.
    QVariantMap source_state = snapshot(item);
    clone->setPos(item->pos() + offset);
    source->prepare_clone(*copy, scene_, offset);
    clone->setZValue(item->zValue());
    clone->setOpacity(item->opacity());
    QVariantMap before = snapshot(clone);
    undo_stack_->push(new AddItemCommand(scene_, lease_for_graphics_item(clone), QStringLiteral("Add Item")));
    // Only these three values come from the source. The rest of the state stays the clone's own,
    // which has already been shifted by the offset; an edit step is pushed only if something
    // differs.
    QVariantMap after = before;
    for (const char* key : {"transformOriginPoint", "rotation", "transform"})
        if (source_state.contains(QLatin1String(key)))
            after.insert(QLatin1String(key), source_state.value(QLatin1String(key)));
    if (after != before)
        undo_stack_->push(
            new EditItemCommand(lease_for_graphics_item(clone), before, after, QStringLiteral("Edit Item")));
    source->finish_clone(*copy, offset);
    return true;
}

// Subtracts the origin from each position: an item at (150, 90) with origin (100, 50) lands at
// (50, 40). An empty list returns before next_number is looked at.
void PinCanvas::inherit_items(const QList<QGraphicsItem*>& items, QPoint origin, std::optional<int> next_number)
{
    if (items.isEmpty() || !scene_)
        return;
    const QPointF offset(-origin.x(), -origin.y());
    int count = 0;
    for (QGraphicsItem* item : items) {
        // Caught per item, so one that throws is logged and the others are still copied. Null
        // entries are skipped but count in the logged total.
        try {
            if (item && inherit_item(item, offset))
                ++count;
        } catch (const std::exception& e) {
            log_warning({"继承项目失败: {e}", {{"e", QString::fromUtf8(e.what())}}}, LOG_TAG);
        }
    }
    log_info({"成功继承 {inherited_count}/{total_count} 个绘制项目",
              {{"inherited_count", count}, {"total_count", items.size()}}},
             LOG_TAG);
    if (next_number)
        set_next_number_value(scene_, *next_number, false);
    undo_stack_->log_status();
}

// The flag is set before the callback, so a listener that asks the canvas sees the new state. The
// callback runs on every call, even if the value stays the same.
void PinCanvas::set_drawing(bool drawing)
{
    drawing_active_ = drawing;
    if (drawing_changed)
        drawing_changed(drawing);
}

// An unknown tool is refused without touching the current tool or the drawing state, whereas an
// exception during the switch ends drawing. The cursor can be activated too, but does not count as
// drawing.
bool PinCanvas::activate_tool(const QString& tool_id)
{
    if (!tool_controller_ || !tool_controller_->tool(tool_id)) {
        log_warning({"钉图不支持工具: {tool_name}", {{"tool_name", tool_id}}}, LOG_TAG);
        return false;
    }
    try {
        scene_->set_current_tool(tool_id);
        set_drawing(tool_id != QLatin1String("cursor"));
        return true;
    } catch (const std::exception& e) {
        log_error({"工具激活失败: {e}", {{"e", QString::fromUtf8(e.what())}}}, LOG_TAG);
        set_drawing(false);
        return false;
    }
}

// Also works without a scene or a cursor tool: the drawing state is then still reset and reported.
void PinCanvas::end_drawing()
{
    if (scene_ && tool_controller_ && tool_controller_->tool(QStringLiteral("cursor")))
        scene_->set_current_tool(QStringLiteral("cursor"));
    set_drawing(false);
}

// An empty id means that no tool is chosen and is treated like the cursor.
bool PinCanvas::on_tool_changed(const QString& tool_id)
{
    if (tool_id.isEmpty() || tool_id == QLatin1String("cursor")) {
        end_drawing();
        return true;
    }
    return activate_tool(tool_id);
}

// size is in logical units: 200 x 100 at a ratio of 1.5 gives an image of 300 x 150 pixels.
// Without a scene the result is fully transparent.
QImage PinCanvas::render(QSize size, double device_pixel_ratio) const
{
    QImage image(qRound(size.width() * device_pixel_ratio), qRound(size.height() * device_pixel_ratio),
                 QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined content, so it must be filled before painting. The ratio is set
    // before the painter opens, so that drawing uses logical units.
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(device_pixel_ratio);
    if (!scene_)
        return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    scene_->render_export(&painter, QRectF(QPointF(0, 0), QSizeF(size)),
                          QRectF(0, 0, image_size_.width(), image_size_.height()));
    return image;
}

void PinCanvas::replace_image(const QImage& image)
{
    if (!scene_)
        return;
    // render takes its source rectangle from image_size_, so the size has to change along with the
    // scene rectangle and the selection, or exports would cut or pad the new image.
    image_size_ = image.size();
    const QRectF rect(0, 0, image_size_.width(), image_size_.height());
    scene_->set_scene_rect(rect);
    scene_->selection_model()->set_rect(rect);
    scene_->selection_model()->confirm(rect);
    if (BackgroundItem* background = scene_->background_item())
        background->set_image(image);
}

void PinCanvas::invalidate()
{
    if (scene_)
        scene_->invalidate(scene_->sceneRect(), QGraphicsScene::AllLayers);
}

// The order matters: drawing ends while the scene and its tools still exist, then the undo stack
// drops its commands, which hold leases on items, and the current tool is deactivated before the
// scene is scheduled for deletion. A second call returns at once.
void PinCanvas::teardown()
{
    if (!scene_)
        return;
    end_drawing();
    undo_stack_->clear();
    if (Tool* tool = tool_controller_ ? tool_controller_->current_tool() : nullptr)
        tool->deactivate(tool_controller_->context());
    scene_->deleteLater();
    // The scene is deleted only later, but clearing all three pointers now keeps the other methods
    // from using it in the meantime.
    scene_ = nullptr;
    undo_stack_ = nullptr;
    tool_controller_ = nullptr;
}

} // namespace velqa
