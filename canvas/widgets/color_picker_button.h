#pragma once
// The small button of the tool settings panels that shows the current colour and opens the
// colour dialog: a painted hue ring round the colour (beside a row of preset swatches, whose
// match it marks) or a plain swatch drawn by a style sheet.

#include <QColor>
#include <QConicalGradient>
#include <QList>
#include <QPushButton>

#include <functional>
#include <optional>

namespace velqa {

// What the button needs of a preset swatch of its colour row.
class ColorSwatchMark {
  public:
    virtual ~ColorSwatchMark() = default;
    virtual QString color_name() const = 0;
    virtual void set_selected(bool selected) = 0;
};

// Lets the user pick a colour (initial, parent, title, allow alpha); empty when cancelled.
using ColorChooser = std::function<std::optional<QColor>(const QColor&, QWidget*, const QString&, bool)>;

class ColorPickerButton : public QPushButton {
    Q_OBJECT

  public:
    ColorPickerButton(const QColor& color, bool allow_alpha, int side, bool ring, QWidget* parent = nullptr);

    void set_color(const QColor& color);
    void set_swatches(const QList<ColorSwatchMark*>& swatches);
    QColor color() const { return color_; }
    bool custom_selected() const { return custom_selected_; }
    bool ring() const { return ring_; }

    // The dialog every button opens; the colour tools install theirs, tests a stand-in.
    static void set_color_chooser(ColorChooser chooser);

  signals:
    void color_changed(const QColor& color);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void on_clicked();
    void sync_swatches();
    void refresh_look();
    void apply_swatch_style();
    void paint_ring(QPainter& painter);

    QColor color_;
    bool allow_alpha_;
    bool ring_;
    QList<ColorSwatchMark*> swatches_;
    bool custom_selected_ = false;
};

// A conical gradient through the hues 0 to 360 around centre, starting at 90 degrees.
QConicalGradient hue_gradient(QPointF centre);

} // namespace velqa
