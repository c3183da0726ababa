#pragma once
// The base of the stroke-tool settings panels: width and opacity steppers, a separator and the
// colour row. A panel holds the values it shows, reports each user change by a signal and never
// touches the settings; its setters are silent. Derived panels call init_ui from their
// constructors, after their own fields are set. GUI thread only.

#include <QColor>
#include <QWidget>

#include <utility>

class QBoxLayout;
class QHBoxLayout;

namespace velqa {

class ColorPickerButton;
class ColorRow;
class StepperWidget;

class BaseSettingsPanel : public QWidget {
    Q_OBJECT

  public:
    explicit BaseSettingsPanel(QWidget* parent = nullptr);

    QColor color() const { return color_; }
    int size() const { return size_; }
    int opacity() const { return opacity_; }
    StepperWidget* width_stepper() const { return width_stepper_; }
    StepperWidget* opacity_stepper() const { return opacity_stepper_; }
    ColorPickerButton* color_button() const { return color_button_; }
    ColorRow* color_row() const { return color_row_; }

    void set_color(const QColor& color);
    void set_opacity(int opacity);
    void set_size(int size);
    void refresh_style();
    QString translated(const char* source) const;

    virtual void init_ui();
    virtual QString panel_name() const { return QStringLiteral("ArrowSettingsPanel"); }
    virtual QString width_key() const { return QStringLiteral("width"); }
    virtual std::pair<int, int> width_range() const { return {1, 99}; }
    virtual int default_width() const { return 5; }
    virtual const char* width_label() const { return "Line Width"; }
    virtual const char* opacity_label() const { return "Opacity (%)"; }
    virtual void build_width_row(QBoxLayout* layout);
    virtual void build_extra_rows(QBoxLayout* layout);
    virtual QString panel_style_sheet() const;
    virtual void apply_scale();

  signals:
    void color_changed(const QColor& color);
    void size_changed(int size);
    void opacity_changed(int opacity);

  protected:
    QWidget* build_color_row();
    void connect_base_controls();
    void paintEvent(QPaintEvent* event) override;
    QHBoxLayout* row_layout() const;

  private:
    QColor color_ = QColor(255, 0, 0, 255);
    int size_ = 5;
    int opacity_ = 255;
    StepperWidget* width_stepper_ = nullptr;
    StepperWidget* opacity_stepper_ = nullptr;
    ColorPickerButton* color_button_ = nullptr;
    ColorRow* color_row_ = nullptr;
};

} // namespace velqa
