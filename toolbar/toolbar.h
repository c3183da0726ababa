#pragma once
// The row of tool and action buttons that floats next to an annotation canvas. The capture
// editor uses it as is; the screen-annotation and pin toolbars derive from it. It reports every
// user action by a signal, keeps the tool settings panels beside itself and stores the tools'
// options (never in item edit mode). GUI thread only.

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QIcon>
#include <QMap>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QAbstractButton;
class QGraphicsScene;
class QPushButton;
class QTimer;

namespace velqa {

class ArrowSettingsPanel;
class BaseSettingsPanel;
class BusyRing;
class MosaicSettingsPanel;
class NumberSettingsPanel;
class TextSettingsPanel;
class PaintSettingsPanel;
class ShapeSettingsPanel;
class ToolSettingsManager;
class ToolbarDragHandle;
class ToolbarMoreHandle;
class ToolbarMorePopup;
class TranslationPanel;
class WatermarkSettingsPanel;
struct ToolbarLayoutDefinition;

// What the canvas hands over when it opens a tool's panel: colour (invalid when none),
// stroke width and opacity 0..1.
struct DrawingStyle {
    QColor color;
    double stroke_width = 0;
    double opacity = 1;
};

class Toolbar : public QWidget {
    Q_OBJECT

  public:
    Toolbar(QWidget* parent, const ToolbarLayoutDefinition* definition);
    ~Toolbar() override;

    // Where stored tool options and layouts go; the process-wide manager unless set.
    static void set_settings_manager(ToolSettingsManager* settings);
    static ToolSettingsManager* settings_manager();

    QPushButton* add_button(const QString& id, const QString& icon_path, const char* tooltip, double base_width,
                            std::function<void()> on_click, bool checkable);
    QPushButton* add_tool_button(const QString& id, const QString& icon_path, const char* tooltip, double base_width);

    void set_current_tool(const QString& tool_id, bool toggle);
    const QString& current_tool() const { return current_tool_; }
    void position_near(const QRectF& rect, QWidget* reference);
    void place_popup(QWidget* popup, bool right_aligned);
    void reposition_popups();
    void set_user_moved(bool moved);
    bool user_moved() const { return user_moved_; }
    bool placed_below() const { return placed_below_; }
    void setup_popup_window(QWidget* popup);
    QList<QWidget*> popups() const;
    int panel_reserve_height() const;
    void arrange_buttons(const QStringList& ids);
    // Buttons whose part of the program is not there: shown neither in the row nor in the "more"
    // popup, whatever the stored layout says. Applied at once.
    void withhold_buttons(const QStringList& ids);
    const QStringList& withheld_buttons() const { return withheld_ids_; }

    // Panels and option routing.
    QWidget* ensure_settings_panel(const QString& tool_id);
    void show_tool_panel(const QString& tool_id);
    void open_tool_panel(const QString& tool_id, const DrawingStyle* style, QGraphicsScene* scene);
    void load_panel_settings(const QString& tool_id);
    void hide_settings_panels();
    void set_item_edit_mode(bool on);
    bool item_edit_mode() const { return item_edit_mode_; }
    void set_panels_color(const QColor& color);
    void set_panels_opacity(int opacity);
    void set_panels_stroke_width(int width);
    void set_next_number(int value);
    void set_number_label_options(const std::optional<QVariantMap>& options);
    WatermarkSettingsPanel* watermark_panel();
    // Shows a watermark text in the watermark panel when it exists; time fills the placeholders.
    void set_watermark_text(const QString& text, const QDateTime& time);
    void edit_watermark_text();
    void on_watermark_clicked();
    void set_translation_mode(bool on);
    void toggle_translation_layer();
    void set_translate_busy(bool on);
    void set_translate_progress(int value, int total);
    bool translation_mode() const { return translation_mode_; }
    bool translated_layer_shown() const { return translated_layer_shown_; }

    QAbstractButton* button(const QString& id) const { return buttons_by_id_.value(id); }
    const QStringList& button_ids() const { return button_ids_; }
    const QStringList& more_menu_ids() const { return more_menu_ids_; }
    int scaled_width(const QString& id) const { return scaled_widths_.value(id); }
    int button_height() const { return button_height_; }
    QColor current_color() const { return current_color_; }
    ToolbarDragHandle* drag_handle() const { return drag_handle_; }
    ToolbarMoreHandle* more_handle() const { return more_handle_; }
    ToolbarMorePopup* more_popup() const;
    QTimer* more_popup_timer() const { return more_popup_timer_; }
    PaintSettingsPanel* paint_panel() const { return paint_panel_; }
    ShapeSettingsPanel* shape_panel() const { return shape_panel_; }
    ArrowSettingsPanel* arrow_panel() const { return arrow_panel_; }
    NumberSettingsPanel* number_panel() const { return number_panel_; }
    TextSettingsPanel* text_panel() const { return text_panel_; }
    MosaicSettingsPanel* mosaic_panel() const { return mosaic_panel_; }
    WatermarkSettingsPanel* existing_watermark_panel() const { return watermark_panel_; }
    // The strip of a translation painted over the image, made hidden on first use.
    TranslationPanel* translation_panel();
    const ToolbarLayoutDefinition& definition() const { return *definition_; }
    void layout_more_popup(ToolbarMorePopup* popup, const QList<QAbstractButton*>& buttons, QSize cell);
    QMap<QString, QIcon> layout_dialog_icons() const;

  public slots:
    virtual void apply_layout();
    virtual QWidget* host_widget() const;
    virtual void request_reposition();
    virtual void reset_position();
    virtual void show_more_popup();
    virtual void hide_more_popup();
    virtual void customize_layout();
    void retranslate();
    void on_scale_changed();
    void on_more_hover_changed(bool inside);

  signals:
    void tool_changed(const QString& tool_id);
    void save_clicked();
    void quick_save_clicked();
    void upload_clicked();
    void copy_clicked();
    void pin_clicked();
    void confirm_clicked();
    void cancel_clicked();
    void undo_clicked();
    void redo_clicked();
    void long_screenshot_clicked();
    void screenshot_translate_clicked();
    void text_recognize_clicked();
    void scan_code_clicked();
    void gif_record_clicked();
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
    void watermark_requested();
    void watermark_style_changed(const QString& key, const QVariant& value);
    void watermark_text_changed(const QString& text);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void init_ui();
    void create_buttons();
    void apply_sizes();
    void apply_window_setup(QWidget* widget, bool self) const;
    bool filter_drag_handle(QEvent* event);
    void ensure_more_popup();
    void store_tool_option(const QString& tool, const QString& key, const QVariant& value);
    void reactivate_tool(const QString& tool);
    void update_translation_panel();
    QList<BaseSettingsPanel*> base_panels() const;
    template <typename Panel> Panel* create_panel(Panel*& field);
    void connect_base_panel(BaseSettingsPanel* panel);
    void connect_arrow_panel(ArrowSettingsPanel* panel);
    void on_line_style_changed(const QString& style);
    void on_highlighter_mode_changed(const QString& mode);
    void on_arrow_style_changed(const QString& style);
    void on_next_number_changed(int value);
    void connect_text_panel(TextSettingsPanel* panel);
    void connect_mosaic_panel(MosaicSettingsPanel* panel);
    void on_mosaic_block_size_changed(int size);
    void on_mosaic_draw_mode_changed(const QString& mode);
    void on_mosaic_style_changed(const QString& style);

    const ToolbarLayoutDefinition* definition_;
    QString current_tool_;
    bool item_edit_mode_ = false;
    QColor current_color_ = QColor(255, 0, 0, 255);
    ToolbarDragHandle* drag_handle_ = nullptr;
    ToolbarMoreHandle* more_handle_ = nullptr;
    QHash<QString, QPushButton*> tool_buttons_;
    PaintSettingsPanel* paint_panel_ = nullptr;
    TranslationPanel* translation_panel_ = nullptr;
    ShapeSettingsPanel* shape_panel_ = nullptr;
    ArrowSettingsPanel* arrow_panel_ = nullptr;
    NumberSettingsPanel* number_panel_ = nullptr;
    TextSettingsPanel* text_panel_ = nullptr;
    MosaicSettingsPanel* mosaic_panel_ = nullptr;
    WatermarkSettingsPanel* watermark_panel_ = nullptr;
    BusyRing* busy_ring_ = nullptr;
    QHash<QString, int> scaled_widths_;
    QStringList more_menu_ids_;
    QStringList withheld_ids_;
    bool user_moved_ = false;
    bool translation_mode_ = false;
    bool translated_layer_shown_ = false;
    bool dragging_ = false;
    QPoint drag_offset_;
    bool placed_below_ = true;
    int button_height_ = 0;
    QStringList button_ids_;
    QHash<QString, QAbstractButton*> buttons_by_id_;
    QHash<QString, double> base_widths_;
    QHash<QString, QString> icon_paths_;
    std::vector<std::pair<QPointer<QWidget>, QString>> tooltip_sources_;
    QPointer<ToolbarMorePopup> more_popup_;
    QTimer* more_popup_timer_ = nullptr;
};

} // namespace velqa
