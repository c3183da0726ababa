// Hiding a pin's annotations: the drawing items stay in the scene (undo keeps working) but are
// not shown, so the view and every export show the pinned image alone until they are shown again
// or the user picks a drawing tool.
#include "canvas/canvas_scene.h"
#include "canvas/items/drawing_item_mixin.h"
#include "canvas/pin_canvas.h"
#include "pin/pin_window.h"
#include "ui/i18n.h"

#include <QGraphicsItem>

namespace velqa {

namespace {

const char* const ANNOTATIONS_CONTEXT = "PinWindow";

} // namespace

void PinWindow::set_annotations_hidden(bool hidden)
{
    if (hidden == annotations_hidden_ || !canvas_)
        return;
    annotations_hidden_ = hidden;
    for (QGraphicsItem* item : canvas_->scene()->items())
        if (!item->parentItem() && drawing_item(item))
            item->setVisible(!hidden);
    update();
}

void PinWindow::toggle_annotations_hidden()
{
    if (closing_ || !canvas_)
        return;
    set_annotations_hidden(!annotations_hidden_);
    show_indicator(annotations_hidden_ ? velqa::tr("Annotations hidden", ANNOTATIONS_CONTEXT)
                                       : velqa::tr("Annotations shown", ANNOTATIONS_CONTEXT));
}

} // namespace velqa
