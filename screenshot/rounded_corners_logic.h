#pragma once
// Rounded corners of the capture, in three places at once: the selection's frame is drawn
// rounded, the mask dims the corners that are cut off, and every export has transparent corners.
// The switch and the radius (chosen on RoundedSliderPopup) are stored settings. GUI thread.

#include <QImage>
#include <QObject>
#include <QPointer>

class QAbstractButton;
class QPainter;

namespace velqa {

class ExportService;
class MaskOverlayWidget;
class RoundedSliderPopup;
class SelectionItem;
class SelectionModel;
class ToolSettingsManager;

class RoundedCornersLogic : public QObject {
    Q_OBJECT

  public:
    // parent: the screenshot window; settings may be null.
    RoundedCornersLogic(QWidget* parent, QAbstractButton* button, SelectionItem* item, MaskOverlayWidget* mask,
                        ExportService* export_service, SelectionModel* model, ToolSettingsManager* settings);
    ~RoundedCornersLogic() override;

    void set_enabled(bool on);
    void on_radius_changed(int value);
    void uninstall();

    bool enabled() const { return enabled_; }
    int radius() const { return radius_; }
    RoundedSliderPopup* popup() const;

    // The three hooks, callable on their own.
    bool render_selection(QPainter* painter) const;
    void paint_mask_corners() const;
    QImage cut_corners(const QImage& image) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void install_render_hook();
    void install_mask_hook();
    void install_export_hook();
    void store(const QString& path, const QVariant& value) const;
    void repaint_selection() const;

    QPointer<QAbstractButton> button_;
    SelectionItem* item_;
    QPointer<MaskOverlayWidget> mask_;
    ExportService* export_;
    SelectionModel* model_;
    ToolSettingsManager* settings_;
    bool enabled_ = false;
    int radius_ = 16;
    QPointer<RoundedSliderPopup> popup_;
    int mask_hook_id_ = 0;
    int export_hook_id_ = 0;
    bool render_hook_installed_ = false;
};

} // namespace velqa
