#pragma once
// The capture editor's border-and-shadow effect: the on/off state behind the selection panel's
// toggle button, its stored settings, the popup that adjusts it, the export hook that enlarges
// every exported image and the live preview on the mask overlay. GUI thread only.

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRectF>

#include <functional>

class QAbstractButton;
class QPaintEvent;
class QWidget;

namespace velqa {

class BorderShadowPopup;
class MaskOverlayWidget;
class SelectionModel;
class ToolSettingsManager;

// What the effect needs of the selection export: adding an image hook (which answers its id) and
// removing it again. Hooks run in the order they were added.
struct ExportHookList {
    using Hook = std::function<QImage(const QImage&, const QRectF&)>;
    std::function<int(Hook)> add;
    std::function<void(int)> remove;

    // Over any service with add_export_hook and remove_export_hook.
    template <typename Service> static ExportHookList of(Service* service)
    {
        return {[service](Hook hook) { return service->add_export_hook(std::move(hook)); },
                [service](int id) { service->remove_export_hook(id); }};
    }
};

// The corner radius the rounded-corner effect applies now; 0 while that effect is off.
using CornerRadiusSource = std::function<int()>;

class BorderShadowLogic : public QObject {
    Q_OBJECT

  public:
    // settings may be null (nothing is read or stored); corner_radius may be empty (radius 0).
    BorderShadowLogic(QWidget* parent, QAbstractButton* toggle, MaskOverlayWidget* overlay, ExportHookList export_hooks,
                      SelectionModel* selection, ToolSettingsManager* settings, CornerRadiusSource corner_radius);

    void set_enabled(bool on);
    // Removes both hooks and the popup; the owner calls it while the export service still lives.
    void shutdown();

    QImage export_hook(const QImage& image) const;
    void paint_preview(QPaintEvent* event);

    bool enabled() const { return enabled_; }
    const QString& mode() const { return mode_; }
    int size() const { return size_; }
    const QString& shadow_color() const { return shadow_color_; }
    const QString& border_color() const { return border_color_; }
    bool persist() const { return persist_; }
    bool preview() const { return preview_; }
    BorderShadowPopup* popup() const;
    QColor current_color() const;
    int corner_radius() const;

  public slots:
    void on_mode_changed(const QString& mode);
    void on_size_changed(int size);
    void on_shadow_color_changed(const QString& color);
    void on_border_color_changed(const QString& color);
    void on_persist_changed(bool persist);
    void on_popup_visibility_changed(bool visible);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void load_settings();
    void set_up_popup();
    void store(const char* path, const QVariant& value) const;
    void repaint_overlay() const;

    QPointer<QAbstractButton> toggle_;
    QPointer<MaskOverlayWidget> overlay_;
    ExportHookList export_hooks_;
    SelectionModel* selection_;
    ToolSettingsManager* settings_;
    CornerRadiusSource corner_radius_;
    bool enabled_ = false;
    QString mode_ = QStringLiteral("border");
    int size_ = 21;
    QString shadow_color_ = QStringLiteral("#0078FF");
    QString border_color_ = QStringLiteral("#FF0000");
    bool persist_ = false;
    bool preview_ = false;
    QPointer<BorderShadowPopup> popup_;
    int preview_hook_ = 0;
    int export_hook_ = 0;
    bool shut_down_ = false;
};

} // namespace velqa
