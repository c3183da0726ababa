#pragma once
// The custom-colour button of a colour row: a swatch of its colour inside a hue ring. A click
// opens the colour chooser; it marks the preset swatch of its colour, or itself when none
// matches. GUI thread only.

#include <QColor>
#include <QList>
#include <QPushButton>

namespace velqa {

class ColorSwatch;

class ColorPickerButton : public QPushButton {
    Q_OBJECT

  public:
    ColorPickerButton(const QColor& color, bool show_alpha, int side, bool flat, bool hover_aware,
                      QWidget* parent = nullptr);

    QColor color() const { return color_; }
    bool shows_selected() const { return selected_; }
    void set_color(const QColor& color);
    void set_swatches(const QList<ColorSwatch*>& swatches);

  signals:
    void color_changed(const QColor& color);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void choose();
    void mark_swatches();

    QColor color_;
    bool show_alpha_;
    bool selected_ = false;
    QList<ColorSwatch*> swatches_;
};

} // namespace velqa
