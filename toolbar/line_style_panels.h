/*
 * Declares two panels that edit a pen's line style, width, colour and opacity, and the small
 * interface through which a caller can read or set the style on either. Each panel keeps the
 * current id in a field that follows its combo box. The setters change field and control without
 * emitting; the signals report what the user picks.
 */
#pragma once
// The settings panels that share the line-style vocabulary: the paint panel (pen, highlighter
// with its two drawing modes, spotlight) and the shape panel (rectangle, ellipse).
// GUI thread only.

#include "toolbar/base_settings_panel.h"

class QButtonGroup;
class QComboBox;
class QGraphicsItem;
class QPushButton;

namespace velqa {

class PillComboBox;

// The line-style ids in combo order: "solid", "dashed", "dashed_dense".
const QStringList& line_style_ids();
// Appends to whatever the combo already holds, so a second call on the same combo doubles the
// rows.
void add_line_style_items(QComboBox* combo);
QString line_style_of_combo(const QComboBox* combo);

// A plain class without QObject, so it cannot declare signals; each panel declares
// line_style_changed itself, and connecting to it needs the concrete type.
class LineStylePanel {
  public:
    virtual ~LineStylePanel() = default;
    virtual QString line_style() const = 0;
    virtual void set_line_style(const QString& id) = 0;
};

// The base that derives from QObject has to stay first in the list, as moc requires.
class PaintSettingsPanel : public BaseSettingsPanel, public LineStylePanel {
    Q_OBJECT

  public:
    explicit PaintSettingsPanel(QWidget* parent = nullptr);

    QString line_style() const override { return line_style_; }
    void set_line_style(const QString& id) override;
    const QString& highlighter_mode() const { return highlighter_mode_; }
    void set_highlighter_mode(const QString& mode);
    void set_line_style_visible(bool visible);
    void set_mode_buttons_visible(bool visible);
    void set_width_visible(bool visible);
    void set_color_row_visible(bool visible);
    void load_from_item(QGraphicsItem* item);

    QWidget* mode_buttons() const { return mode_buttons_; }
    QPushButton* freehand_button() const { return freehand_button_; }
    QPushButton* rect_button() const { return rect_button_; }
    PillComboBox* line_style_combo() const { return line_style_combo_; }
    QWidget* color_part() const { return color_part_; }

    void init_ui() override;
    QString panel_style_sheet() const override;
    void apply_scale() override;

  signals:
    void line_style_changed(const QString& id);
    void highlighter_mode_changed(const QString& mode);

  private:
    void set_row_visible(QWidget* widget, bool visible);

    // Agrees with the combo's first row, which QComboBox selects by itself when filled. That
    // happens before init_ui connects the combo, so the field needs the right start value.
    QString line_style_ = QStringLiteral("solid");
    QString highlighter_mode_ = QStringLiteral("freehand");
    // The control pointers are null until init_ui has run. The widgets belong to their Qt parents,
    // so the panel does not delete them.
    QWidget* mode_buttons_ = nullptr;
    QPushButton* freehand_button_ = nullptr;
    QPushButton* rect_button_ = nullptr;
    QButtonGroup* mode_group_ = nullptr;
    PillComboBox* line_style_combo_ = nullptr;
    QWidget* color_part_ = nullptr;
};

class ShapeSettingsPanel : public BaseSettingsPanel, public LineStylePanel {
    Q_OBJECT

  public:
    explicit ShapeSettingsPanel(QWidget* parent = nullptr);

    QString line_style() const override { return line_style_; }
    void set_line_style(const QString& id) override;
    void load_from_item(QGraphicsItem* item);
    PillComboBox* line_style_combo() const { return line_style_combo_; }

    void init_ui() override;
    // default_width has to lie within this range, since it is the size the panel starts with.
    std::pair<int, int> width_range() const override { return {1, 40}; }
    int default_width() const override { return 3; }
    QString panel_style_sheet() const override;
    void apply_scale() override;

  signals:
    void line_style_changed(const QString& id);

  private:
    QString line_style_ = QStringLiteral("solid");
    PillComboBox* line_style_combo_ = nullptr;
};

} // namespace velqa
