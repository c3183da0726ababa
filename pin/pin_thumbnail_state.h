#pragma once
// A pin's thumbnail mode: the pin shrinks in place to a square of `side` pixels around the point
// under the pointer (or the image's centre), or to exactly a region the user selected, showing
// that part of the image fitted into the small window; leaving it puts the full pin back, moved
// by as much as the thumbnail was moved. The mode is the context's: this part is the one that
// writes it. Owned by its pin window. GUI thread.

#include "pin/pin_commands.h"

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QTransform>

#include <optional>

namespace velqa {

class PinContext;
class PinThumbnailFrame;

class PinThumbnailState {
  public:
    PinThumbnailState(PinContext& context, PinThumbnailFrame& frame) : context_(context), frame_(frame) {}
    // The rows of the mode: the menu's switch, its key and its mouse action.
    static std::span<const PinCommand> commands();

    int side() const { return side_; }
    QPointF scene_center() const { return scene_center_; }
    std::optional<QRectF> region() const { return has_region_ ? std::optional<QRectF>(region_) : std::nullopt; }

    void enter(std::optional<QRectF> region = {});
    // The rectangle clipped to the canvas; nothing when already active or when nothing is left.
    void enter_region(const QRectF& scene_rect);
    void exit();
    // Nothing while the pin closes.
    void toggle();
    // Fits the shown part into the window again (after entering and on every resize).
    void update_view();

  private:
    void fit_view(const QTransform& transform, const QRectF& rect);

    PinContext& context_;
    PinThumbnailFrame& frame_;
    int side_ = 100;
    QRect saved_geometry_;
    bool has_saved_geometry_ = false;
    QPoint thumb_origin_;
    QPointF scene_center_;
    bool has_center_ = false;
    QRectF region_;
    bool has_region_ = false;
};

} // namespace velqa
