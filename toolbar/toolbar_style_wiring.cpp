/*
 * Turns signals from the toolbar's settings panels and watermark part into calls on whatever
 * canvas exists when a signal arrives. connect_toolbar_styles hands one target to three helpers:
 * text, the arrow, line, number and mosaic controls, and the watermark. Panels are reached through
 * with_panel, which may run the wiring long after the call, so the lambdas hold copies of the
 * target's functions or of the sinks. connect_drawing_style is a separate entry for shared colour,
 * width and opacity, and the text helper also uses it with just a colour sink.
 */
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
#include "toolbar/arrow_settings_panel.h"
#include "toolbar/line_style_panels.h"
#include "toolbar/mosaic_settings_panel.h"
#include "toolbar/number_settings_panel.h"
#include "toolbar/text_settings_panel.h"
#include "toolbar/toolbar_panels.h"
#include "toolbar/toolbar_watermark.h"

namespace velqa {

namespace {

const char* const TAG = "ScreenshotWindow";

// Taken on both sides of a style change. The points and the control flag are kept beside the
// style, so the undo step also covers any geometry the change touches.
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
    // The view is looked up when the signal fires, not when it is connected, and a missing view or
    // controller drops the change. values takes the signal's arguments by value and in order, so
    // change must accept the controller followed by that same list.
    return [view = target.view, change](auto... values) {
        CanvasView* v = view();
        if (SmartEditController* edit = v ? v->smart_edit() : nullptr)
            change(*edit, values...);
    };
}

// Calling an empty std::function throws, so an unset sink gets no connection at all. A set one is
// copied into the connection and does not depend on the caller's struct.
template <typename Panel, typename Signal, typename Sink>
void connect_sink(Panel& panel, Signal signal, QObject* context, const Sink& sink)
{
    if (sink)
        QObject::connect(&panel, signal, context, sink);
}

// The panels of each kind with their own colour, width and opacity controls.
template <typename Panel>
void connect_style_panel(ToolbarPanels& panels, QObject* context, const DrawingStyleSinks& sinks)
{
    // sinks is captured by value because the panel may be made after the caller's struct is gone,
    // as with the local one in connect_text_styles.
    panels.with_panel<Panel>(context, [context, sinks](Panel& panel) {
        connect_sink(panel, &Panel::color_changed, context, sinks.color);
        connect_sink(panel, &Panel::size_changed, context, sinks.width);
        connect_sink(panel, &Panel::opacity_changed, context, sinks.opacity);
    });
}

void connect_text_styles(ToolbarPanels* panels, QObject* context, const ToolbarStyleTarget& target)
{
    DrawingStyleSinks text_colour;
    // Width and opacity stay empty, so this wires colour alone. It reaches the paint, shape,
    // arrow, number and text panels, so a colour picked in any of these five goes to the text
    // being edited.
    text_colour.color =
        on_text(target, [](SmartEditController& edit, const QColor& color) { edit.apply_text_color(color); });
    connect_drawing_style(*panels, context, text_colour);
    panels->with_panel<TextSettingsPanel>(context, [context, target](TextSettingsPanel& text) {
        QObject::connect(
            &text, &TextSettingsPanel::font_changed, context,
            on_text(target, [](SmartEditController& edit, const QFont& font) { edit.apply_text_font(font); }));
        QObject::connect(&text, &TextSettingsPanel::background_changed, context,
                         on_text(target, [](SmartEditController& edit, bool on, const QColor& color, int opacity) {
                             edit.apply_text_background(on, color, opacity);
                         }));
        QObject::connect(&text, &TextSettingsPanel::outline_changed, context,
                         on_text(target, [](SmartEditController& edit, bool on, const QColor& color, double width) {
                             edit.apply_text_outline(on, color, width);
                         }));
        QObject::connect(&text, &TextSettingsPanel::shadow_changed, context,
                         on_text(target, [](SmartEditController& edit, bool on, const QColor& color) {
                             edit.apply_text_shadow(on, color);
                         }));
    });
}

void connect_shape_styles(ToolbarPanels* panels, QObject* context, const ToolbarStyleTarget& target)
{
    const auto view = target.view;
    const auto scene = target.scene;
    panels->with_panel<ArrowSettingsPanel>(context, [context, view, scene](ArrowSettingsPanel& arrow) {
        QObject::connect(&arrow, &ArrowSettingsPanel::arrow_style_changed, context,
                         [view, scene](const QString& style) { apply_arrow_style(view(), scene(), style); });
    });
    // One handler serves both the paint and the shape panel, so a line style acts the same from
    // either.
    const auto apply_line_style = [view](const QString& style) {
        if (CanvasView* v = view()) {
            v->apply_line_style(style);
            log_debug({"线条样式已更新: {style}", {{"style", style}}}, TAG);
        }
    };
    panels->with_panel<PaintSettingsPanel>(context, [context, apply_line_style](PaintSettingsPanel& paint) {
        QObject::connect(&paint, &PaintSettingsPanel::line_style_changed, context, apply_line_style);
    });
    panels->with_panel<ShapeSettingsPanel>(context, [context, apply_line_style](ShapeSettingsPanel& shape) {
        QObject::connect(&shape, &ShapeSettingsPanel::line_style_changed, context, apply_line_style);
    });
    panels->with_panel<NumberSettingsPanel>(context, [context, view, scene](NumberSettingsPanel& number) {
        QObject::connect(&number, &NumberSettingsPanel::next_number_changed, context, [scene](int value) {
            if (CanvasScene* s = scene())
                set_next_number_value(s, value, true);
        });
        // Both pointers are tested before the call because the undo stack is read from the scene;
        // with either gone the style is dropped.
        QObject::connect(&number, &NumberSettingsPanel::style_changed, context, [view, scene](const QString& style) {
            CanvasView* v = view();
            CanvasScene* s = scene();
            if (v && s)
                apply_number_style(style, v, s->undo_stack());
        });
    });
    panels->with_panel<MosaicSettingsPanel>(context, [context, view](MosaicSettingsPanel& mosaic) {
        QObject::connect(&mosaic, &MosaicSettingsPanel::style_changed, context, [view](const QString& style) {
            CanvasView* v = view();
            // The && keeps a null view out of the call, and the log line is written only when the
            // call reports true.
            if (v && apply_mosaic_style(style, v))
                log_debug({"马赛克种类已更新: {style}", {{"style", style}}}, TAG);
        });
        QObject::connect(&mosaic, &MosaicSettingsPanel::block_size_changed, context, [view](int size) {
            CanvasView* v = view();
            if (v && apply_mosaic_block_size(size, v))
                log_debug({"马赛克粒度已更新: {size}", {{"size", size}}}, TAG);
        });
    });
}

// These connect directly instead of through with_panel: the watermark part exists before its panel
// does and passes the panel's changes on as its own signals.
void connect_watermark_styles(ToolbarWatermark* watermark, QObject* context, const ToolbarStyleTarget& target)
{
    const auto scene = target.scene;
    QObject::connect(watermark, &ToolbarWatermark::watermark_requested, context, [scene] {
        if (CanvasScene* s = scene())
            add_watermark(s, true);
    });
    QObject::connect(watermark, &ToolbarWatermark::watermark_style_changed, context,
                     [scene](const QString& key, const QVariant& value) {
                         // The map holds a single entry, so a change of one control passes on just
                         // its own key.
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
    // dynamic_cast gives null both for no current item and for an item of another type, so either
    // case returns false with nothing changed.
    auto* arrow = dynamic_cast<ArrowItem*>(view->current_item());
    if (!arrow)
        return false;
    // Must be read before set_arrow_style: taken later, both snapshots would hold the new style
    // and undo would have no old style to restore.
    const QVariantMap before = arrow_state(arrow);
    arrow->set_arrow_style(style);
    const QVariantMap after = arrow_state(arrow);
    // Without a stack the arrow still takes the style and the result is still true; there is just
    // no undo step.
    if (CommandUndoStack* stack = scene->undo_stack())
        stack->push(new EditItemCommand(make_item_lease(arrow), before, after, QStringLiteral("修改箭头样式")));
    arrow->update();
    log_debug({"箭头样式已更新: {style}", {{"style", style}}}, TAG);
    return true;
}

void connect_drawing_style(ToolbarPanels& panels, QObject* context, const DrawingStyleSinks& sinks)
{
    connect_style_panel<PaintSettingsPanel>(panels, context, sinks);
    connect_style_panel<ShapeSettingsPanel>(panels, context, sinks);
    connect_style_panel<ArrowSettingsPanel>(panels, context, sinks);
    connect_style_panel<NumberSettingsPanel>(panels, context, sinks);
    panels.with_panel<TextSettingsPanel>(context, [context, sinks](TextSettingsPanel& text) {
        connect_sink(text, &TextSettingsPanel::color_changed, context, sinks.color);
    });
    // The mosaic panel shares only its size, which goes to the width sink; its block size and
    // style are wired in connect_shape_styles.
    panels.with_panel<MosaicSettingsPanel>(context, [context, sinks](MosaicSettingsPanel& mosaic) {
        connect_sink(mosaic, &MosaicSettingsPanel::size_changed, context, sinks.width);
    });
}

// Both pointers must be non-null. Each call adds a further set of connections, so calling twice
// with one context would apply every change twice, for example two undo steps for one arrow style.
void connect_toolbar_styles(ToolbarPanels* panels, ToolbarWatermark* watermark, QObject* context,
                            const ToolbarStyleTarget& target)
{
    connect_text_styles(panels, context, target);
    connect_shape_styles(panels, context, target);
    connect_watermark_styles(watermark, context, target);
}

} // namespace velqa
