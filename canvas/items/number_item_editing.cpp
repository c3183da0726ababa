// The marker's part in editing: its number and style in the snapshot, its buttons and pointer
// tip handle, its colour and its copy.
#include "canvas/items/number_item.h"
#include "canvas/variant_rules.h"

namespace velqa {

namespace {

// The pointer tip at the press in scene coordinates; a tip dragged back into the circle goes.
class PointerTipDrag : public ItemHandleDrag {
  public:
    // Keeps the tip of the press in scene coordinates, so a step adds its delta to a fixed start
    // and not to the last position. A marker without a tip leaves the start empty.
    explicit PointerTipDrag(NumberItem& marker) : marker_(marker)
    {
        if (marker.arrow_tip)
            start_tip_scene_ = marker.mapToScene(*marker.arrow_tip);
    }

    bool apply(const HandleDragStep& step) override
    {
        if (step.handle.kind != PointerTip)
            return false;
        // Without a tip at the press there is nothing to move, yet the step still counts as
        // handled.
        if (start_tip_scene_)
            marker_.set_arrow_tip(marker_.mapFromScene(*start_tip_scene_ + step.delta));
        return true;
    }

    void finish(const EditHandle& handle) override
    {
        // Checked at the end of the drag and not in apply(), so the tip can cross the circle and
        // come out again while the button is down.
        if (handle.kind == PointerTip && marker_.pointer_path().isEmpty())
            marker_.set_arrow_tip(std::nullopt);
    }

  private:
    NumberItem& marker_;
    std::optional<QPointF> start_tip_scene_;
};

EditHandle button(int id, int kind, QPointF pos, QPointF offset = {})
{
    return EditHandle{id, kind, pos, QCursor(Qt::PointingHandCursor), 14, 2, offset};
}

} // namespace

void NumberItem::save_state(QVariantMap& state) const
{
    state.insert("number", std::max(number, 1));
    const QVariantMap style = style_state();
    for (auto it = style.constBegin(); it != style.constEnd(); ++it)
        state.insert(it.key(), it.value());
}

void NumberItem::restore_state(const QVariantMap& state)
{
    const QVariant value = state.value("number");
    const int type = value.typeId();
    // A value of another type, such as a string or a double, leaves the number as it was. A stored
    // false or 0 becomes 1.
    if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Bool)
        number = std::max(value.toInt(), 1);
    apply_style_state(state);
}

std::optional<std::vector<EditHandle>> NumberItem::edit_handles(const HandleMetrics& metrics) const
{
    const double s = metrics.item_scale;
    const double r = circle_rect().width() / 2;
    // The buttons sit on the corners of a box that stays at least 20 by 36 units times the scale,
    // so they keep apart on a small circle. At scale 1 a radius of 12 gives 24 by 36.
    const double w = std::max(20 * s, 2 * r);
    const double h = std::max(36 * s, 2 * r);
    std::vector<EditHandle> list;
    if (arrow_tip)
        list.push_back(EditHandle{205, PointerTip, mapToScene(*arrow_tip), QCursor(Qt::SizeAllCursor), 10, 6, {}});
    list.push_back(button(200, NumberIncrement, mapToScene(QPointF(-w / 2, -h / 2))));
    // Shares its corner with the increment button; the offset of 18 keeps the two apart.
    list.push_back(button(201, NumberDecrement, mapToScene(QPointF(-w / 2, -h / 2)), {0, 18}));
    list.push_back(button(202, DeleteRenumber, mapToScene(QPointF(w / 2, -h / 2))));
    list.push_back(button(203, PointerToggle, mapToScene(QPointF(-w / 2, h / 2))));
    list.push_back(button(204, LabelEdit, mapToScene(QPointF(w / 2, h / 2))));
    return list;
}

std::unique_ptr<ItemHandleDrag> NumberItem::begin_handle_drag(const EditHandle&)
{
    return std::make_unique<PointerTipDrag>(*this);
}

bool NumberItem::recolour(const QColor& colour)
{
    // The new colour takes over the alpha of the old one, so recolouring leaves the transparency
    // alone.
    color = keeping_alpha(colour, color);
    update();
    return true;
}

QGraphicsItem* NumberItem::clone() const
{
    // The constructor takes the basic values and copy_state_from() follows for the rest of the
    // state.
    auto* copy = new NumberItem(number, pos(), radius, color, style);
    copy->copy_state_from(*this);
    return copy;
}

} // namespace velqa
