#pragma once
// The recognised image beside the result: zoomed to fit or freely, panned by dragging, with
// translucent highlights over the places the user selected in the text or table and the
// recognised text selectable on the image itself. A small toolbar under it shows the size and
// the zoom and copies the image. GUI thread only.

#include "recognition/ocr_text_layout.h"

#include <QGraphicsView>
#include <QImage>
#include <QList>
#include <QPolygonF>
#include <QWidget>

#include <memory>

class QGraphicsPixmapItem;

namespace velqa {

class CaptionLabel;
class PinTextSelection;
class TransparentToolButton;

class OriginalImageView : public QWidget {
    Q_OBJECT
  public:
    enum ZoomMode { FitToWindow = 0, ActualSize = 1, FreeZoom = 2 };
    static constexpr double MIN_SCALE = 0.1;
    static constexpr double MAX_SCALE = 20.0;

    class View;

    explicit OriginalImageView(const QImage& image, QWidget* parent = nullptr);
    ~OriginalImageView() override;

    // The layout is in image coordinates; it replaces any earlier layout and selection.
    void set_text_layout(OcrTextLayout layout);
    void set_highlights(const QList<QPolygonF>& polygons);
    void clear_text_selection();
    const QString& selected_text() const { return selected_text_; }
    const OcrTextLayout& text_layout() const;

    // One image pixel on one device pixel is 1.0.
    double scale() const;
    int zoom_mode() const { return zoom_mode_; }
    QGraphicsView* graphics_view() const;
    const QList<QPolygonF>& highlights() const { return highlights_; }
    void zoom_by(double factor, QPointF viewport_point);
    void toggle_actual_size();

  signals:
    void text_selection_changed();

  private:
    friend class View;

    void build_toolbar();
    void apply_style();
    void fit_to_window();
    void zoom_to(double scale, QPointF viewport_point);
    QPointF viewport_centre() const;
    void update_zoom_controls();
    void copy_image();
    void refresh_selection_report();
    double device_ratio() const;

    CaptionLabel* size_label_ = nullptr;
    TransparentToolButton* zoom_out_button_ = nullptr;
    CaptionLabel* zoom_label_ = nullptr;
    TransparentToolButton* zoom_in_button_ = nullptr;
    TransparentToolButton* fit_toggle_ = nullptr;
    TransparentToolButton* copy_button_ = nullptr;
    QWidget* toolbar_ = nullptr;
    QImage image_;
    View* view_ = nullptr;
    QGraphicsPixmapItem* pixmap_item_ = nullptr;
    std::unique_ptr<PinTextSelection> text_selection_;
    QList<QPolygonF> highlights_;
    QString selected_text_;
    int zoom_mode_ = FitToWindow;
};

// The inner view: the wheel always zooms, a left drag pans, the text selection sees every
// mouse event first.
class OriginalImageView::View : public QGraphicsView {
  public:
    View(QGraphicsScene* scene, OriginalImageView* owner);
    ~View() override;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;

  private:
    OriginalImageView* owner_;
    bool panning_ = false;
    QPointF last_pos_;
};

} // namespace velqa
