#pragma once
// The tool settings panels of a toolbar: which panel serves which tool, making, showing and
// filling them (the watermark's through its own part), and routing their changes to the canvas (signals) and to the
// tools' stored options (never in item edit mode). The panels are windows beside the row, children
// of the row's parent. GUI thread.

#include <QColor>
#include <QFont>
#include <QObject>
#include <QVariantMap>

#include <optional>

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

class ToolbarPanels : public QObject {
    Q_OBJECT

  public:
    // watermark: the part whose panel serves the watermark tool.
    ToolbarPanels(ToolbarContext& context, ToolbarWatermark& watermark, QObject* parent);

    QWidget* ensure_settings_panel(const QString& tool_id);
    void show_tool_panel(const QString& tool_id);
    void open_tool_panel(const QString& tool_id, const DrawingStyle* style, QGraphicsScene* scene);
    void load_panel_settings(const QString& tool_id);
    void hide_settings_panels();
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

  signals:
    void color_changed(const QColor& color);
    void number_style_changed(const QString& style);
    void stroke_width_changed(int width);
    void opacity_changed(int opacity);
    void number_next_changed(int value);
    void text_font_changed(const QFont& font);
    void text_color_changed(const QColor& color);
    void text_outline_changed(bool enabled, const QColor& color, double width);
    void text_shadow_changed(bool enabled, const QColor& color);
    void text_background_changed(bool enabled, const QColor& color, int opacity);
    void arrow_style_changed(const QString& style);
    void mosaic_style_changed(const QString& style);
    void mosaic_block_size_changed(int size);
    void line_style_changed(const QString& style);
    void highlighter_mode_changed(const QString& mode);

  private:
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
    void on_next_number_changed(int value);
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
};

} // namespace velqa
