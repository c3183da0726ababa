// The arrow's part in editing: its snapshot, its point handles and their drags, its colour and
// its copy.
#include "canvas/items/arrow_item.h"
#include "canvas/variant_rules.h"

#include <QLineF>

#include <exception>

namespace velqa {

namespace {

// Every point of the curve at the press, in the item's and the scene's coordinates.
class ArrowPointDrag : public ItemHandleDrag {
  public:
    // Holds a reference, so the arrow must outlive the drag. The item coordinates serve restore();
    // the scene coordinates are the base to which each step's movement is added.
    explicit ArrowPointDrag(ArrowItem& arrow)
        : arrow_(arrow), start_(arrow.start), end_(arrow.end), control_(arrow.control),
          control_modified_(arrow.control_modified), bends_(arrow.bend_points),
          start_scene_(arrow.mapToScene(arrow.start)), end_scene_(arrow.mapToScene(arrow.end)),
          control_scene_(arrow.mapToScene(arrow.effective_control()))
    {
        // Asked of the arrow even when bend_points is empty, so the first drag of a bend handle
        // starts from where that handle was shown.
        const auto [first, second] = arrow.current_bend_points();
        bend_scene_ = {arrow.mapToScene(first), arrow.mapToScene(second)};
    }

    void restore() override
    {
        // All fields go back before the single rebuild, so the path is never built from a mix of
        // old and dragged points. An empty bends_ also removes a pair that the drag created.
        arrow_.start = start_;
        arrow_.end = end_;
        arrow_.control = control_;
        arrow_.control_modified = control_modified_;
        arrow_.bend_points = bends_;
        arrow_.update_geometry();
    }

    bool apply(const HandleDragStep& step) override
    {
        const int kind = step.handle.kind;
        if (!is_arrow_handle(kind))
            return false;
        // The delta counts from the press, not from the previous step: a point pressed at scene x
        // 10 with deltas 3 and then 5 ends at 15, not 18. The sum is made in scene coordinates and
        // mapped back because the item may be moved or transformed.
        const auto moved = [&](QPointF scene) { return arrow_.mapFromScene(scene + step.delta); };
        // The end that is not dragged comes from the snapshot, so it stays exactly where it was at
        // the press.
        if (kind == ArrowStart)
            arrow_.set_endpoints(moved(start_scene_), end_);
        else if (kind == ArrowEnd)
            arrow_.set_endpoints(start_, moved(end_scene_));
        else if (kind == ArrowControl)
            arrow_.set_control(moved(control_scene_));
        else if (kind == ArrowBend) {
            // Handle ids 103 and 104 become 0 and 1; this must stay in step with the ids given out
            // in edit_handles().
            const int index = step.handle.id - 103;
            arrow_.set_bend_point(index, moved(index == 0 ? bend_scene_.first : bend_scene_.second));
        }
        return true;
    }

  private:
    ArrowItem& arrow_;
    QPointF start_, end_, control_;
    bool control_modified_;
    std::optional<std::pair<QPointF, QPointF>> bends_;
    QPointF start_scene_, end_scene_, control_scene_;
    std::pair<QPointF, QPointF> bend_scene_;
};

EditHandle point_handle(int id, int kind, QPointF pos, int size)
{
    return EditHandle{
        id,   kind, pos, QCursor(kind == ArrowStart || kind == ArrowEnd ? Qt::CrossCursor : Qt::SizeAllCursor),
        size, 12,   {}};
}

} // namespace

// Writes the geometry only; colour, width and style are not put into the map here.
void ArrowItem::save_state(QVariantMap& state) const
{
    state.insert("start", start);
    state.insert("end", end);
    // The effective point is stored, so the map has a usable control even for an arrow that was
    // never bent.
    state.insert("control", effective_control());
    state.insert("control_modified", control_modified);
    // An empty list is still written: on restore the present key clears any pair the arrow has
    // gained since, whereas a missing key would leave it.
    QVariantList bends;
    if (bend_points)
        bends = {bend_points->first, bend_points->second};
    state.insert("bend_points", bends);
}

void ArrowItem::restore_state(const QVariantMap& state)
{
    // A missing key or a value of another type leaves the present end point as it is.
    if (map_holds(state, "start", QMetaType::QPointF))
        start = state.value("start").toPointF();
    if (map_holds(state, "end", QMetaType::QPointF))
        end = state.value("end").toPointF();
    const std::optional<QPointF> point = point_from_variant(state.value("control"));
    if (state.contains("control_modified")) {
        const QVariant flag = state.value("control_modified");
        // A flag that is present but unset is inferred: the arrow counts as bent exactly when the
        // map brought a control point.
        control_modified = is_unset(flag) ? point.has_value() : variant_truth(flag);
    }
    // A map that only restyles the arrow keeps its bend where it is.
    const bool geometry = state.contains("start") || state.contains("end") || state.contains("control") ||
                          state.contains("control_modified");
    // Must come after both ends are restored, since the fallback is their midpoint: ends (0, 0)
    // and (100, 40) without a control give (50, 20).
    if (geometry)
        control = point.value_or((start + end) / 2.0);
    if (state.contains("bend_points")) {
        const QVariantList points = state.value("bend_points").toList();
        // Anything but exactly two QPointF values counts as no pair.
        const bool pair =
            points.size() == 2 && points[0].typeId() == QMetaType::QPointF && points[1].typeId() == QMetaType::QPointF;
        if (pair)
            bend_points = std::make_pair(points[0].toPointF(), points[1].toPointF());
        else
            bend_points.reset();
    }
    const QVariant style = state.value("arrow_style");
    if (!is_unset(style))
        arrow_style = style.toString();
    // A failed rebuild is logged and not passed on, so the caller's restore continues; the fields
    // keep their new values.
    try {
        update_geometry();
    } catch (const std::exception& e) {
        qWarning("update_geometry: %s", e.what());
    }
}

std::optional<std::vector<EditHandle>> ArrowItem::edit_handles(const HandleMetrics& metrics) const
{
    std::vector<EditHandle> list{
        point_handle(100, ArrowStart, mapToScene(start), 12),
        point_handle(101, ArrowEnd, mapToScene(end), 12),
        point_handle(102, ArrowControl, mapToScene(effective_control()), 12),
    };
    if (!control_modified)
        return list;
    const auto [first, second] = current_bend_points();
    // Only computed bend points have to pass the spacing test; a stored pair gets its handles
    // however close the points lie.
    if (!bend_points) {
        const QPointF chain[] = {start, first, effective_control(), second, end};
        // Five points give four gaps, and one gap under 28 hides both bend handles. Gaps are
        // measured in view coordinates, so zoom counts: 20 scene units fail at scale 1 but pass at
        // scale 2, where they measure 40.
        for (int i = 0; i + 1 < 5; ++i) {
            const QPointF a = metrics.to_view.map(mapToScene(chain[i]));
            const QPointF b = metrics.to_view.map(mapToScene(chain[i + 1]));
            if (QLineF(a, b).length() < 28)
                return list;
        }
    }
    list.push_back(point_handle(103, ArrowBend, mapToScene(first), 10));
    list.push_back(point_handle(104, ArrowBend, mapToScene(second), 10));
    return list;
}

// The handle is not needed here: the drag records every point, and each step names the handle it
// moves.
std::unique_ptr<ItemHandleDrag> ArrowItem::begin_handle_drag(const EditHandle&)
{
    return std::make_unique<ArrowPointDrag>(*this);
}

bool ArrowItem::recolour(const QColor& colour)
{
    color = keeping_alpha(colour, color);
    update_geometry();
    update();
    return true;
}

// Builds a fresh item from the ends, pen and style, then adds the control and bend points if they
// were set. Position, transform and Z value are not carried over here, and the new item has no
// scene yet, so the caller has to take charge of it.
QGraphicsItem* ArrowItem::clone() const
{
    QPen pen(QBrush(color), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    auto* copy = new ArrowItem(start, end, pen, arrow_style.isEmpty() ? QStringLiteral("single") : arrow_style);
    if (control_modified)
        copy->set_control(effective_control());
    if (bend_points)
        copy->restore_bend_points({bend_points->first, bend_points->second, true});
    return copy;
}

} // namespace velqa
