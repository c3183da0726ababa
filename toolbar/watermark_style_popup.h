#pragma once
// The watermark panel's style popup: opacity, size, spacing and angle sliders, the grid lines of
// diamond watermarks and the colour. It shows a style it is handed and reports each edit as a
// (key, value) pair; it keeps no style of its own. GUI thread only.

#include "toolbar/hover_popup.h"

#include <QMap>
#include <QVariant>

class QButtonGroup;
class QLabel;
class QPushButton;
class QSlider;

namespace velqa {

class ColorPickerButton;
class ColorRow;
struct WatermarkStyle;

struct WatermarkSliderSpec {
    const char* key;
    const char* label;
    int minimum;
    int maximum;
};

const std::vector<WatermarkSliderSpec>& watermark_slider_specs();
// The translated label of a grid-line style id, empty for an unknown id.
QString watermark_line_style_label(const QString& id);

class WatermarkStylePopup : public HoverPopup {
    Q_OBJECT

  public:
    explicit WatermarkStylePopup(QWidget* panel);

    void load_style(const WatermarkStyle& style);
    void apply_style() override;
    void retranslate();

    QSlider* slider(const QString& key) const { return sliders_.value(key); }
    QLabel* value_label(const QString& key) const { return value_labels_.value(key); }
    QLabel* name_label(const QString& key) const { return name_labels_.value(key); }
    QPushButton* grid_line_button(const QString& id) const { return grid_buttons_.value(id); }
    QLabel* grid_label() const { return grid_label_; }
    ColorPickerButton* color_button() const { return color_button_; }
    ColorRow* color_row() const { return color_row_; }

  signals:
    void changed(const QString& key, const QVariant& value);

  private:
    static QString style_sheet();
    void on_slider_changed(const QString& key, int value);
    void update_value_label(const QString& key, int value);

    ColorPickerButton* color_button_ = nullptr;
    ColorRow* color_row_ = nullptr;
    QMap<QString, QSlider*> sliders_;
    QMap<QString, QLabel*> value_labels_;
    QMap<QString, QLabel*> name_labels_;
    QString layout_ = QStringLiteral("tile");
    QLabel* grid_label_ = nullptr;
    QButtonGroup* grid_group_ = nullptr;
    QMap<QString, QPushButton*> grid_buttons_;
};

} // namespace velqa
