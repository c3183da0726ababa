#pragma once
// The small dark bar that follows the selection: its position in the theme colour and its size,
// and once the selection is confirmed the tool buttons (rounded corners, aspect-ratio lock,
// border and shadow, refresh background). SelectionInfoController wires it to the editor's
// selection; the quick-capture overlay uses the panel with its own wiring. GUI thread only.

#include "screenshot/selection_info_host.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QTimer>
#include <QWidget>

#include <functional>

class QGraphicsView;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpacerItem;

namespace velqa {

class SelectionModel;
class ToolSettingsManager;

// What the panel needs of the view it is placed over.
struct InfoPanelView {
    std::function<QWidget*()> viewport;
    std::function<QPoint(const QPointF&)> map_from_scene;

    static InfoPanelView of(QGraphicsView* view);
};

class SelectionInfoPanel : public QWidget {
    Q_OBJECT

  public:
    SelectionInfoPanel(QWidget* parent, QGraphicsView* view);
    SelectionInfoPanel(QWidget* parent, InfoPanelView view);
    ~SelectionInfoPanel() override;

    void set_info(const QRectF& rect);
    void place_near(const QRectF& rect);
    void set_buttons_visible(bool visible);
    // Buttons whose feature the editor does not have are never shown.
    void set_feature_buttons_available(bool rounded, bool lock, bool border);
    void apply_scale();

    QPushButton* rounded_button() const { return rounded_; }
    QPushButton* lock_button() const { return lock_; }
    QPushButton* border_button() const { return border_; }
    QPushButton* refresh_button() const { return refresh_; }
    QLabel* label() const { return label_; }

  signals:
    void border_toggled(bool on);
    void rounded_toggled(bool on);
    void lock_ratio_toggled(bool on);
    void refresh_pressed();
    void refresh_released();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void build();
    QPushButton* make_button(const char* tooltip, const char* icon, bool checkable);
    bool shown_for_confirmed(QWidget* extra) const;

    QPushButton* rounded_ = nullptr;
    QPushButton* lock_ = nullptr;
    QPushButton* border_ = nullptr;
    QPushButton* refresh_ = nullptr;
    InfoPanelView view_;
    QRectF rect_;
    bool has_rect_ = false;
    QHBoxLayout* layout_ = nullptr;
    QLabel* label_ = nullptr;
    QSpacerItem* spacer_ = nullptr;
    QLabel* separator_ = nullptr;
    QList<QPushButton*> buttons_;
    QList<QWidget*> extras_;
    QList<QWidget*> unavailable_;
};

// Connects the editor's selection to the panel, owns the toggle features and runs the
// background refresh, including the repeat while the button is held.
class SelectionInfoController {
  public:
    // host: the editor window (a SelectionInfoHost); features may hold nulls.
    SelectionInfoController(SelectionInfoPanel* panel, SelectionModel* model, QWidget* host, SelectionFeatures features,
                            ToolSettingsManager* settings);
    ~SelectionInfoController();
    SelectionInfoController(const SelectionInfoController&) = delete;
    SelectionInfoController& operator=(const SelectionInfoController&) = delete;

    void detach();
    void refresh_background();
    bool is_detached() const { return detached_; }
    // True while "Refresh Background" is held: a repeat is waiting for the hold or running.
    bool is_refresh_repeating() const { return hold_timer_.isActive() || repeat_timer_.isActive(); }

  private:
    void on_rect_changed(const QRectF& rect);
    void on_dragging_changed(bool dragging);
    void on_confirmed(const QRectF& rect);
    void show_for(const QRectF& rect);
    void switch_feature(SelectionFeature* feature, bool on, bool with_rect);
    SelectionInfoHost* host() const;

    SelectionInfoPanel* panel_;
    SelectionModel* model_;
    std::unique_ptr<SelectionFeature> rounded_;
    std::unique_ptr<SelectionFeature> lock_ratio_;
    std::unique_ptr<SelectionFeature> border_;
    QPointer<QWidget> host_;
    ToolSettingsManager* settings_;
    QTimer repeat_timer_;
    QTimer hold_timer_;
    QList<QMetaObject::Connection> connections_;
    bool detached_ = false;
};

} // namespace velqa
