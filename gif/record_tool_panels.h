#pragma once
// The settings panels of the recording toolbar's drawing tools: pen, shapes (rectangle and
// ellipse), arrow and text, each its own window beside the toolbar. They load and store the
// tools' line, arrow and text settings and announce every style change for the drawing layer.
// GUI thread.

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <map>
#include <memory>
#include <vector>

class QWidget;

namespace velqa {

class ArrowSettingsPanel;
class PaintSettingsPanel;
class RecordBarContext;
class ShapeSettingsPanel;
class TextSettingsPanel;
class ToolController;

class RecordToolPanels : public QObject {
    Q_OBJECT

  public:
    explicit RecordToolPanels(RecordBarContext& context);
    ~RecordToolPanels() override;

    // The panel of a tool; none for a tool without settings (the eraser).
    QWidget* panel(const QString& tool_id) const;
    // The four panel windows.
    std::vector<QWidget*> windows() const;
    bool owns(const QWidget* widget) const;
    // The tool's panel shown and raised beside the toolbar.
    void open(const QString& tool_id);
    void hide_all();
    // The open panels beside the toolbar where it now stands.
    void reposition();
    // The room the tallest panel takes beside the toolbar, with its gap.
    int popup_extra_height() const;
    void apply_scale();
    // The panels show the drawing style of the tool just chosen, without announcing it again.
    void apply_drawing_style(const ToolController* style);

    // Where a panel of size panel goes beside a toolbar at `at` of size `bar` on a screen.
    static QPoint panel_position(QPoint at, QSize bar, QSize panel, bool below, const QRect& screen);

  signals:
    void color_changed(const QColor& color);
    void width_changed(int width);
    void opacity_changed(int opacity);
    void arrow_style_changed(const QString& style);
    void line_style_changed(const QString& style);
    void font_changed(const QFont& font);
    void background_changed(bool on, const QColor& color, int opacity);
    void outline_changed(bool on, const QColor& color, double width);
    void shadow_changed(bool on, const QColor& color);

  private:
    void connect_style_panels();
    void connect_text_panel();
    void load_tool_settings();
    void on_line_style(const QString& style);
    void on_arrow_style(const QString& style);
    void position(QWidget* panel) const;

    RecordBarContext& context_;
    std::unique_ptr<PaintSettingsPanel> paint_panel_;
    std::unique_ptr<ShapeSettingsPanel> shape_panel_;
    std::unique_ptr<ArrowSettingsPanel> arrow_panel_;
    std::unique_ptr<TextSettingsPanel> text_panel_;
    std::map<QString, QWidget*> tool_panels_;
};

} // namespace velqa
