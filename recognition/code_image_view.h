#pragma once
// The scanned image of the barcode result window, fitted into the view and never enlarged,
// with every code outlined in the theme colour and numbered; the hovered code is drawn
// stronger. GUI thread only.

#include "recognition/barcode_reader.h"

#include <QImage>
#include <QTransform>
#include <QWidget>

class QPainter;

namespace velqa {

class CodeImageView : public QWidget {
    Q_OBJECT
  public:
    CodeImageView(const QImage& image, std::vector<BarcodeResult> codes, QWidget* parent = nullptr);

    // Image pixels to view pixels: centred, scaled down to fit, never up.
    QTransform image_transform() const;
    // The first code in result order under a view point, -1 for none.
    int code_at(const QPointF& view_pos) const;
    int hovered_index() const { return hovered_; }
    void set_hovered_index(int index);
    // Outlines these codes instead (a window built while they were being read gets them late).
    void set_codes(std::vector<BarcodeResult> codes);

  signals:
    // On every mouse move: the code under the pointer, -1 for none or when the pointer leaves.
    void hovered(int index);

  protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // The image as the view draws it at its size, kept between paints; false when the view lies
    // between device pixels (a fractional pixel ratio), where only drawing afresh comes out right.
    bool prepare_picture();

    QImage image_;
    QImage picture_; // view-sized, transparent around the image
    bool picture_posted_ = false;
    std::vector<BarcodeResult> codes_;
    int hovered_ = -1;
};

// One numbered disc in the theme colour, centred on centre.
void paint_code_badge(QPainter& painter, const QPointF& centre, int number);

} // namespace velqa
