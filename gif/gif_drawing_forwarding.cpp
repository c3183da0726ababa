/*
 * Connects each style signal of the recording panels to the drawing view that exists when the
 * signal fires. Colour, width and opacity go both to the style for new items and to the selection,
 * while text and arrow settings reach only the current item, and only if it has the matching type.
 * Without a view a change is dropped, not kept for later.
 */
#include "gif/gif_drawing_forwarding.h"

#include "canvas/canvas_scene.h"
#include "canvas/gif_drawing_scene.h"
#include "canvas/gif_drawing_view.h"
#include "canvas/items/arrow_item.h"
#include "canvas/items/text_item.h"
#include "canvas/tools/tool_controller.h"
#include "gif/record_tool_panels.h"

namespace velqa {

namespace {

// Gives null for a missing view, for no current item and for an item of another type, so callers
// need one test for all three.
template <typename Item> Item* current_as(GifDrawingView* view)
{
    return view ? dynamic_cast<Item*>(view->current_item()) : nullptr;
}

} // namespace

// The panels are sender and context of every connection, so the connections end with them. Each
// lambda keeps its own copy of the view function; whatever that function captures must stay valid
// as long as the panels do.
void forward_drawing_style(RecordToolPanels* panels, std::function<GifDrawingView*()> view)
{
    QObject::connect(panels, &RecordToolPanels::color_changed, panels, [view](const QColor& colour) {
        GifDrawingView* v = view();
        if (!v)
            return;
        // The empty optionals stand for width and opacity, which this change does not set.
        v->gif_scene()->tool_controller()->apply_style(colour, std::nullopt, std::nullopt);
        v->apply_style_to_selection(colour, std::nullopt, std::nullopt);
        if (auto* text = current_as<TextItem>(v))
            text->setDefaultTextColor(colour);
    });
    QObject::connect(panels, &RecordToolPanels::width_changed, panels, [view](int width) {
        GifDrawingView* v = view();
        if (!v)
            return;
        v->gif_scene()->tool_controller()->apply_style(std::nullopt, width, std::nullopt);
        v->apply_style_to_selection(std::nullopt, width, std::nullopt);
    });
    QObject::connect(panels, &RecordToolPanels::opacity_changed, panels, [view](int opacity) {
        GifDrawingView* v = view();
        if (!v)
            return;
        // The panel counts opacity in steps up to 255 while the style takes a fraction: 51 becomes
        // 0.2 and 255 becomes 1.0.
        v->gif_scene()->apply_style(std::nullopt, std::nullopt, opacity / 255.0);
        v->apply_style_to_selection(std::nullopt, std::nullopt, opacity / 255.0);
    });
    // This and the other text handlers change the current text item alone; nothing is handed to
    // the tool controller from here.
    QObject::connect(panels, &RecordToolPanels::font_changed, panels, [view](const QFont& font) {
        if (auto* text = current_as<TextItem>(view()))
            text->setFont(font);
    });
    QObject::connect(panels, &RecordToolPanels::background_changed, panels,
                     [view](bool on, const QColor& colour, int opacity) {
                         if (auto* text = current_as<TextItem>(view()))
                             text->set_background(on, colour, double(opacity));
                     });
    QObject::connect(panels, &RecordToolPanels::outline_changed, panels,
                     [view](bool on, const QColor& colour, double width) {
                         if (auto* text = current_as<TextItem>(view()))
                             text->set_outline(on, colour, QVariant(width));
                     });
    QObject::connect(panels, &RecordToolPanels::shadow_changed, panels, [view](bool on, const QColor& colour) {
        if (auto* text = current_as<TextItem>(view()))
            text->set_shadow(on, colour);
    });
    QObject::connect(panels, &RecordToolPanels::arrow_style_changed, panels, [view](const QString& style) {
        if (auto* arrow = current_as<ArrowItem>(view())) {
            arrow->set_arrow_style(style);
            // Asks for a repaint once the new style is set.
            arrow->update();
        }
    });
    QObject::connect(panels, &RecordToolPanels::line_style_changed, panels, [view](const QString& style) {
        if (GifDrawingView* v = view())
            v->apply_line_style(style);
    });
}

} // namespace velqa
