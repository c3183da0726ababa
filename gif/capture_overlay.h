#pragma once
// The thin coloured frame around the recorded rectangle (blue idle, red recording, amber paused).
// Its window lies 4 pixels outside the rectangle on every side; the 3-pixel stroke covers the
// rectangle's outermost pixels, which are not recorded, and the two just outside them. It lets
// every click through; when its owner makes it interactive, its edges and corners can be dragged
// to resize the rectangle, which it reports once when the button is released.

#include <QColor>
#include <QRect>
#include <QWidget>

namespace velqa {

class CaptureOverlay : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kMargin = 4;
    static constexpr int kMinimumSide = 64;

    explicit CaptureOverlay(const QRect& rect, QWidget* parent = nullptr);

    void set_interactive(bool on);
    bool interactive() const { return interactive_; }
    void set_state_colour(bool active, bool paused);
    QColor colour() const { return colour_; }
    void set_rect(const QRect& rect);
    QRect rect_value() const { return rect_; }
    int input_region_writes() const { return input_region_writes_; }

    // The edge under a point of a w × h overlay: "t", "b", "l", "r", "tl", "tr", "bl", "br" or "".
    static QString edge_at(QPoint point, int width, int height);
    // The rectangle after dragging `edge` by delta from `start`, at least 64 × 64.
    static QRect dragged_rect(const QRect& start, const QString& edge, QPoint delta);
    static Qt::CursorShape cursor_for_edge(const QString& edge);

  signals:
    void rect_changed(const QRect& rect);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void apply_input_region();

    QRect rect_;
    bool interactive_ = false;
    QColor colour_;
    QString drag_edge_;
    QPoint press_position_;
    QRect press_rect_;
    int input_region_writes_ = 0;
};

} // namespace velqa
