#pragma once
// The transparent, click-through, always-on-top window that shows the rectangle of a quick
// capture while it is dragged over the live desktop, with the editor's selection frame and
// information panel. It never takes focus or input. GUI thread only.

#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QWidget>

namespace velqa {

class SelectionInfoPanel;
class SelectionItem;
class SelectionModel;
class SelectionOverlayWidget;
class ToolSettingsManager;

// The rectangle from a to b (b itself just outside), within bounds.
QRect drag_region(QPoint a, QPoint b, const QRect& bounds);

class QuickCaptureOverlay : public QWidget {
    Q_OBJECT

  public:
    // settings null: the process-wide ones.
    explicit QuickCaptureOverlay(ToolSettingsManager* settings);
    ~QuickCaptureOverlay() override;

    // Global coordinates.
    void show_drag(QPoint start, QPoint current, const QRect& desktop);
    void hide_drag();
    // Clears the drag's picture for the capture of grabbed (global) that follows; true when the
    // overlay hid. Where a compositor runs it stays shown, drawn clear over the frame, the panel
    // and grabbed, until hide_drag after the capture: the grab then waits until the compositor
    // has painted grabbed after that drawing, which it cannot tell for a window that just hid
    // (the server may paint the root's background there first). Elsewhere it hides.
    bool clear_for_capture(const QRect& grabbed);

    SelectionModel* model() const { return model_; }
    SelectionInfoPanel* info_panel() const { return panel_; }
    bool is_active() const { return active_; }

  protected:
    void hideEvent(QHideEvent* event) override;

  private:
    void end_drag_display();

    ToolSettingsManager* settings_;
    SelectionModel* model_;
    SelectionItem* item_;
    SelectionOverlayWidget* border_;
    SelectionInfoPanel* panel_;
    QRect last_rect_;
    bool frame_removed_ = false;
    bool active_ = false;
    bool cleared_ = false; // drawn clear for a capture since the drag ended
    bool hide_panel_while_dragging_ = false;
    QRectF geometry_;
};

} // namespace velqa
