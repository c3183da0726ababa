#include "canvas/commands/edit_commands.h"

#include "canvas/items/arrow_item.h"
#include "canvas/items/ellipse_item.h"
#include "canvas/items/mosaic_item.h"
#include "canvas/items/number_item.h"
#include "canvas/items/numbering.h"
#include "canvas/items/rect_item.h"
#include "canvas/items/text_item.h"
#include "canvas/variant_rules.h"
#include "ui/i18n.h"

#include <QTransform>

#include <chrono>
#include <exception>

namespace velqa {

namespace {

bool holds(const QVariantMap& state, const char* key, QMetaType::Type type)
{
    const auto it = state.constFind(QLatin1String(key));
    return it != state.constEnd() && it->typeId() == type;
}

bool holds_number_at(const QVariantMap& state, const char* key)
{
    const auto it = state.constFind(QLatin1String(key));
    return it != state.constEnd() && holds_number(*it);
}

void apply_common(QGraphicsItem* item, const QVariantMap& state)
{
    if (holds(state, "pos", QMetaType::QPointF))
        item->setPos(state.value("pos").toPointF());
    if (holds(state, "transform", QMetaType::QTransform))
        item->setTransform(state.value("transform").value<QTransform>());
    if (holds_number_at(state, "rotation"))
        item->setRotation(state.value("rotation").toDouble());
    if (holds(state, "transformOriginPoint", QMetaType::QPointF))
        item->setTransformOriginPoint(state.value("transformOriginPoint").toPointF());
    if (holds_number_at(state, "font_point_size")) {
        if (auto* text = dynamic_cast<TextItem*>(item))
            text->set_font_point_size(state.value("font_point_size").toDouble());
    }
    if (holds_number_at(state, "opacity"))
        item->setOpacity(state.value("opacity").toDouble());
}

void apply_number(NumberItem* marker, const QVariantMap& state)
{
    const QVariant number = state.value("number");
    const int type = number.typeId();
    if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Bool)
        marker->number = std::max(number.toInt(), 1);
    marker->apply_style_state(state);
}

void apply_rect(QGraphicsItem* item, const QVariantMap& state)
{
    if (holds(state, "rect", QMetaType::QRectF)) {
        const QRectF rect = state.value("rect").toRectF();
        if (auto* shape = dynamic_cast<RectItem*>(item))
            shape->set_rect(rect);
        else if (auto* ellipse = dynamic_cast<EllipseItem*>(item))
            ellipse->set_rect(rect);
        else if (auto* mosaic = dynamic_cast<MosaicItem*>(item)) {
            mosaic->update_rect(rect);
            mosaic->ensure_fill_started();
        }
    }
    if (state.contains("corner_radius") && holds_number_at(state, "corner_radius")) {
        if (auto* shape = dynamic_cast<RectItem*>(item))
            shape->set_corner_radius(state.value("corner_radius").toDouble());
    }
}

void apply_arrow(ArrowItem* arrow, const QVariantMap& state)
{
    if (holds(state, "start", QMetaType::QPointF))
        arrow->start = state.value("start").toPointF();
    if (holds(state, "end", QMetaType::QPointF))
        arrow->end = state.value("end").toPointF();
    const std::optional<QPointF> control = point_from_variant(state.value("control"));
    if (state.contains("control_modified")) {
        const QVariant flag = state.value("control_modified");
        arrow->control_modified = is_unset(flag) ? control.has_value() : variant_truth(flag);
    }
    // A map that only restyles the arrow keeps its bend where it is.
    const bool geometry = state.contains("start") || state.contains("end") || state.contains("control") ||
                          state.contains("control_modified");
    if (geometry)
        arrow->control = control.value_or((arrow->start + arrow->end) / 2.0);
    if (state.contains("bend_points")) {
        const QVariantList points = state.value("bend_points").toList();
        const bool pair =
            points.size() == 2 && points[0].typeId() == QMetaType::QPointF && points[1].typeId() == QMetaType::QPointF;
        if (pair)
            arrow->bend_points = std::make_pair(points[0].toPointF(), points[1].toPointF());
        else
            arrow->bend_points.reset();
    }
    const QVariant style = state.value("arrow_style");
    if (!is_unset(style))
        arrow->arrow_style = style.toString();
    try {
        arrow->update_geometry();
    } catch (const std::exception& e) {
        qWarning("update_geometry: %s", e.what());
    }
}

} // namespace

double steady_seconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

EditItemCommand::EditItemCommand(ItemLeasePtr lease, QVariantMap before, QVariantMap after, const QString& text)
    : QUndoCommand(text), lease_(std::move(lease)), before_(std::move(before)), after_(std::move(after))
{
}

void EditItemCommand::apply_state(QGraphicsItem* item, const QVariantMap& state)
{
    if (!item)
        return;
    apply_common(item, state);
    if (auto* marker = dynamic_cast<NumberItem*>(item))
        apply_number(marker, state);
    apply_rect(item, state);
    if (auto* arrow = dynamic_cast<ArrowItem*>(item))
        apply_arrow(arrow, state);
    item->update();
}

NumberEditCommand::NumberEditCommand(ItemReference reference, QVariantMap before, QVariantMap after,
                                     std::optional<int> next_before, std::optional<int> next_after, const QString& text,
                                     std::function<double()> clock)
    : EditItemCommand(std::move(reference.lease), std::move(before), std::move(after), text), next_before_(next_before),
      next_after_(next_after), clock_(clock ? std::move(clock) : steady_seconds)
{
    if (QGraphicsItem* target = item())
        scene_ = target->scene();
    stamp_ = clock_();
}

void NumberEditCommand::redo()
{
    EditItemCommand::redo();
    if (scene_ && next_after_)
        set_next_number_value(scene_, *next_after_, true);
}

void NumberEditCommand::undo()
{
    EditItemCommand::undo();
    if (scene_ && next_before_)
        set_next_number_value(scene_, *next_before_, true);
}

bool NumberEditCommand::mergeWith(const QUndoCommand* other)
{
    const auto* step = dynamic_cast<const NumberEditCommand*>(other);
    if (!step || !item() || item() != step->item())
        return false;
    const double now = clock_();
    if (now - stamp_ > 0.7)
        return false;
    after_ = step->after_;
    next_after_ = step->next_after_;
    stamp_ = now;
    return true;
}

NumberStyleCommand::NumberStyleCommand(ItemLeasePtr lease, const QString& before, const QString& after,
                                       const QString& text)
    : QUndoCommand(text.isEmpty() ? tr("Change Number Style", "UndoCommands") : text), lease_(std::move(lease)),
      before_(before), after_(after)
{
}

void NumberStyleCommand::redo()
{
    apply(after_);
}

void NumberStyleCommand::undo()
{
    apply(before_);
}

void NumberStyleCommand::apply(const QString& style)
{
    if (auto* marker = leased<NumberItem>(lease_))
        marker->set_style(style);
}

} // namespace velqa
