// How the annotation toolbar's signals reach the controller and the drawing layer.
#include "annotation/annotation_toolbar.h"
#include "annotation/annotation_view.h"
#include "annotation/screen_annotation.h"
#include "annotation/screen_annotation_shortcuts.h"
#include "canvas/canvas_scene.h"
#include "canvas/edit/smart_edit_controller.h"
#include "canvas/items/numbering.h"
#include "canvas/tool_cursor.h"
#include "canvas/tools/number_tool.h"
#include "canvas/tools/tool.h"
#include "canvas/tools/tool_controller.h"
#include "settings/tool_settings_manager.h"
#include "toolbar/arrow_settings_panel.h"
#include "toolbar/line_style_panels.h"
#include "toolbar/number_settings_panel.h"
#include "toolbar/text_settings_panel.h"
#include "toolbar/toolbar_style_wiring.h"

#include <algorithm>
#include <cmath>

namespace velqa {

// Runs once per start, as each start makes a new toolbar, and before start creates a missing view.
// The handlers below therefore look at view_ when a signal arrives, not while connecting.
void ScreenAnnotation::connect_toolbar()
{
    AnnotationToolbar* bar = toolbar_;
    connect(bar, &Toolbar::tool_changed, this, &ScreenAnnotation::on_tool_changed);
    // A button runs the row of screen annotation's commands that its key runs.
    bar->set_button_commands({.run = [this](const QString& button) { run_screen_annotation_button(*this, button); },
                              .face =
                                  [](const QString& button) {
                                      // The shortcut is read from the settings at each call, so a
                                      // button's face follows a changed key without being
                                      // connected again.
                                      return screen_annotation_button_face(button, [](const QString& id) {
                                          return ToolSettingsManager::instance()->inapp_shortcut(id);
                                      });
                                  }});
    connect_style_forwarders();
    connect_text_forwarders();
}

// The color, width and opacity sinks share one pattern: the value is offered to the selection
// first, and if that handles it the drawing style stays untouched. Otherwise it becomes the
// scene's style and is also applied to what is being edited.
void ScreenAnnotation::connect_style_forwarders()
{
    ToolbarPanels* panels = &toolbar_->panels();
    DrawingStyleSinks sinks;
    sinks.color = [this](const QColor& color) {
        if (!view_ || view_->apply_style_to_selection(color, std::nullopt, std::nullopt).handled)
            return;
        view_->canvas_scene()->apply_style(color, std::nullopt, std::nullopt);
        view_->smart_edit()->apply_text_color(color);
    };
    sinks.width = [this](int width) {
        if (!view_ || view_->apply_style_to_selection(std::nullopt, width, std::nullopt).handled)
            return;
        // Held at 1 or more, also with no style at all, so the division below can't be by zero or
        // blow up a tiny width.
        const auto style_width = [this] {
            const ToolController* style = view_->drawing_style();
            return std::max(style != nullptr ? style->width : 1.0, 1.0);
        };
        // Taken before apply_style changes it; read later, the factor would come out as 1 each
        // time.
        const double old_width = style_width();
        view_->canvas_scene()->apply_style(std::nullopt, width, std::nullopt);
        // Edited items scale by the ratio of the widths: from 4 to 6 gives 1.5. A change from 0.5
        // to 1 gives 1, because both count as 1, and nothing is scaled. The new width is read back
        // from the style, so the factor matches what was really set.
        const double factor = style_width() / old_width;
        if (std::abs(factor - 1.0) > 0.000001)
            view_->scale_edited_items(factor);
        view_->tool_cursor()->refresh();
    };
    sinks.opacity = [this](int alpha) {
        // The panel counts in 0 to 255, the items in 0 to 1: 255 gives 1.0 and 51 gives 0.2.
        const double opacity = alpha / 255.0;
        if (!view_ || view_->apply_style_to_selection(std::nullopt, std::nullopt, opacity).handled)
            return;
        view_->canvas_scene()->apply_style(std::nullopt, std::nullopt, opacity);
        view_->apply_opacity_to_edited_items(opacity);
    };
    connect_drawing_style(*panels, this, sinks);
    panels->with_panel<ArrowSettingsPanel>(this, [this](ArrowSettingsPanel& arrow) {
        connect(&arrow, &ArrowSettingsPanel::arrow_style_changed, this, &ScreenAnnotation::apply_arrow_style);
    });
    // Shared by the paint and shape panels. The callbacks capture it by copy, so it stays valid
    // after this method has returned.
    const auto apply_line_style = [this](const QString& style) {
        if (view_)
            view_->apply_line_style(style);
    };
    panels->with_panel<PaintSettingsPanel>(this, [this, apply_line_style](PaintSettingsPanel& paint) {
        connect(&paint, &PaintSettingsPanel::line_style_changed, this, apply_line_style);
        // The signal's arguments are ignored; it just sets the highlighter cursor again.
        connect(&paint, &PaintSettingsPanel::highlighter_mode_changed, this, [this] {
            if (view_)
                view_->tool_cursor()->set_tool(QStringLiteral("highlighter"), true);
        });
    });
    panels->with_panel<ShapeSettingsPanel>(this, [this, apply_line_style](ShapeSettingsPanel& shape) {
        connect(&shape, &ShapeSettingsPanel::line_style_changed, this, apply_line_style);
    });
    panels->with_panel<NumberSettingsPanel>(this, [this](NumberSettingsPanel& number) {
        connect(&number, &NumberSettingsPanel::next_number_changed, this, [this](int next) {
            if (view_)
                set_next_number_value(view_->canvas_scene(), next, true);
        });
        connect(&number, &NumberSettingsPanel::style_changed, this, [this](const QString& style) {
            if (view_)
                apply_number_style(style, view_, view_->canvas_scene()->undo_stack());
        });
    });
}

// Text settings go straight to the smart edit controller, without the scene's apply_style that the
// color, width and opacity sinks use.
void ScreenAnnotation::connect_text_forwarders()
{
    toolbar_->panels().with_panel<TextSettingsPanel>(this, [this](TextSettingsPanel& text) {
        connect(&text, &TextSettingsPanel::font_changed, this, [this](const QFont& font) {
            if (view_)
                view_->smart_edit()->apply_text_font(font);
        });
        connect(&text, &TextSettingsPanel::outline_changed, this, [this](bool on, const QColor& color, double width) {
            if (view_)
                view_->smart_edit()->apply_text_outline(on, color, QVariant(width));
        });
        connect(&text, &TextSettingsPanel::shadow_changed, this, [this](bool on, const QColor& color) {
            if (view_)
                view_->smart_edit()->apply_text_shadow(on, color);
        });
        connect(&text, &TextSettingsPanel::background_changed, this, [this](bool on, const QColor& color, int opacity) {
            if (view_)
                view_->smart_edit()->apply_text_background(on, color, opacity);
        });
    });
}

// The opposite direction to the forwarders: copies the layer's style into the panels. It runs on
// entering drawing mode and on each press in the view, so the panels show the values of the tool
// in use.
void ScreenAnnotation::sync_toolbar_style()
{
    if (!toolbar_ || !view_)
        return;
    const ToolController* style = view_->drawing_style();
    if (style == nullptr)
        return;
    const Tool* tool = style->current_tool();
    // No current tool counts as the cursor, which has no style to show, so the panels keep their
    // last values.
    const QString name = tool != nullptr ? tool->name() : QStringLiteral("cursor");
    if (name == QLatin1String("cursor"))
        return;
    ToolbarPanels& panels = toolbar_->panels();
    panels.set_panels_color(style->color);
    // Both conversions cut off the fraction: a width of 2.7 shows as 2, and an opacity of 0.5
    // gives 127.5 and shows as 127.
    panels.set_panels_stroke_width(int(style->width));
    panels.set_panels_opacity(int(style->opacity * 255));
    // The next number is read from the scene, not from the tool style, so the panel follows the
    // scene's own count.
    if (name == QLatin1String("number"))
        panels.set_next_number(next_number_value(view_->canvas_scene()));
}

} // namespace velqa
