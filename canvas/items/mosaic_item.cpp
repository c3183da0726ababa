/*
 * Covers a brush stroke or a rectangle of the picture with blocks, a blur or a computed fill.
 * Blocks and blur paint the same small pixelated image as a texture fixed to the background, the
 * blur with smooth scaling. The fill comes from the SmartEraseFill in fill_, which reads its input
 * from this item through a callback and asks it to repaint. Changes of path, placement or drawing
 * state reschedule it through invalidate_fill. Until it is done, painting shows a placeholder or
 * nothing, except that rendering without a widget finishes it first.
 */
#include "canvas/items/mosaic_item.h"

#include "canvas/canvas_scene.h"
#include "canvas/items/background_item.h"
#include "canvas/items/smart_erase_fill.h"
#include "canvas/variant_rules.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPathStroker>
#include <QStyleOptionGraphicsItem>

#include <algorithm>
#include <array>
#include <cmath>

namespace velqa {

namespace {

constexpr int kMosaicZ = 5;
constexpr int kRestartAfterDoneMs = 120;
// A fill that is done within this time never shows the moving band.
constexpr qint64 kSweepDelayMs = 200;

QColor placeholder_color()
{
    return QColor(0, 180, 255, 50);
}

} // namespace

MosaicKind mosaic_kind_from_name(const QString& name)
{
    if (name == QLatin1String("blur"))
        return MosaicKind::blur;
    if (name == QLatin1String("smart_erase"))
        return MosaicKind::smart_erase;
    // Any other name, the empty one included, means pixelate.
    return MosaicKind::pixelate;
}

QString mosaic_kind_name(MosaicKind kind)
{
    switch (kind) {
    case MosaicKind::blur:
        return QStringLiteral("blur");
    case MosaicKind::smart_erase:
        return QStringLiteral("smart_erase");
    case MosaicKind::pixelate:
        break;
    }
    return QStringLiteral("pixelate");
}

// Picks the nearest allowed size, a tie going to the larger because of the <= below: 7 is 3 away
// from both 4 and 10 and gives 10. A value that yields no number gives 10.
int snap_mosaic_block_size(const QVariant& value)
{
    std::optional<long long> number;
    const int type = value.typeId();
    if (type == QMetaType::Double || type == QMetaType::Float) {
        const double real = value.toDouble();
        // Clamping comes first because converting a double outside the range of long long is
        // undefined. Fractions are cut, not rounded: 12.9 becomes 12 and snaps to 10, where 13
        // would snap to 16.
        if (std::isfinite(real))
            number = static_cast<long long>(std::trunc(std::clamp(real, -1e15, 1e15)));
    } else if (!is_unset(value)) {
        bool ok = false;
        // The whole text must be an integer, so "12.5" as a string fails and falls back to 10.
        const long long parsed = value.toString().toLongLong(&ok, 10);
        if (ok)
            number = parsed;
    }
    if (!number)
        return 10;
    static constexpr std::array<int, 4> sizes{4, 10, 16, 32};
    int best = sizes.front();
    for (int size : sizes) {
        if (std::llabs(*number - size) <= std::llabs(*number - best))
            best = size;
    }
    return best;
}

MosaicItem::MosaicItem(const QPainterPath& path, double width, int block_size, const QImage& pixelated,
                       const QRectF& background_rect, bool rect_mode, MosaicKind kind)
    : QGraphicsItem(nullptr), DrawingItemMixin(this), width_(std::max(width, 1.0)),
      block_size_(block_size < 3 ? 2 : block_size), pixelated_(pixelated), background_rect_(background_rect),
      rect_mode_(rect_mode)
{
    setZValue(kMosaicZ);
    // Without this flag Qt does not report moves and transforms to itemChange, and the fill would
    // keep showing the old place.
    setFlag(QGraphicsItem::ItemSendsGeometryChanges);
    // The path is set before the kind, since a fill created by set_kind takes its input from the
    // path.
    set_path(path);
    set_kind(kind);
}

MosaicItem::~MosaicItem() = default;

void MosaicItem::set_path(const QPainterPath& path)
{
    // Must run before bounds_ changes, so that the scene can still find and repaint the old area.
    prepareGeometryChange();
    path_ = path;
    shape_cache_.reset();
    const QRectF box = path_.boundingRect();
    if (rect_mode_) {
        bounds_ = box;
        last_rect_ = box;
    } else {
        // A stroke reaches half its width past the path: a width of 20 adds 10 on every side.
        const double half = width_ / 2;
        bounds_ = box.adjusted(-half, -half, half, half);
    }
    invalidate_fill();
    update();
}

// Does nothing for brush strokes. An unchanged rectangle returns early, so repeated mouse events
// do not restart the fill.
void MosaicItem::update_rect(const QRectF& rect)
{
    if (!rect_mode_)
        return;
    // Point and size equality are fuzzy in Qt.
    if (rect.topLeft() == last_rect_.topLeft() && rect.size() == last_rect_.size())
        return;
    QPainterPath path;
    path.addRect(rect);
    set_path(path);
}

void MosaicItem::set_block_size(int block, const QImage& pixelated)
{
    const int size = block < 3 ? 2 : block;
    // With an unchanged size the kept image stays and pixelated is not taken. Sizes below 3 all
    // count as 2.
    if (size == block_size_)
        return;
    block_size_ = size;
    pixelated_ = pixelated;
    update();
}

// Gives -1 while the item is being drawn, the value itemChange also passes when the item leaves
// its scene. A finished fill is redone after 120 ms, an unfinished one without delay.
int MosaicItem::fill_delay() const
{
    if (in_progress_)
        return -1;
    return fill_ && fill_->state() == FillState::done ? kRestartAfterDoneMs : 0;
}

void MosaicItem::set_kind(MosaicKind kind)
{
    // Smart erase without a fill still goes on, so that the fill gets created even when kind_
    // already has that value.
    if (kind == kind_ && (kind != MosaicKind::smart_erase || fill_))
        return;
    kind_ = kind;
    if (kind_ == MosaicKind::smart_erase) {
        // Both callbacks hold a bare this, so the fill must not outlive the item; fill_ owns it.
        fill_ = std::make_unique<SmartEraseFill>([this] { return smart_erase_input(); }, [this] { update(); });
        fill_stale_ = false;
        fill_->schedule(fill_delay());
    } else {
        fill_.reset();
    }
    update();
}

void MosaicItem::set_in_progress(bool in_progress)
{
    if (in_progress == in_progress_)
        return;
    in_progress_ = in_progress;
    invalidate_fill();
}

void MosaicItem::offset_background_rect(double dx, double dy)
{
    background_rect_.translate(dx, dy);
    invalidate_fill();
    update();
}

// Area and canvas rectangle are both in scene coordinates. Without a canvas, a background or a
// path there is nothing to fill from.
std::optional<SmartEraseInput> MosaicItem::smart_erase_input() const
{
    auto* canvas = dynamic_cast<CanvasScene*>(scene());
    if (!canvas || !canvas->background_item() || path_.elementCount() == 0)
        return std::nullopt;
    return SmartEraseInput{canvas->background_item()->image(), canvas->scene_rect(), sceneTransform().map(shape())};
}

void MosaicItem::invalidate_fill()
{
    if (!fill_)
        return;
    const bool done = fill_->state() == FillState::done;
    // While set, the placeholder shows at once instead of after the delay. It is set during
    // drawing or with a mouse button down, and after the release it stays set until a fill is
    // done, so the placeholder does not blink out between drag and result.
    fill_stale_ = in_progress_ || QGuiApplication::mouseButtons() != Qt::NoButton || (fill_stale_ && !done);
    fill_->schedule(fill_delay());
}

void MosaicItem::ensure_fill_started()
{
    if (fill_ && !in_progress_ && fill_->state() != FillState::done)
        fill_->ensure_started();
}

// More than a query: it calls ensure_started() on an unfinished fill and returns its answer.
bool MosaicItem::smart_erase_running()
{
    return fill_ && !in_progress_ && fill_->state() != FillState::done && fill_->ensure_started();
}

// Lets a copy take over the source's fill, shifted by offset, instead of relying on its own. A
// source still being drawn has no final area and is skipped.
void MosaicItem::adopt_fill_from(MosaicItem& source, QPointF offset)
{
    if (!fill_ || !source.fill_ || source.in_progress_)
        return;
    fill_stale_ = false;
    fill_->adopt(*source.fill_, offset);
}

QVariant MosaicItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // Qt sends this after the change, so scene() is already the new one. Out of a scene there is
    // no background to read. A finished fill is kept on entry, so an item put back shows its patch
    // without new work.
    if (change == ItemSceneHasChanged && fill_) {
        fill_stale_ = in_progress_;
        if (!scene())
            fill_->schedule(-1);
        else if (fill_->state() != FillState::done && !in_progress_)
            fill_->schedule(0);
    } else if (change == ItemPositionHasChanged || change == ItemTransformHasChanged) {
        invalidate_fill();
    }
    return QGraphicsItem::itemChange(change, value);
}

QPainterPath MosaicItem::shape() const
{
    if (shape_cache_)
        return *shape_cache_;
    QPainterPath result;
    if (rect_mode_) {
        // isEmpty() is also true for a path with only a starting point, so the element count is
        // what lets a single click through.
        result = path_;
    } else if (!path_.isEmpty() || path_.elementCount() > 0) {
        QPainterPathStroker stroker;
        stroker.setWidth(width_);
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        result = stroker.createStroke(path_);
        // A single point can leave the stroker with no outline; a dot as wide as the brush stands
        // in for it.
        if (result.isEmpty() && path_.elementCount() > 0) {
            const QPointF centre = path_.elementAt(0);
            result = QPainterPath();
            result.addEllipse(centre, width_ / 2, width_ / 2);
        }
    }
    shape_cache_ = result;
    return result;
}

QPainterPath MosaicItem::area() const
{
    return rect_mode_ ? path_ : shape();
}

void MosaicItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget* widget)
{
    if (path_.elementCount() == 0)
        return;
    if (kind_ == MosaicKind::smart_erase)
        paint_smart_erase(painter, widget);
    else
        paint_blocks(painter);
    if (const std::optional<QPen> outline = selection_outline_pen()) {
        painter->setPen(*outline);
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(path_);
    }
}

void MosaicItem::paint_blocks(QPainter* painter)
{
    bool invertible = false;
    const QTransform to_item = sceneTransform().inverted(&invertible);
    if (pixelated_.isNull() || !invertible)
        return;
    // One texel per b x b square of the scene, the first real block on the background's
    // corner and the one-texel border just outside it: blocks stay fixed to the image.
    const double b = block_size_;
    QTransform texels;
    texels.scale(b, b);
    // The left factor applies first: scale, move, then map into the item. With b = 10 and the
    // background at (0, 0), texel 0 covers -10 to 0 and texel 1 covers 0 to 10.
    texels *= QTransform::fromTranslate(background_rect_.x() - b, background_rect_.y() - b);
    texels *= to_item;
    QBrush brush(pixelated_);
    brush.setTransform(texels);

    painter->save();
    QPainterPath clip;
    clip.addPolygon(to_item.map(QPolygonF(background_rect_)));
    // A texture brush repeats, so without this clip its border and repeats would show beyond the
    // picture. The clip is a polygon because a rotated item sees the background slanted.
    painter->setClipPath(clip, Qt::IntersectClip);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, kind_ == MosaicKind::blur);
    // A lone point has no length to stroke, so its dot is filled instead.
    if (rect_mode_ || path_.elementCount() == 1) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(brush);
        if (rect_mode_)
            painter->drawRect(path_.boundingRect());
        else
            painter->drawPath(shape());
    } else {
        painter->setPen(QPen(brush, width_, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(path_);
    }
    painter->restore();
}

void MosaicItem::paint_smart_erase(QPainter* painter, QWidget* widget)
{
    if (!fill_)
        return;
    // Rendering into an image has no widget: exports always carry the fill.
    if (!widget && !in_progress_ && fill_->state() != FillState::done)
        fill_->finish_now();
    const QPainterPath shown = area();
    painter->save();
    if (fill_->state() != FillState::done) {
        const std::optional<qint64> elapsed = fill_->elapsed_ms();
        const bool sweep = !in_progress_ && elapsed && *elapsed >= kSweepDelayMs;
        // A fresh fill draws nothing for its first 200 ms, which avoids a flash when the result
        // comes quickly.
        if (in_progress_ || fill_stale_ || sweep) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(placeholder_color());
            painter->drawPath(shown);
            if (sweep)
                paint_progress_sweep(painter, shown, static_cast<double>(*elapsed - kSweepDelayMs));
        }
    } else if (const std::optional<SmartEraseResult>& patch = fill_->result()) {
        bool invertible = false;
        const QTransform to_item = sceneTransform().inverted(&invertible);
        if (invertible) {
            // The clip is in item coordinates, so it must be set before the next line switches the
            // painter to scene coordinates, in which the patch rectangle is given.
            painter->setClipPath(shown, Qt::IntersectClip);
            painter->setWorldTransform(to_item * painter->worldTransform());
            painter->setRenderHint(QPainter::SmoothPixmapTransform);
            painter->drawImage(patch->rect, patch->image);
        }
    }
    painter->restore();
}

// Draws one frame of a slanted light band, t being milliseconds since the sweep began. It fades in
// over 150 ms, so t = 75 gives a peak alpha of 60, and crosses once every 1200 ms. For an area 200
// by 100 the band is 70 and the skew 35: x0 runs from 105 left of the area to 270 right of its
// left edge, so the band starts and ends out of sight.
void paint_progress_sweep(QPainter* painter, const QPainterPath& area, double t)
{
    const QRectF r = area.boundingRect();
    const double fade = std::min(t / 150.0, 1.0);
    const double band = std::clamp(std::min(r.width(), r.height()) * 0.7, 40.0, 320.0);
    const double skew = 0.35 * r.height();
    const double phase = std::fmod(t, 1200.0) / 1200.0;
    const double x0 = r.x() - band - skew + (r.width() + skew + 2 * band) * phase;
    QLinearGradient gradient(QPointF(x0, r.y()), QPointF(x0 + band, r.y() + 0.35 * band));
    gradient.setColorAt(0.0, QColor(255, 255, 255, 0));
    gradient.setColorAt(0.5, QColor(255, 255, 255, static_cast<int>(fade * 120)));
    gradient.setColorAt(1.0, QColor(255, 255, 255, 0));
    painter->save();
    painter->setClipPath(area, Qt::IntersectClip);
    painter->fillRect(r, gradient);
    painter->restore();
}

void MosaicItem::restore_state(const QVariantMap& state)
{
    // When a rectangle is restored, the fill is asked to start now instead of waiting out its
    // delay.
    if (map_holds(state, "rect", QMetaType::QRectF))
        ensure_fill_started();
}

QGraphicsItem* MosaicItem::clone() const
{
    return new MosaicItem(path_, width_, block_size_, pixelated_.copy(), background_rect_, rect_mode_, kind_);
}

// The clone is this class's own copy, made by clone() above.
void MosaicItem::prepare_clone(CanvasItem& clone, QGraphicsScene*, QPointF offset)
{
    // The background rectangle is in scene coordinates and must move with the copy; otherwise its
    // blocks would be cut on another grid and clipped to the old place.
    static_cast<MosaicItem&>(clone).offset_background_rect(offset.x(), offset.y());
}

void MosaicItem::finish_clone(CanvasItem& clone, QPointF offset)
{
    static_cast<MosaicItem&>(clone).adopt_fill_from(*this, offset);
}

} // namespace velqa
