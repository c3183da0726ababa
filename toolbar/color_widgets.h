#pragma once
// The pieces of the colour dialog: the saturation/value square, the hue and opacity sliders,
// the round handle they share and the eyedropper glyph. They hold plain values 0..1 and report
// changes by signals. GUI thread only.

#include <QImage>
#include <QWidget>

#include <optional>

namespace velqa {

class ColorSquare : public QWidget {
    Q_OBJECT

  public:
    explicit ColorSquare(QWidget* parent = nullptr);

    void set_sv(double saturation, double value);
    QRectF gradient_rect() const;

    double hue = 0;
    double saturation = 0;
    double value = 1;
    bool dragging = false;

  signals:
    void sv_changed(double saturation, double value);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void set_from_point(QPointF point);

    QImage gradient_;
    double gradient_hue_ = -1;
};

class ColorSlider : public QWidget {
    Q_OBJECT

  public:
    enum Kind { Hue = 0, Opacity = 1 };
    explicit ColorSlider(int kind, QWidget* parent = nullptr);

    void set_value(double value);
    void set_value_silent(double value);
    double value_at(double x) const;

    const int kind;
    double value = 0;
    QColor color = Qt::black;
    bool dragging = false;

  signals:
    void value_changed(double value);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    bool store(double value);
};

void draw_color_handle(QPainter& painter, QPointF centre, double radius, const QColor& fill,
                       const std::optional<QBrush>& checker = std::nullopt);
QPixmap eyedropper_icon_pixmap(int size, const QColor& color);

} // namespace velqa
