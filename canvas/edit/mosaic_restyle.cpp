/*
 * Applies a newly chosen block size or kind to the mosaic that the view's smart edit controller
 * has selected. Without such a mosaic, or when the value already matches, the functions change
 * nothing and return false.
 */
#include "canvas/edit/mosaic_restyle.h"

#include "canvas/canvas_scene.h"
#include "canvas/canvas_view.h"
#include "canvas/edit/smart_edit_controller.h"
#include "canvas/items/background_item.h"
#include "canvas/items/mosaic_item.h"

namespace velqa {

namespace {

MosaicItem* selected_mosaic(CanvasView* view)
{
    SmartEditController* controller = view ? view->smart_edit() : nullptr;
    return controller ? dynamic_cast<MosaicItem*>(controller->selected_item()) : nullptr;
}

} // namespace

bool apply_mosaic_block_size(const QVariant& block_size, CanvasView* view)
{
    MosaicItem* mosaic = selected_mosaic(view);
    if (!mosaic)
        return false;
    const int block = snap_mosaic_block_size(block_size);
    if (block == mosaic->block_size())
        return false;
    auto* scene = dynamic_cast<CanvasScene*>(mosaic->scene());
    BackgroundItem* background = scene ? scene->background_item() : nullptr;
    // The new blocks are fetched before the item is touched, so without a background image its old
    // size and pixels stay together.
    const QImage blocks = background ? background->mosaic_image(block) : QImage();
    if (blocks.isNull())
        return false;
    mosaic->set_block_size(block, blocks);
    return true;
}

bool apply_mosaic_style(const QString& style, CanvasView* view)
{
    MosaicItem* mosaic = selected_mosaic(view);
    if (!mosaic)
        return false;
    // Selected only because it was just drawn: the kind chosen now is for the next shape.
    if (view->smart_edit()->auto_selected()) {
        // This also makes the next press pass over existing items, so a new shape can start on top
        // of this one.
        view->smart_edit()->release_automatic_selection();
        return false;
    }
    const MosaicKind kind = mosaic_kind_from_name(style);
    if (kind == mosaic->kind())
        return false;
    mosaic->set_kind(kind);
    return true;
}

} // namespace velqa
