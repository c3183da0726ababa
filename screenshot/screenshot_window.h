#pragma once
// The capture editor of one screenshot session: a frameless window laid pixel for pixel over
// the virtual desktop, showing the frozen desktop as the background of an annotation canvas,
// with the mask and the selection frame above it. It shows itself once the first selection is
// ready, takes the keyboard while open and gives it back when it closes, and announces the end
// of its session exactly once. GUI thread.

#include "canvas/canvas_host.h"
#include "platform/keyboard_focus.h"
#include "screenshot/action_host.h"
#include "screenshot/selection_info_host.h"

#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <memory>
#include <optional>

namespace velqa {

class ActionTools;
class CanvasScene;
class CanvasView;
class InitialSelectionGate;
class MaskOverlayWidget;
class SelectionOverlayWidget;
class SessionCompanions;
class SystemCursor;
class ToolSettingsManager;

class ScreenshotWindow : public QWidget, public CanvasHost, public SelectionInfoHost, public ActionHost {
    Q_OBJECT

  public:
    // With a null image or no geometry the window grabs the desktop itself.
    ScreenshotWindow(ToolSettingsManager* settings, const QImage& image, std::optional<QRectF> geometry,
                     std::shared_ptr<SystemCursor> cursor = {});
    ~ScreenshotWindow() override;

    // CanvasHost
    Toolbar* toolbar() override { return nullptr; }
    MagnifierOverlay* magnifier() override;
    bool handles_right_click() const override { return true; }
    void handle_right_click(QMouseEvent* event) override;
    std::optional<bool> has_double_click_action(QMouseEvent* event) override;
    bool handles_double_click() const override { return true; }
    bool handle_double_click(QMouseEvent* event) override;
    bool has_default_finish() const override { return false; }
    void finish_default(QMouseEvent*) override {}
    QWidget* host_widget() override;
    void update_toolbar_position() override {}

    // SelectionInfoHost
    void set_excluded_from_capture(bool exclude) override;
    std::shared_ptr<SystemCursor> cursor_snapshot() const override { return cursor_; }
    void replace_background_image(const QImage& image) override;
    SessionCompanions* companions() const { return companions_.get(); }

    // ActionHost
    void close_session() override;
    QObject* end_session() override;

    // Whether the session runs: shown or about to be, not yet ended.
    bool session_running() const { return active_ && !ended_; }
    bool is_session_ended() const override { return ended_; }
    const QString& smart_selection_mode() const { return smart_selection_mode_; }
    const QImage& screenshot() const { return screenshot_; }
    CanvasView* view() const { return view_; }
    CanvasScene* scene() const { return scene_; }
    ActionTools* actions() const { return actions_.get(); }

  signals:
    void session_ended();

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void grab_desktop(const std::shared_ptr<SystemCursor>& cursor);
    void build_canvas();
    void on_gate_ready(CanvasView* view);
    void initial_smart_selection();
    QString mouse_action_for(const QString& button, QMouseEvent* event) const;
    bool editing_text() const;
    void teardown();
    void release_resources();

    ToolSettingsManager* settings_;
    bool ended_ = false;
    bool active_ = false;
    QImage screenshot_;
    QRectF geometry_;
    std::shared_ptr<SystemCursor> cursor_;
    QString smart_selection_mode_ = QStringLiteral("off");
    bool smart_selection_enabled_ = false;
    bool fullscreen_crosshair_ = false;
    CanvasScene* scene_ = nullptr;
    CanvasView* view_ = nullptr;
    std::unique_ptr<ActionTools> actions_;
    MaskOverlayWidget* mask_ = nullptr;
    SelectionOverlayWidget* selection_overlay_ = nullptr;
    InitialSelectionGate* gate_ = nullptr;
    std::unique_ptr<SessionCompanions> companions_;
    QObject* follow_up_parent_ = nullptr;
    platform::FocusWindow previous_focus_ = 0;
};

// The finishing mouse actions, in the order a binding is looked for.
const QStringList& finishing_mouse_actions();

} // namespace velqa
