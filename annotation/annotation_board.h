#pragma once
// The white board that slides in behind the drawings of screen annotation: a plain window of
// one colour under the drawing layer, over every other application. GUI thread.

#include <QColor>
#include <QWidget>

namespace velqa {

class AnnotationBoard : public QWidget {
    Q_OBJECT

  public:
    explicit AnnotationBoard(const QColor& color);

    QColor color() const { return color_; }
    void set_color(const QColor& color);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor color_;
};

} // namespace velqa
