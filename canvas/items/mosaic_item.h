#pragma once
// Mosaics hide parts of a capture: a rectangle or a brush stroke shows the background in block
// averages (pixelate), smoothed block averages (blur), or filled from its surroundings (smart
// erase). The blocks come from the background's one averaged image per block size.

#include "canvas/items/drawing_item_mixin.h"

#include <QGraphicsItem>
#include <QImage>
#include <QPainterPath>

#include <memory>
#include <optional>

namespace velqa {

class SmartEraseFill;
struct SmartEraseInput;

enum class MosaicKind { pixelate = 0, blur = 1, smart_erase = 2 };

MosaicKind mosaic_kind_from_name(const QString& name);
QString mosaic_kind_name(MosaicKind kind);
// The nearest of 4, 10, 16 and 32 (ties go up); 10 for a value that is no number.
int snap_mosaic_block_size(const QVariant& value);

class MosaicItem : public QGraphicsItem, public DrawingItemMixin {
  public:
    MosaicItem(const QPainterPath& path, double width, int block_size, const QImage& pixelated,
               const QRectF& background_rect, bool rect_mode, MosaicKind kind);
    ~MosaicItem() override;

    QRectF boundingRect() const override { return bounds_; }
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    bool shows_selection_outline() const override { return rect_mode_; }
    std::optional<double> stroke_width() const override { return width_; }

    QString type_name() const override { return QStringLiteral("MosaicItem"); }
    std::optional<QString> tool_id() const override { return QStringLiteral("mosaic"); }
    // An area drawn as a rectangle edits like a box, a brushed one like a stroke.
    ItemCategory category() const override { return rect_mode_ ? ItemCategory::box : ItemCategory::stroke; }
    std::optional<QRectF> own_rect() const override { return path_.boundingRect(); }
    void set_own_rect(const QRectF& rect) override { update_rect(rect); }
    void restore_state(const QVariantMap& state) override;
    void edit_committed() override { ensure_fill_started(); }
    bool resizes_by_transform() const override { return !rect_mode_; }
    // The copy keeps its pixels and background in the target's coordinates and takes over a
    // smart-erase fill that is running or done.
    QGraphicsItem* clone() const override;
    void prepare_clone(CanvasItem& clone, QGraphicsScene* target, QPointF offset) override;
    void finish_clone(CanvasItem& clone, QPointF offset) override;

    void set_path(const QPainterPath& path);
    void update_rect(const QRectF& rect);
    void set_block_size(int block, const QImage& pixelated);
    void set_kind(MosaicKind kind);
    void set_in_progress(bool in_progress);
    void offset_background_rect(double dx, double dy);

    // Smart erase.
    std::optional<SmartEraseInput> smart_erase_input() const;
    void invalidate_fill();
    void ensure_fill_started();
    // The fill is still computing; an idle fill is started first, so that it ends by itself.
    bool smart_erase_running();
    void adopt_fill_from(MosaicItem& source, QPointF offset);
    SmartEraseFill* fill() const { return fill_.get(); }
    bool fill_stale() const { return fill_stale_; }

    const QPainterPath& path() const { return path_; }
    double width() const { return width_; }
    int block_size() const { return block_size_; }
    const QImage& pixelated() const { return pixelated_; }
    QRectF background_rect() const { return background_rect_; }
    bool rect_mode() const { return rect_mode_; }
    MosaicKind kind() const { return kind_; }
    bool in_progress() const { return in_progress_; }

  protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override { handle_hover_move(event); }
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override { handle_hover_move(event); }
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override { handle_hover_leave(event); }

  private:
    void paint_blocks(QPainter* painter);
    void paint_smart_erase(QPainter* painter, QWidget* widget);
    QPainterPath area() const;
    int fill_delay() const;

    QPainterPath path_;
    mutable std::optional<QPainterPath> shape_cache_;
    QRectF bounds_;
    double width_;
    int block_size_;
    QImage pixelated_;
    QRectF background_rect_;
    bool rect_mode_;
    MosaicKind kind_ = MosaicKind::pixelate;
    bool in_progress_ = false;
    bool fill_stale_ = false;
    QRectF last_rect_;
    std::unique_ptr<SmartEraseFill> fill_;
};

// The soft band of light that crosses a smart-erase area while its fill runs; t in ms.
void paint_progress_sweep(QPainter* painter, const QPainterPath& area, double t);

} // namespace velqa
