#include "toolbar/toolbar_style_wiring.h"

#include "canvas/canvas_scene.h"
#include "canvas/canvas_view.h"
#include "canvas/commands/command_undo_stack.h"
#include "canvas/commands/edit_commands.h"
#include "canvas/edit/mosaic_restyle.h"
#include "canvas/edit/smart_edit_controller.h"
#include "canvas/items/arrow_item.h"
#include "canvas/items/numbering.h"
#include "canvas/items/watermark_item.h"
#include "canvas/tools/number_tool.h"
#include "core/logger.h"
#include "toolbar/toolbar_panels.h"
#include "toolbar/toolbar_watermark.h"

namespace velqa {

namespace {

const char* const TAG = "ScreenshotWindow";

QVariantMap arrow_state(const ArrowItem* arrow)
{
    return {{QStringLiteral("start"), arrow->start},
            {QStringLiteral("end"), arrow->end},
            {QStringLiteral("control"), arrow->control},
            {QStringLiteral("control_modified"), arrow->control_modified},
            {QStringLiteral("arrow_style"), arrow->arrow_style}};
}

// Runs the change with the view's text editing when there is one.
template <typename Change> auto on_text(const ToolbarStyleTarget& target, Change change)
{
    return [view = target.view, change](auto... values) {
        CanvasView* v = view();
        if (SmartEditController* edit = v ? v->smart_edit() : nullptr)
            change(*edit, values...);
    };
}

void connect_text_styles(ToolbarPanels* panels, QObject* context, const ToolbarStyleTarget& target)
{
    QObject::connect(panels, &ToolbarPanels::text_font_changed, context,
                     on_text(target, [](SmartEditController& edit, const QFont& font) { edit.apply_text_font(font); }));
    QObject::connect(
        panels, &ToolbarPanels::color_changed, context,
        on_text(target, [](SmartEditController& edit, const QColor& color) { edit.apply_text_color(color); }));
    QObject::connect(panels, &ToolbarPanels::text_background_changed, context,
                     on_text(target, [](SmartEditController& edit, bool on, const QColor& color, int opacity) {
                         edit.apply_text_background(on, color, opacity);
                     }));
    QObject::connect(panels, &ToolbarPanels::text_outline_changed, context,
                     on_text(target, [](SmartEditController& edit, bool on, const QColor& color, double width) {
                         edit.apply_text_outline(on, color, width);
                     }));
    QObject::connect(panels, &ToolbarPanels::text_shadow_changed, context,
                     on_text(target, [](SmartEditController& edit, bool on, const QColor& color) {
                         edit.apply_text_shadow(on, color);
                     }));
}

void connect_shape_styles(ToolbarPanels* panels, QObject* context, const ToolbarStyleTarget& target)
{
    const auto view = target.view;
    const auto scene = target.scene;
    QObject::connect(panels, &ToolbarPanels::arrow_style_changed, context,
                     [view, scene](const QString& style) { apply_arrow_style(view(), scene(), style); });
    QObject::connect(panels, &ToolbarPanels::line_style_changed, context, [view](const QString& style) {
        if (CanvasView* v = view()) {
            v->apply_line_style(style);
            log_debug({"线条样式已更新: {style}", {{"style", style}}}, TAG);
        }
    });
    QObject::connect(panels, &ToolbarPanels::number_next_changed, context, [scene](int value) {
        if (CanvasScene* s = scene())
            set_next_number_value(s, value, true);
    });
    QObject::connect(panels, &ToolbarPanels::number_style_changed, context, [view, scene](const QString& style) {
        CanvasView* v = view();
        CanvasScene* s = scene();
        if (v && s)
            apply_number_style(style, v, s->undo_stack());
    });
    QObject::connect(panels, &ToolbarPanels::mosaic_style_changed, context, [view](const QString& style) {
        CanvasView* v = view();
        if (v && apply_mosaic_style(style, v))
            log_debug({"马赛克种类已更新: {style}", {{"style", style}}}, TAG);
    });
    QObject::connect(panels, &ToolbarPanels::mosaic_block_size_changed, context, [view](int size) {
        CanvasView* v = view();
        if (v && apply_mosaic_block_size(size, v))
            log_debug({"马赛克粒度已更新: {size}", {{"size", size}}}, TAG);
    });
}

void connect_watermark_styles(ToolbarWatermark* watermark, QObject* context, const ToolbarStyleTarget& target)
{
    const auto scene = target.scene;
    QObject::connect(watermark, &ToolbarWatermark::watermark_requested, context, [scene] {
        if (CanvasScene* s = scene())
            add_watermark(s, true);
    });
    QObject::connect(watermark, &ToolbarWatermark::watermark_style_changed, context,
                     [scene](const QString& key, const QVariant& value) {
                         if (CanvasScene* s = scene())
                             apply_watermark_style(s, {{key, value}});
                     });
    QObject::connect(watermark, &ToolbarWatermark::watermark_text_changed, context, [scene](const QString& text) {
        if (CanvasScene* s = scene())
            set_watermark_text(s, text);
    });
}

} // namespace

bool apply_arrow_style(CanvasView* view, CanvasScene* scene, const QString& style)
{
    if (!view || !scene)
        return false;
    auto* arrow = dynamic_cast<ArrowItem*>(view->current_item());
    if (!arrow)
        return false;
    const QVariantMap before = arrow_state(arrow);
    arrow->set_arrow_style(style);
    const QVariantMap after = arrow_state(arrow);
    if (CommandUndoStack* stack = scene->undo_stack())
        stack->push(new EditItemCommand(make_item_lease(arrow), before, after, QStringLiteral("修改箭头样式")));
    arrow->update();
    log_debug({"箭头样式已更新: {style}", {{"style", style}}}, TAG);
    return true;
}

void connect_toolbar_styles(ToolbarPanels* panels, ToolbarWatermark* watermark, QObject* context,
                            const ToolbarStyleTarget& target)
{
    connect_text_styles(panels, context, target);
    connect_shape_styles(panels, context, target);
    connect_watermark_styles(watermark, context, target);
}

} // namespace velqa
