#pragma once
// The tool settings panels of a toolbar: one panel per kind a button row names (toolbar_buttons.h),
// made on its tools' first use (the watermark's through its own part), shown and filled, its
// changes kept as the tools' stored options (never in item edit mode). A caller reaches a tool's
// options through the panel itself (with_panel) and connects to its own signals; nothing here
// relays them. The panels are windows beside the row, children of the row's parent. GUI thread.

#include "toolbar/toolbar_buttons.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

class QGraphicsScene;

namespace velqa {

class ArrowSettingsPanel;
class BaseSettingsPanel;
class MosaicSettingsPanel;
class NumberSettingsPanel;
class PaintSettingsPanel;
class ShapeSettingsPanel;
class TextSettingsPanel;
class ToolbarContext;
class ToolbarWatermark;

// What the canvas hands over when it opens a tool's panel: colour (invalid when none),
// stroke width and opacity 0..1.
struct DrawingStyle {
    QColor color;
    double stroke_width = 0;
    double opacity = 1;
};

// The kind of panel a panel type is, as the button rows name it.
template <typename Panel> constexpr ToolbarPanel panel_kind_of()
{
    if constexpr (std::is_same_v<Panel, PaintSettingsPanel>)
        return ToolbarPanel::paint;
    else if constexpr (std::is_same_v<Panel, ShapeSettingsPanel>)
        return ToolbarPanel::shape;
    else if constexpr (std::is_same_v<Panel, ArrowSettingsPanel>)
        return ToolbarPanel::arrow;
    else if constexpr (std::is_same_v<Panel, NumberSettingsPanel>)
        return ToolbarPanel::number;
    else if constexpr (std::is_same_v<Panel, TextSettingsPanel>)
        return ToolbarPanel::text;
    else if constexpr (std::is_same_v<Panel, MosaicSettingsPanel>)
        return ToolbarPanel::mosaic;
    else
        static_assert(!sizeof(Panel*), "not a tool settings panel");
}

class ToolbarPanels : public QObject {
    Q_OBJECT

  public:
    // watermark: the part whose panel serves the watermark tool.
    ToolbarPanels(ToolbarContext& context, ToolbarWatermark& watermark, QObject* parent);

    QWidget* ensure_settings_panel(const QString& tool_id);
    // Runs wire with the panel of type Panel: at once when it is made, else when its tool first
    // makes it, so a caller connects to the panel's own signals and the panel is still made on
    // first use. The wait ends with context.
    template <typename Panel> void with_panel(QObject* context, std::function<void(Panel&)> wire)
    {
        auto on_panel = [wire = std::move(wire)](QWidget* panel) { wire(*static_cast<Panel*>(panel)); };
        if (QWidget* panel = made_panel(panel_kind_of<Panel>()))
            on_panel(panel);
        else
            waiting_.push_back({panel_kind_of<Panel>(), context, std::move(on_panel)});
    }
    void show_tool_panel(const QString& tool_id);
    void open_tool_panel(const QString& tool_id, const DrawingStyle* style, QGraphicsScene* scene);
    void load_panel_settings(const QString& tool_id);
    void hide_settings_panels();
    // Ends what receiver wired to the panels, and its waits for panels not made yet.
    void disconnect_receiver(QObject* receiver);
    void set_item_edit_mode(bool on);
    void set_panels_color(const QColor& color);
    void set_panels_opacity(int opacity);
    void set_panels_stroke_width(int width);
    void set_next_number(int value);
    void set_number_label_options(const std::optional<QVariantMap>& options);
    QColor current_color() const { return current_color_; }

    // The panels made so far, in the order they are placed.
    QList<QWidget*> popups() const;
    // The room below the row that its tallest panel takes.
    int panel_reserve_height() const;
    PaintSettingsPanel* paint_panel() const { return paint_panel_; }
    ShapeSettingsPanel* shape_panel() const { return shape_panel_; }
    ArrowSettingsPanel* arrow_panel() const { return arrow_panel_; }
    NumberSettingsPanel* number_panel() const { return number_panel_; }
    TextSettingsPanel* text_panel() const { return text_panel_; }
    MosaicSettingsPanel* mosaic_panel() const { return mosaic_panel_; }

    // The scale or theme changed, or the language.
    void refresh_style();
    void retranslate();

  private:
    struct Waiting {
        ToolbarPanel kind;
        QPointer<QObject> context;
        std::function<void(QWidget*)> wire;
    };

    QWidget* made_panel(ToolbarPanel kind) const;
    // Hands a panel just made to the callers that wait for it.
    void wire_waiting(ToolbarPanel kind, QWidget* panel);
    void store_tool_option(const QString& tool, const QString& key, const QVariant& value);
    void reactivate_tool(const QString& tool);
    QList<BaseSettingsPanel*> base_panels() const;
    template <typename Panel> Panel* create_panel(Panel*& field);
    void connect_base_panel(BaseSettingsPanel* panel);
    void connect_arrow_panel(ArrowSettingsPanel* panel);
    void connect_text_panel(TextSettingsPanel* panel);
    void connect_mosaic_panel(MosaicSettingsPanel* panel);
    void on_line_style_changed(const QString& style);
    void on_highlighter_mode_changed(const QString& mode);
    void on_arrow_style_changed(const QString& style);
    void on_mosaic_block_size_changed(int size);
    void on_mosaic_draw_mode_changed(const QString& mode);
    void on_mosaic_style_changed(const QString& style);

    ToolbarContext& context_;
    ToolbarWatermark& watermark_;
    bool item_edit_mode_ = false;
    QColor current_color_ = QColor(255, 0, 0, 255);
    PaintSettingsPanel* paint_panel_ = nullptr;
    ShapeSettingsPanel* shape_panel_ = nullptr;
    ArrowSettingsPanel* arrow_panel_ = nullptr;
    NumberSettingsPanel* number_panel_ = nullptr;
    TextSettingsPanel* text_panel_ = nullptr;
    MosaicSettingsPanel* mosaic_panel_ = nullptr;
    std::vector<Waiting> waiting_;
};

} // namespace velqa
