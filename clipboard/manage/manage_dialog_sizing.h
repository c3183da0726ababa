#pragma once
// The clipboard manage dialog and its content forms follow the dialog scale, not the interface
// scale. The one-scale-less forms read DialogScaleManager; the others take the factor
// (percent / 100) so callers that already hold it, and tests, need not touch the manager.

#include <QSize>

class QWidget;

namespace velqa::clipboard {

// The dialog's size on a screen's available area: its minimum, and the default size until the
// user resized the dialog; a size the user chose is kept, within the area.
class ManageWindowSizing {
  public:
    void fit(QWidget& window, const QSize& available);

  private:
    QSize last_automatic_size_;
    bool automatic_size_recorded_ = false;
};

// The minimum size for an available screen area in device pixels: never larger than the area.
QSize manage_dialog_minimum_size(int available_width, int available_height);
QSize manage_dialog_minimum_size(int available_width, int available_height, double scale);
// The size the dialog takes when the user has not resized it: 1200 × 760 design pixels on a
// 1920 × 1032 area, growing with larger screens up to 1280 × 900; within the area and at least
// the minimum.
QSize manage_dialog_default_size(int available_width, int available_height);
QSize manage_dialog_default_size(int available_width, int available_height, double scale);

// Design lengths of the forms in device pixels; 0 stays 0, any other length is at least 1.
int form_px(int length);
int form_px(int length, double scale);
// Horizontal margins (left and right).
int form_px_x(int length);
int form_px_x(int length, double scale);
// Vertical margins (top and bottom).
int form_px_y(int length);
int form_px_y(int length, double scale);

} // namespace velqa::clipboard
