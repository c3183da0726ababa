#pragma once
// The colour row of the tool panels: the custom-colour button followed by the preset swatches,
// and the swatch itself. GUI thread only.

#include "canvas/widgets/color_picker_button.h"

#include <QPushButton>

#include <functional>

namespace velqa {

class ColorSwatch : public QPushButton, public ColorSwatchMark {
    Q_OBJECT

  public:
    ColorSwatch(const QString& color_text, QWidget* parent = nullptr);

    const QString& color_text() const { return color_text_; }
    QColor color() const { return color_; }
    bool is_selected() const { return selected_; }
    QString color_name() const override { return color_text_; }
    void set_selected(bool selected) override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString color_text_;
    QColor color_;
    bool selected_ = false;
};

class ColorRow : public QWidget {
    Q_OBJECT

  public:
    ColorRow(ColorPickerButton* button, const QStringList& colors, std::function<void(const QString&)> pick,
             QWidget* parent = nullptr);

    void apply_scale();
    const QList<ColorSwatch*>& swatches() const { return swatches_; }

  private:
    ColorPickerButton* button_;
    QList<ColorSwatch*> swatches_;
};

} // namespace velqa
