#pragma once
// The save dialog's image area: the image as it will be written (scaled to the target size and,
// for lossy formats, decoded from the encoded bytes), fitted on open and on resize, zoomed by
// the wheel about the mouse, panned by dragging, and in the compare mode the unencoded image
// left and the encoded one right of a draggable divider.
// GUI thread only.

#include <QImage>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QWidget>

class QPainter;

namespace velqa {

class SavePreviewView : public QWidget {
    Q_OBJECT
  public:
    enum class Mode { Source = 0, Encoded = 1, Split = 2 };

    explicit SavePreviewView(QWidget* parent = nullptr);
    ~SavePreviewView() override;

    void set_image(const QImage& image);
    void set_source_image(const QImage& image);
    void set_encoded_image(const QImage& image);
    void set_mode(Mode mode);
    void set_estimating(bool estimating);
    void set_top_reserve(int reserve);

    void fit_to_view();
    void clamp_offset();
    QRectF view_rect() const;
    double split_x() const;
    bool hit_split_handle(const QPointF& point) const;
    void update_cursor(const QPointF& point);

    const QImage& shown_image() const { return image_; }
    const QImage& encoded_image() const { return encoded_; }
    Mode mode() const { return mode_; }
    double zoom() const { return zoom_; }
    QPointF offset() const { return offset_; }
    bool fit_mode() const { return fit_; }
    double split_ratio() const { return split_ratio_; }
    bool estimating() const { return estimating_; }

  signals:
    void zoom_changed(double zoom);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void paint_split(QPainter& painter, const QRectF& target, const QImage& source, const QImage& encoded,
                     bool smooth_source);

    QImage image_;
    QImage encoded_;
    QImage source_;
    Mode mode_ = Mode::Source;
    double zoom_ = 1.0;
    QPointF offset_{0, 0};
    bool fit_ = true;
    double split_ratio_ = 0.5;
    bool estimating_ = false;
    int top_reserve_ = 0;
    int drag_ = 0;
    QPointF press_point_;
    QPointF press_offset_;
    QPixmap checker_;
};

// A dark rounded badge of white text whose top edge is at anchor.y; its left edge is anchor.x,
// or its right edge when right_aligned.
void draw_preview_badge(QPainter& painter, QPointF anchor, bool right_aligned, const QString& text);

} // namespace velqa
