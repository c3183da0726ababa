// The wheel over a canvas and the styles the toolbars send: they reach the item being edited,
// the text being typed or the current tool.
#include "canvas/canvas_host.h"
#include "canvas/canvas_scene.h"
#include "canvas/canvas_view.h"
#include "canvas/edit/handle_overlay_widget.h"
#include "canvas/edit/layer_editor.h"
#include "canvas/edit/smart_edit_controller.h"
#include "canvas/items/drawing_item_mixin.h"
#include "canvas/items/number_item.h"
#include "canvas/items/numbering.h"
#include "canvas/selection_model.h"
#include "canvas/tool_cursor.h"
#include "canvas/tools/tool_controller.h"

#include <QGraphicsTextItem>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace velqa {

namespace {

// Routes wheel steps and toolbar styles to one of three targets: a selected item for which
// tool_differs() holds, the text being typed together with the selected item, or the current
// tool's stored settings. wheelEvent makes that choice from the tool, the modifiers and the
// controller's state, and leaves plain width steps to wheel_width. Widths and font sizes reach
// items mostly as factors, so a text that is both typed in and selected must be handled once only.
// After a change of size the layer editor is given the item again.
constexpr double kOpacityStep = 0.05;
constexpr double kTextStep = 2;

// A drawing item's own opacity value takes precedence; the Qt item opacity is used only when there
// is none.
double item_opacity(QGraphicsItem* item)
{
    if (auto* mixin = drawing_item(item)) {
        if (const std::optional<double> value = mixin->opacity())
            return *value;
    }
    return std::clamp(item->opacity(), 0.0, 1.0);
}

} // namespace

double CanvasView::text_point_size(const QGraphicsTextItem* text)
{
    const QFont font = text->font();
    if (font.pointSizeF() > 0)
        return font.pointSizeF();
    return font.pointSize() != 0 ? font.pointSize() : 12;
}

void CanvasView::scale_text_font(QGraphicsTextItem* text, double factor)
{
    QFont font = text->font();
    // The 6 point floor means shrinking is not always proportional: 8 points times 0.5 gives 6,
    // and doubling that gives 12, not 8.
    font.setPointSizeF(std::max(6.0, text_point_size(text) * factor));
    text->setFont(font);
    text->update();
}

// The result says whether the opacity was taken: a drawing item answers for itself, while a plain
// Qt item always reports true.
bool CanvasView::set_item_opacity(QGraphicsItem* item, double opacity)
{
    const double value = std::min(opacity, 1.0);
    if (auto* mixin = drawing_item(item))
        return mixin->set_opacity(value);
    item->setOpacity(std::clamp(value, 0.0, 1.0));
    item->update();
    return true;
}

// The second value of the result is true once a selected item with a differing tool has been
// found, even if nothing changed. Width is handled first, and an item without a positive stroke
// width ends the call before opacity or colour is touched.
CanvasView::StyleResult CanvasView::apply_style_to_selection(std::optional<QColor> color, std::optional<double> width,
                                                             std::optional<double> opacity)
{
    if (!smart_edit_ || !smart_edit_->tool_differs())
        return {};
    QGraphicsItem* item = smart_edit_->selected_item();
    bool changed = false;
    if (width) {
        auto* mixin = drawing_item(item);
        const std::optional<double> current = mixin ? mixin->stroke_width() : std::nullopt;
        if (!current || *current <= 0)
            return {false, true};
        // The item takes a factor, not a width: a request for 6 on a stroke of 4 scales by 1.5.
        // Requests below 1 count as 1.
        changed = mixin->scale_stroke_width(std::max(*width, 1.0) / *current);
    }
    if (opacity && set_item_opacity(item, *opacity))
        changed = true;
    CanvasItem* canvas = canvas_item(item);
    if (color) {
        if (canvas && canvas->recolour(*color))
            changed = true;
        else
            return {false, true};
    }
    if (!color && !changed)
        return {false, true};
    // Passing the same item again makes the editor take up its new geometry. A canvas item can
    // decline through relayout_after_restyle; other items are passed on regardless.
    LayerEditor* editor = smart_edit_->layer_editor();
    if (editor && editor->target() && (!canvas || canvas->relayout_after_restyle()))
        editor->set_item(item);
    if (scene_)
        scene_->update();
    return {changed, true};
}

void CanvasView::apply_line_style(const QString& name)
{
    CanvasItem* canvas = canvas_item(smart_edit_ ? smart_edit_->selected_item() : nullptr);
    if (canvas && canvas->set_line_style(name) && scene_)
        scene_->update();
}

void CanvasView::apply_opacity_to_edited_items(double opacity)
{
    if (!smart_edit_)
        return;
    const double value = std::clamp(opacity, 0.0, 1.0);
    bool changed = false;
    QGraphicsTextItem* text = editing_text_item();
    if (text)
        changed = set_item_opacity(text, value) || changed;
    QGraphicsItem* selected = smart_edit_->selected_item();
    // The call stands to the left of || because a true changed would otherwise short-circuit it
    // and leave the selected item untouched.
    if (selected && selected != text)
        changed = set_item_opacity(selected, value) || changed;
    if (changed && scene_)
        scene_->update();
}

void CanvasView::scale_edited_items(double factor)
{
    if (!smart_edit_ || factor <= 0)
        return;
    QGraphicsTextItem* text = editing_text_item();
    if (text)
        scale_text_font(text, factor);
    QGraphicsItem* selected = smart_edit_->selected_item();
    // Without this check a text that is being typed in and is also selected would be scaled twice:
    // a factor of 1.5 would become 2.25.
    if (!selected || selected == text)
        return;
    if (auto* mixin = drawing_item(selected)) {
        if (!mixin->scale_stroke_width(factor))
            return;
    } else if (auto* plain = dynamic_cast<QGraphicsTextItem*>(selected)) {
        scale_text_font(plain, factor);
    } else {
        return;
    }
    LayerEditor* editor = smart_edit_->layer_editor();
    if (editor && editor->target() && smart_edit_->selected_item() == selected)
        editor->set_item(selected);
    if (scene_)
        scene_->update();
}

void CanvasView::resizeEvent(QResizeEvent* event)
{
    if (torn_down_)
        return;
    QGraphicsView::resizeEvent(event);
    if (handle_overlay_)
        handle_overlay_->sync();
}

void CanvasView::wheelEvent(QWheelEvent* event)
{
    if (torn_down_)
        return;
    const double dy = event->angleDelta().y();
    ToolController* controller = drawing_style();
    const QString tool_id = controller ? controller->current_tool_id() : QStringLiteral("cursor");
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const QPointF p = mapToScene(event->position().toPoint());

    if (tool_id == QLatin1String("cursor")) {
        if (dy != 0 && element_mode_ && scene_ && !selection_confirmed() && !region_drag_.dragging) {
            // Candidates are ordered by growing area, so wheel up moves to a larger one. Dropping
            // the remembered position lets hover_region animate the change instead of jumping.
            set_candidate_index(candidate_index_ + (dy > 0 ? 1 : -1));
            has_last_cursor_pos_ = false;
            hover_region(p);
            event->accept();
            return;
        }
        CanvasHost* window = host();
        MagnifierOverlay* magnifier = window ? window->magnifier() : nullptr;
        if (dy != 0 && magnifier && magnifier->should_show()) {
            magnifier->zoom_step(dy > 0 ? 1 : -1);
            event->accept();
            return;
        }
        QGraphicsView::wheelEvent(event);
        return;
    }
    // Under a drawing tool the wheel is consumed even when no setting changes, so it does not
    // scroll the view.
    event->accept();
    if (dy == 0 || !controller)
        return;
    const double sign = dy > 0 ? 1 : -1;
    QGraphicsItem* selected = smart_edit_ ? smart_edit_->selected_item() : nullptr;

    if (smart_edit_ && smart_edit_->tool_differs()) {
        if (ctrl) {
            // The step starts from the item's own opacity and is clamped, so 0.98 goes up to 1.0
            // and not 1.03.
            apply_style_to_selection(std::nullopt, std::nullopt,
                                     std::clamp(item_opacity(selected) + sign * kOpacityStep, 0.0, 1.0));
            return;
        }
        auto* mixin = drawing_item(selected);
        const std::optional<double> width = mixin ? mixin->stroke_width() : std::nullopt;
        if (!width)
            return;
        // The limits come from the item, not from the current tool, since the two differ in this
        // branch.
        const auto [least, most] = mixin->stroke_width_range();
        const double wanted = std::clamp(*width + sign, least, most);
        apply_style_to_selection(std::nullopt, wanted, std::nullopt);
        return;
    }
    if (ctrl) {
        const double opacity = std::clamp(controller->opacity + sign * kOpacityStep, 0.0, 1.0);
        if (selected || editing_text_item())
            controller->opacity = opacity; // nothing stored while an item is being edited
        else
            scene_->apply_style(std::nullopt, std::nullopt, opacity);
        apply_opacity_to_edited_items(opacity);
        return;
    }
    if (tool_id == QLatin1String("number") && shift) {
        adjust_number_offset(scene_, dy > 0 ? 1 : -1);
        set_next_number_value(scene_, next_number_value(scene_), true);
        return;
    }
    if (tool_id == QLatin1String("text")) {
        QGraphicsTextItem* text = editing_text_item();
        auto* selected_text = dynamic_cast<QGraphicsTextItem*>(selected);
        // The typed text sets the starting size, then the selected one, then 16. If both exist and
        // differ, both get the same resulting size, and with neither the wheel changes nothing.
        const double size = text ? text_point_size(text) : selected_text ? text_point_size(selected_text) : 16;
        const double wanted = dy > 0 ? std::min(144.0, size + kTextStep) : std::max(8.0, size - kTextStep);
        bool changed = false;
        for (QGraphicsTextItem* target : {text, selected_text != text ? selected_text : nullptr}) {
            if (!target)
                continue;
            QFont font = target->font();
            // The floor matters only on the way up, since a downward step already stops at 8: a
            // text of 3 points would become 5 and is raised to 6.
            font.setPointSizeF(std::max(wanted, 6.0));
            target->setFont(font);
            target->update();
            changed = true;
        }
        if (changed)
            scene_->update();
        return;
    }
    wheel_width(dy);
}

// Steps the tool's width by one, within the tool's limits, and passes the relative change on to
// the edited items. The controller must exist; wheelEvent returns earlier without one.
void CanvasView::wheel_width(double dy)
{
    ToolController* controller = drawing_style();
    Tool* tool = controller ? controller->current_tool() : nullptr;
    const double old = std::max(controller->width, 1.0);
    double wanted = old + (dy > 0 ? 1 : -1);
    if (tool)
        wanted = clamp_setting_number(wanted, tool->min_size(), tool->max_size());
    // The cast drops the fraction, so 4.5 stepped up to 5.5 becomes 5.
    const int width = static_cast<int>(wanted);
    QGraphicsTextItem* text = editing_text_item();
    QGraphicsItem* selected = smart_edit_ ? smart_edit_->selected_item() : nullptr;
    if (selected || text) {
        // While an item is being edited the wheel sizes that item; the tool's stored width is
        // left as the user set it for new drawings.
        controller->width = width;
    } else {
        controller->apply_style(std::nullopt, width, std::nullopt);
    }
    tool_cursor_->refresh();
    // Items follow the tool's ratio, not its step: going from 4 to 5 gives 1.25, so the selected
    // item is asked to scale by that factor whatever its own width. At a limit the ratio is 1 and
    // the items are left alone.
    const double ratio = old > 0 ? width / old : 1.0;
    if (std::abs(ratio - 1) <= 1e-6 || ratio <= 0 || !smart_edit_)
        return;
    if (text)
        scale_text_font(text, ratio);
    if (!selected || selected == text)
        return;
    bool changed = false;
    if (auto* mixin = drawing_item(selected))
        changed = mixin->scale_stroke_width(ratio);
    else if (auto* plain = dynamic_cast<QGraphicsTextItem*>(selected)) {
        scale_text_font(plain, ratio);
        changed = true;
    }
    if (!changed)
        return;
    // Reached only after a real change, so the editor is not given the item again for nothing.
    LayerEditor* editor = smart_edit_->layer_editor();
    if (editor && editor->target() && smart_edit_->selected_item() == selected)
        editor->set_item(selected);
    scene_->update();
}

} // namespace velqa
