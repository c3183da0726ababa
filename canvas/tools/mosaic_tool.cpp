/*
 * Paints mosaic rectangles or strokes from a block image of the scene's background, with one
 * MosaicItem per drag. on_press picks mode, block size and style from the settings and creates the
 * item, on_move updates its path, and on_release drops it or pushes it as an undo step. path and
 * start are set and cleared together, so code that has checked path may also read start.
 */
#include "canvas/tools/mosaic_tool.h"

#include "canvas/canvas_scene.h"
#include "canvas/commands/command_undo_stack.h"
#include "canvas/commands/item_commands.h"
#include "canvas/items/background_item.h"
#include "canvas/items/mosaic_item.h"
#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"

#include <QHash>

namespace velqa {

namespace {

constexpr double kMinRectSide = 10;

const QHash<QString, QVariant>& mosaic_defaults()
{
    static const QHash<QString, QVariant> defaults = {
        {QStringLiteral("block_size"), 10},
        {QStringLiteral("draw_mode"), QStringLiteral("freehand")},
        {QStringLiteral("style"), QStringLiteral("pixelate")},
    };
    return defaults;
}

QImage background_blocks(const ToolContext& ctx, int block)
{
    // Without a scene or a background the result is a null image, which makes on_press return
    // false and draw nothing.
    BackgroundItem* background = ctx.scene ? ctx.scene->background_item() : nullptr;
    return background ? background->mosaic_image(block) : QImage();
}

} // namespace

QVariant MosaicTool::setting(const ToolContext& ctx, const QString& key)
{
    const QVariant fallback = mosaic_defaults().value(key);
    if (!ctx.settings)
        return fallback;
    return ctx.settings->tool_value(QStringLiteral("mosaic"), key, fallback);
}

int MosaicTool::block_size(const ToolContext& ctx)
{
    return snap_mosaic_block_size(setting(ctx, QStringLiteral("block_size")));
}

QString MosaicTool::draw_mode_setting(const ToolContext& ctx)
{
    return setting(ctx, QStringLiteral("draw_mode")).toString();
}

void MosaicTool::discard_item(ToolContext& ctx)
{
    if (!item)
        return;
    if (ctx.scene && item->scene() == ctx.scene)
        ctx.scene->removeItem(item);
    delete item;
    item = nullptr;
}

// Forgets the item without deleting it. An item that is to go away must pass through discard_item
// first; a finished one is kept through the lease given to the undo command.
void MosaicTool::reset()
{
    drawing = false;
    item = nullptr;
    path.reset();
    start.reset();
    last_point.reset();
}

bool MosaicTool::on_press(QPointF scene_pos, Qt::MouseButton button, ToolContext& ctx)
{
    if (button != Qt::LeftButton)
        return false;
    // Clears away an item left over from a drag that never got its release, before the pointer is
    // reset.
    discard_item(ctx);
    reset();
    draw_mode = draw_mode_setting(ctx);
    const int block = block_size(ctx);
    const QImage blocks = background_blocks(ctx, block);
    if (blocks.isNull())
        return false;
    const bool rect_mode = draw_mode == QLatin1String("rect");
    QPainterPath first;
    if (rect_mode)
        first.addRect(QRectF(scene_pos, QSizeF(0, 0)));
    else
        first.moveTo(scene_pos);
    const MosaicKind kind = mosaic_kind_from_name(setting(ctx, QStringLiteral("style")).toString());
    item = new MosaicItem(first, ctx.width, block, blocks, ctx.scene->scene_rect(), rect_mode, kind);
    item->set_in_progress(true);
    ctx.scene->addItem(item);
    path = first;
    start = scene_pos;
    last_point = scene_pos;
    drawing = true;
    return true;
}

void MosaicTool::on_move(QPointF scene_pos, ToolContext&)
{
    if (!drawing || !item || !path)
        return;
    if (draw_mode == QLatin1String("rect")) {
        QPainterPath rect;
        rect.addRect(QRectF(*start, scene_pos).normalized());
        path = rect;
    } else {
        // last_point moves on only with an accepted point, so small moves add up until the pointer
        // is far enough from it.
        if (!moved_enough(last_point, scene_pos))
            return;
        path->lineTo(scene_pos);
        last_point = scene_pos;
    }
    item->set_path(*path);
}

void MosaicTool::on_release(QPointF scene_pos, ToolContext& ctx)
{
    if (!drawing || !item || !path) {
        reset();
        return;
    }
    const bool rect_mode = draw_mode == QLatin1String("rect");
    if (rect_mode) {
        const QRectF area = QRectF(*start, scene_pos).normalized();
        // A side of exactly 10 passes: from (50, 50) to (30, 80) is 20 by 30 and is kept, while a
        // release at (59, 80) is 9 wide and is discarded. Strokes have no such limit.
        if (area.width() < kMinRectSide || area.height() < kMinRectSide) {
            discard_item(ctx);
            reset();
            return;
        }
        QPainterPath rect;
        rect.addRect(area);
        path = rect;
    }
    MosaicItem* done = item;
    done->set_path(*path);
    done->set_in_progress(false);
    // The item is still in the scene when the command is pushed, and the reset below drops only
    // the tool's pointer to it.
    ctx.undo_stack->push(new AddItemCommand(ctx.scene, make_item_lease(done), tr("Add Mosaic", "UndoCommands")));
    if (rect_mode)
        emit ctx.scene->item_auto_select_requested(done);
    reset();
}

void MosaicTool::activate(ToolContext& ctx)
{
    Tool::activate(ctx);
    // Averaging the whole capture once here keeps the first stroke from waiting for it.
    (void)background_blocks(ctx, block_size(ctx));
}

void MosaicTool::deactivate(ToolContext& ctx)
{
    // An unfinished drag is thrown away in both modes, not committed.
    if (drawing)
        discard_item(ctx);
    reset();
    Tool::deactivate(ctx);
}

} // namespace velqa
