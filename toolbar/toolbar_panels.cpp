/*
 * Makes, fills, shows and hides the settings panels that belong to the toolbar's drawing tools. A
 * tool id is mapped to a panel kind, ensure_settings_panel makes that panel on first use, and
 * show_tool_panel hides the others, loads the stored settings and places it by the row. Changes
 * made in a panel come back as signals and are written to the tool settings, unless
 * item_edit_mode_ is on. Setters that address several panels reach just those already made. The
 * watermark panel is owned by ToolbarWatermark and is only asked for here.
 */
#include "toolbar/toolbar_panels.h"

#include "canvas/canvas_host.h"
#include "canvas/canvas_scene.h"
#include "canvas/canvas_view.h"
#include "canvas/items/numbering.h"
#include "canvas/items/watermark_item.h"
#include "canvas/tools/tool_controller.h"
#include "settings/tool_settings_manager.h"
#include "toolbar/arrow_settings_panel.h"
#include "toolbar/line_style_panels.h"
#include "toolbar/mosaic_settings_panel.h"
#include "toolbar/number_settings_panel.h"
#include "toolbar/text_settings_panel.h"
#include "toolbar/toolbar_context.h"
#include "toolbar/toolbar_watermark.h"
#include "toolbar/watermark_settings_panel.h"
#include "ui/ui_scale_manager.h"

#include <QPushButton>

namespace velqa {

namespace {

ToolbarPanel panel_kind(const QString& tool)
{
    const ToolbarButton* button = find_toolbar_button(tool);
    // An id without a button counts as a tool without a panel, so callers need no separate check.
    return button != nullptr ? button->panel : ToolbarPanel::none;
}

} // namespace

ToolbarPanels::ToolbarPanels(ToolbarContext& context, ToolbarWatermark& watermark, QObject* parent)
    : QObject(parent), context_(context), watermark_(watermark)
{
}

// Looks up a panel without making it, so null means "not made yet". The watermark kind gives null
// even when its panel exists, because ToolbarWatermark holds that one.
QWidget* ToolbarPanels::made_panel(ToolbarPanel kind) const
{
    switch (kind) {
    case ToolbarPanel::paint:
        return paint_panel_;
    case ToolbarPanel::shape:
        return shape_panel_;
    case ToolbarPanel::arrow:
        return arrow_panel_;
    case ToolbarPanel::number:
        return number_panel_;
    case ToolbarPanel::text:
        return text_panel_;
    case ToolbarPanel::mosaic:
        return mosaic_panel_;
    case ToolbarPanel::none:
    case ToolbarPanel::watermark:
        break;
    }
    return nullptr;
}

void ToolbarPanels::wire_waiting(ToolbarPanel kind, QWidget* panel)
{
    std::vector<Waiting> ready;
    // One pass sorts the waiting callbacks: those whose context object is gone are dropped, those
    // for other kinds stay, and the matching ones are moved to ready and erased.
    std::erase_if(waiting_, [&](Waiting& waiting) {
        if (waiting.context.isNull())
            return true;
        if (waiting.kind != kind)
            return false;
        ready.push_back(std::move(waiting));
        return true;
    });
    // The callbacks run after waiting_ has been updated, so one that registers another callback
    // doesn't disturb the loop over the list.
    for (const Waiting& waiting : ready)
        waiting.wire(panel);
}

QList<QWidget*> ToolbarPanels::popups() const
{
    QList<QWidget*> list;
    // Lists the panels made so far, including the watermark panel, and never creates one. Hiding,
    // measuring and disconnecting all go through this list, so a new panel kind has to be added
    // here.
    for (QWidget* panel :
         std::initializer_list<QWidget*>{paint_panel_, shape_panel_, arrow_panel_, number_panel_, text_panel_,
                                         mosaic_panel_, watermark_.existing_watermark_panel()}) {
        if (panel != nullptr)
            list.append(panel);
    }
    return list;
}

int ToolbarPanels::panel_reserve_height() const
{
    const QList<QWidget*> list = popups();
    if (list.isEmpty())
        return 0;
    int tallest = 0;
    for (QWidget* popup : list)
        tallest = std::max(tallest, popup->sizeHint().height());
    // Room for the tallest panel made so far plus a gap: size hints of 80 and 120 give 120 +
    // ui_px(5). The figure can grow when another panel is made.
    return tallest + ui_px(5);
}

void ToolbarPanels::refresh_style()
{
    // base_panels covers paint, shape and number; the remaining panels have to be refreshed one by
    // one below.
    for (BaseSettingsPanel* panel : base_panels())
        panel->refresh_style();
    if (arrow_panel_ != nullptr)
        arrow_panel_->apply_scale();
    if (text_panel_ != nullptr)
        text_panel_->apply_scale();
    if (mosaic_panel_ != nullptr)
        mosaic_panel_->apply_scale();
    if (WatermarkSettingsPanel* watermark = watermark_.existing_watermark_panel())
        watermark->refresh_style();
}

void ToolbarPanels::retranslate()
{
    if (text_panel_ != nullptr)
        text_panel_->retranslate();
    if (mosaic_panel_ != nullptr)
        mosaic_panel_->retranslate();
    if (WatermarkSettingsPanel* watermark = watermark_.existing_watermark_panel())
        watermark->retranslate();
}

QList<BaseSettingsPanel*> ToolbarPanels::base_panels() const
{
    QList<BaseSettingsPanel*> list;
    // The arrow panel isn't in this list, which is why the colour, opacity and width setters
    // address it separately.
    for (BaseSettingsPanel* panel :
         std::initializer_list<BaseSettingsPanel*>{paint_panel_, shape_panel_, number_panel_}) {
        if (panel != nullptr)
            list.append(panel);
    }
    return list;
}

template <typename Panel> Panel* ToolbarPanels::create_panel(Panel*& field)
{
    // The field is taken by reference and set first, so popups() already includes the panel while
    // it is being set up.
    field = new Panel(context_.popup_parent());
    context_.setup_popup_window(field);
    field->hide();
    return field;
}

void ToolbarPanels::connect_base_panel(BaseSettingsPanel* panel)
{
    // The colour is just remembered here; this connection stores nothing in the settings.
    connect(panel, &BaseSettingsPanel::color_changed, this, [this](const QColor& color) { current_color_ = color; });
}

void ToolbarPanels::connect_mosaic_panel(MosaicSettingsPanel* panel)
{
    connect(panel, &MosaicSettingsPanel::draw_mode_changed, this, &ToolbarPanels::on_mosaic_draw_mode_changed);
    connect(panel, &MosaicSettingsPanel::style_changed, this, &ToolbarPanels::on_mosaic_style_changed);
    connect(panel, &MosaicSettingsPanel::block_size_changed, this, &ToolbarPanels::on_mosaic_block_size_changed);
}

void ToolbarPanels::connect_arrow_panel(ArrowSettingsPanel* panel)
{
    connect(panel, &ArrowSettingsPanel::color_changed, this, [this](const QColor& color) { current_color_ = color; });
    connect(panel, &ArrowSettingsPanel::arrow_style_changed, this, &ToolbarPanels::on_arrow_style_changed);
}

// Returns the panel for a tool, making and wiring it on the first call; later calls return the
// same one. Tools that share a kind share the panel, so opening the ellipse after the rectangle
// creates nothing new. Null means that the tool has no panel.
QWidget* ToolbarPanels::ensure_settings_panel(const QString& tool_id)
{
    bool created = false;
    QWidget* panel = nullptr;
    switch (panel_kind(tool_id)) {
    case ToolbarPanel::none:
        return nullptr;
    case ToolbarPanel::paint:
        if (paint_panel_ == nullptr) {
            create_panel(paint_panel_);
            connect_base_panel(paint_panel_);
            connect(paint_panel_, &PaintSettingsPanel::line_style_changed, this, &ToolbarPanels::on_line_style_changed);
            connect(paint_panel_, &PaintSettingsPanel::highlighter_mode_changed, this,
                    &ToolbarPanels::on_highlighter_mode_changed);
            // A new panel starts with the pen's stored line style, or "solid" if none is stored,
            // even when another tool caused it to be made; load_panel_settings sets the tool's own
            // values later.
            if (ToolSettings* pen = context_.settings()->find_tool_settings(QStringLiteral("pen")))
                paint_panel_->set_line_style(
                    pen->value(QStringLiteral("line_style"), QStringLiteral("solid")).toString());
            created = true;
        }
        panel = paint_panel_;
        break;
    case ToolbarPanel::shape:
        if (shape_panel_ == nullptr) {
            create_panel(shape_panel_);
            connect_base_panel(shape_panel_);
            connect(shape_panel_, &ShapeSettingsPanel::line_style_changed, this, &ToolbarPanels::on_line_style_changed);
            created = true;
        }
        panel = shape_panel_;
        break;
    case ToolbarPanel::arrow:
        if (arrow_panel_ == nullptr) {
            create_panel(arrow_panel_);
            connect_arrow_panel(arrow_panel_);
            created = true;
        }
        panel = arrow_panel_;
        break;
    case ToolbarPanel::number:
        if (number_panel_ == nullptr) {
            create_panel(number_panel_);
            // Stored as a QWidget*, the type that a reader of the property has to ask for.
            number_panel_->setProperty("owner_toolbar", QVariant::fromValue<QWidget*>(&context_.row));
            connect_base_panel(number_panel_);
            created = true;
        }
        panel = number_panel_;
        break;
    case ToolbarPanel::text:
        if (text_panel_ == nullptr) {
            create_panel(text_panel_);
            text_panel_->setProperty("owner_toolbar", QVariant::fromValue<QWidget*>(&context_.row));
            connect_text_panel(text_panel_);
            created = true;
        }
        panel = text_panel_;
        break;
    case ToolbarPanel::mosaic:
        if (mosaic_panel_ == nullptr) {
            create_panel(mosaic_panel_);
            connect_mosaic_panel(mosaic_panel_);
            created = true;
        }
        panel = mosaic_panel_;
        break;
    case ToolbarPanel::watermark:
        // Asked before watermark_panel(), since afterwards it could no longer be told whether the
        // panel is new.
        created = watermark_.existing_watermark_panel() == nullptr;
        panel = watermark_.watermark_panel();
        break;
    }
    if (created) {
        wire_waiting(panel_kind(tool_id), panel);
        // A panel made while an item is being edited has missed the earlier call, so the current
        // mode is applied again to disable its buttons where needed.
        set_item_edit_mode(item_edit_mode_);
        context_.frame.request_reposition();
    }
    return panel;
}

// Shows the panel of a tool and hides all others. For a tool without a panel it amounts to hiding
// everything.
void ToolbarPanels::show_tool_panel(const QString& tool_id)
{
    QWidget* panel = ensure_settings_panel(tool_id);
    for (QWidget* popup : popups()) {
        if (popup != panel)
            popup->hide();
    }
    // The paint panel serves several tools, so its parts are switched on each showing: line style
    // for the pen alone, mode buttons for the highlighter alone, and neither width nor colour for
    // the spotlight.
    if (paint_panel_ != nullptr && panel_kind(tool_id) == ToolbarPanel::paint) {
        paint_panel_->set_line_style_visible(tool_id == QLatin1String("pen"));
        paint_panel_->set_mode_buttons_visible(tool_id == QLatin1String("highlighter"));
        paint_panel_->set_width_visible(tool_id != QLatin1String("spotlight"));
        paint_panel_->set_color_row_visible(tool_id != QLatin1String("spotlight"));
    }
    load_panel_settings(tool_id);
    if (panel == nullptr)
        return;
    panel->show();
    panel->raise();
    context_.frame.place_popup(panel, false);
    // Raised last, so the toolbar row stays above the panel that was just raised.
    context_.row.raise();
}

void ToolbarPanels::load_panel_settings(const QString& tool_id)
{
    // The branches below use the panel pointers unchecked. They rely on this call and on the
    // button table giving each of these ids the matching panel kind.
    ensure_settings_panel(tool_id);
    ToolSettings* settings = context_.settings()->find_tool_settings(tool_id);
    if (settings == nullptr)
        return;
    auto text = [settings](const char* key) { return settings->value(QString::fromLatin1(key)).toString(); };
    if (tool_id == QLatin1String("text")) {
        text_panel_->load_settings();
    } else if (tool_id == QLatin1String("pen")) {
        paint_panel_->set_line_style(text("line_style"));
    } else if (tool_id == QLatin1String("highlighter")) {
        // The paint panel may still show the pen's values, so both of the highlighter's settings
        // are loaded.
        paint_panel_->set_line_style(text("line_style"));
        paint_panel_->set_highlighter_mode(text("draw_mode"));
    } else if (tool_id == QLatin1String("rect") || tool_id == QLatin1String("ellipse")) {
        shape_panel_->set_line_style(text("line_style"));
    } else if (tool_id == QLatin1String("arrow")) {
        arrow_panel_->set_arrow_style(text("arrow_style"));
    } else if (tool_id == QLatin1String("number")) {
        number_panel_->set_style(text("style"));
    } else if (tool_id == QLatin1String("mosaic")) {
        mosaic_panel_->set_draw_mode(text("draw_mode"));
        mosaic_panel_->set_style(text("style"));
        mosaic_panel_->set_block_size(settings->value(QStringLiteral("block_size")));
    } else if (tool_id == QLatin1String("watermark")) {
        watermark_.load_settings();
    }
}

void ToolbarPanels::open_tool_panel(const QString& tool_id, const DrawingStyle* style, QGraphicsScene* scene)
{
    // Leaves item editing first, so that later changes in the panel are stored as tool settings
    // again.
    set_item_edit_mode(false);
    // The panel has to exist before the setters below, which skip panels that haven't been made.
    ensure_settings_panel(tool_id);
    if (style != nullptr) {
        if (style->color.isValid())
            set_panels_color(style->color);
        set_panels_stroke_width(int(round_half_even(style->stroke_width)));
        // Opacity goes from a fraction to the 0 to 255 scale: 0.5 gives 127.5, which rounds half
        // to even to 128. The stroke width is rounded the same way, so 2.5 becomes 2.
        set_panels_opacity(int(round_half_even(style->opacity * 255)));
    }
    // The next number is worked out from the scene, so counting continues from the items already
    // there.
    if (tool_id == QLatin1String("number") && scene != nullptr && number_panel_ != nullptr)
        number_panel_->set_next_number(next_number_value(scene));
    show_tool_panel(tool_id);
}

void ToolbarPanels::hide_settings_panels()
{
    for (QWidget* popup : popups())
        popup->hide();
}

void ToolbarPanels::disconnect_receiver(QObject* receiver)
{
    // Cuts the receiver off in three places: signals of this object, signals of the panels already
    // made, and callbacks waiting for a panel. Without the last step, a panel made later would
    // still be wired to it.
    disconnect(receiver);
    for (QWidget* panel : popups())
        panel->disconnect(receiver);
    std::erase_if(waiting_, [receiver](const Waiting& waiting) { return waiting.context == receiver; });
}

void ToolbarPanels::set_item_edit_mode(bool on)
{
    // Remembered as well as applied, because store_tool_option reads it and panels made later need
    // it. The controls switched off here are the highlighter's mode buttons and the next-number
    // buttons.
    item_edit_mode_ = on;
    if (paint_panel_ != nullptr)
        paint_panel_->mode_buttons()->setEnabled(!on);
    if (number_panel_ != nullptr)
        number_panel_->set_next_buttons_enabled(!on);
}

void ToolbarPanels::set_next_number(int value)
{
    if (number_panel_ != nullptr)
        number_panel_->set_next_number(value);
}

void ToolbarPanels::set_number_label_options(const std::optional<QVariantMap>& options)
{
    if (number_panel_ == nullptr)
        return;
    // The values are filled in before the rows become visible. Without options the old values stay
    // in the hidden rows.
    if (options) {
        const QVariantMap& o = *options;
        number_panel_->set_label_settings(o.value("label_font").toString(), o.value("label_size").toInt(),
                                          o.value("label_outline").toBool(), o.value("label_guide").toBool(),
                                          o.value("arrow_style").toString());
    }
    // Nothing more to do when the rows are already in the wanted state. Otherwise the panel's
    // contents change, and an open panel has to be placed again.
    if (options.has_value() == number_panel_->label_rows_visible())
        return;
    number_panel_->set_label_rows_visible(options.has_value());
    if (number_panel_->isVisible())
        context_.frame.place_popup(number_panel_, false);
}

void ToolbarPanels::set_panels_color(const QColor& color)
{
    // Kept even if no panel exists yet. The text and mosaic panels aren't given this colour.
    current_color_ = color;
    for (BaseSettingsPanel* panel : base_panels())
        panel->set_color(color);
    if (arrow_panel_ != nullptr)
        arrow_panel_->set_color(color);
}

void ToolbarPanels::set_panels_opacity(int opacity)
{
    for (BaseSettingsPanel* panel : base_panels())
        panel->set_opacity(opacity);
    if (arrow_panel_ != nullptr)
        arrow_panel_->set_opacity(opacity);
}

void ToolbarPanels::set_panels_stroke_width(int width)
{
    for (BaseSettingsPanel* panel : base_panels())
        panel->set_size(width);
    if (arrow_panel_ != nullptr)
        arrow_panel_->set_size(width);
    // The mosaic panel takes the width, though it has no part in the shared colour and opacity.
    if (mosaic_panel_ != nullptr)
        mosaic_panel_->set_size(width);
}

void ToolbarPanels::store_tool_option(const QString& tool, const QString& key, const QVariant& value)
{
    // While an item is being edited, a change in the panel concerns that item and must not become
    // the tool's default for new ones.
    if (item_edit_mode_)
        return;
    context_.settings()->update_tool_settings(tool, {{key, value}}, true);
}

// Selects the tool again on the canvas by way of host, view, scene and controller. If one of them
// is missing, nothing happens.
void ToolbarPanels::reactivate_tool(const QString& tool)
{
    auto* host = dynamic_cast<CanvasHost*>(context_.frame.host_widget());
    if (host == nullptr)
        return;
    auto* view = qobject_cast<CanvasView*>(host->host_widget());
    if (view == nullptr || view->canvas_scene() == nullptr)
        return;
    if (ToolController* controller = view->canvas_scene()->tool_controller())
        controller->set_current_tool(tool);
}

void ToolbarPanels::connect_text_panel(TextSettingsPanel* panel)
{
    connect(panel, &TextSettingsPanel::font_changed, this, [this](const QFont& font) {
        // TextSettingsPanel's own save functions don't pass through store_tool_option, so this
        // handler and the three for background, outline and shadow test the edit mode themselves.
        if (!item_edit_mode_)
            TextSettingsPanel::save_font(font);
    });
    connect(panel, &TextSettingsPanel::color_changed, this, [this](const QColor& color) {
        current_color_ = color;
        // name() gives #rrggbb without alpha, so a half-transparent red is stored as #ff0000.
        store_tool_option(QStringLiteral("text"), QStringLiteral("color"), color.name());
    });
    connect(panel, &TextSettingsPanel::background_changed, this, [this](bool on, const QColor& color, int opacity) {
        if (!item_edit_mode_)
            TextSettingsPanel::save_background(on, color, opacity);
    });
    connect(panel, &TextSettingsPanel::outline_changed, this, [this](bool on, const QColor& color, double width) {
        if (!item_edit_mode_)
            TextSettingsPanel::save_outline(on, color, width);
    });
    connect(panel, &TextSettingsPanel::shadow_changed, this, [this](bool on, const QColor& color) {
        if (!item_edit_mode_)
            TextSettingsPanel::save_shadow(on, color);
    });
}

void ToolbarPanels::on_arrow_style_changed(const QString& style)
{
    store_tool_option(QStringLiteral("arrow"), QStringLiteral("arrow_style"), style);
}

void ToolbarPanels::on_mosaic_block_size_changed(int size)
{
    store_tool_option(QStringLiteral("mosaic"), QStringLiteral("block_size"), size);
}

void ToolbarPanels::on_mosaic_draw_mode_changed(const QString& mode)
{
    // store_tool_option has the same test, but the tool must not be selected again during item
    // editing either.
    if (item_edit_mode_)
        return;
    store_tool_option(QStringLiteral("mosaic"), QStringLiteral("draw_mode"), mode);
    // Comes after storing, so whatever the tool reads when it is selected is already the new mode.
    reactivate_tool(QStringLiteral("mosaic"));
}

void ToolbarPanels::on_mosaic_style_changed(const QString& style)
{
    store_tool_option(QStringLiteral("mosaic"), QStringLiteral("style"), style);
}

void ToolbarPanels::on_highlighter_mode_changed(const QString& mode)
{
    // Returns early for the same reason as the mosaic handler: neither the setting nor the active
    // tool may change while an item is edited.
    if (item_edit_mode_)
        return;
    store_tool_option(QStringLiteral("highlighter"), QStringLiteral("draw_mode"), mode);
    reactivate_tool(QStringLiteral("highlighter"));
}

void ToolbarPanels::on_line_style_changed(const QString& style)
{
    // The paint and shape panels share this handler, so the current tool decides whose setting
    // changes: rectangle and ellipse keep separate line styles. With no current tool the pen's is
    // written, and for others, such as the highlighter, the change is not stored.
    const QString tool = context_.current_tool.isEmpty() ? QStringLiteral("pen") : context_.current_tool;
    if (tool == QLatin1String("rect") || tool == QLatin1String("ellipse") || tool == QLatin1String("pen"))
        store_tool_option(tool, QStringLiteral("line_style"), style);
}

} // namespace velqa
