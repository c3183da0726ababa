#pragma once
// The capture editor of one screenshot session: laid pixel for pixel over the virtual desktop in
// an EditorSurface (the window kept between sessions, or one of its own), showing the frozen desktop as the background
// of an annotation canvas, with the mask and the selection frame above it. It shows itself once the first selection is
// ready, takes the keyboard while open and gives it back when it closes, and announces the end
// of its session exactly once. The toolbar, the canvas and the selection meet only here: the
// window forwards their signals (screenshot_window_wiring.cpp) and dispatches the finishing
// actions and the hand-overs to other parts of the program (screenshot_window_dispatch.cpp).
// Panels and overlays that follow the pointer or the selection attach through attach_layer and
// set_magnifier. GUI thread.

#include "canvas/canvas_host.h"
#include "platform/integration.h"
#include "platform/window_system.h"
#include "screenshot/action_host.h"
#include "screenshot/selection_info_host.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace velqa {

class ActionTools;
class CanvasScene;
class CanvasView;
class DialogStacking;
class EditorSurface;
class InitialSelectionGate;
class MaskOverlayWidget;
class ScreenshotShortcutHandler;
class SelectionOverlayWidget;
class SessionCompanions;
class SystemCursor;
class ToolSettingsManager;
class Toolbar;

class ScreenshotWindow : public QWidget, public CanvasHost, public SelectionInfoHost, public ActionHost {
    Q_OBJECT

  public:
    // on_screen: the window shows once the mouse allows a selection, and answers the editor's
    // keys. offscreen: neither, for a session that is only painted into an image.
    enum class Opening { on_screen, offscreen };

    // With a null image or no geometry the window grabs the desktop itself. Without a surface it
    // makes its own, deleted with it.
    ScreenshotWindow(ToolSettingsManager* settings, const QImage& image, std::optional<QRectF> geometry,
                     std::shared_ptr<SystemCursor> cursor = {}, EditorSurface* surface = nullptr,
                     Opening opening = Opening::on_screen);
    ~ScreenshotWindow() override;

    // Built on first use, or once the first frame is on screen; null once the session ended.
    Toolbar* toolbar() { return ensure_toolbar(); }

    // CanvasHost
    MagnifierOverlay* magnifier() override { return magnifier_; }
    bool handles_right_click() const override { return true; }
    void handle_right_click(QMouseEvent* event) override;
    std::optional<bool> has_double_click_action(QMouseEvent* event) override;
    bool handles_double_click() const override { return true; }
    bool handle_double_click(QMouseEvent* event) override;
    bool has_default_finish() const override { return false; }
    void finish_default(QMouseEvent*) override {}
    QWidget* host_widget() override;
    void update_toolbar_position() override;

    // SelectionInfoHost
    void set_excluded_from_capture(bool exclude) override;
    std::shared_ptr<SystemCursor> cursor_snapshot() const override { return cursor_; }
    void replace_background_image(const QImage& image) override;
    SessionCompanions* companions() const { return companions_.get(); }

    // ActionHost
    void close_session() override;
    QObject* end_session() override;
    void show_cursor_tool() override;

    // Whether the session runs: shown or about to be, not yet ended.
    bool session_running() const { return active_ && !ended_; }
    bool is_session_ended() const override { return ended_; }
    const QString& smart_selection_mode() const { return smart_selection_mode_; }
    const QImage& screenshot() const { return screenshot_; }
    CanvasView* view() const { return view_; }
    CanvasScene* scene() const { return scene_; }
    ActionTools* actions() const { return actions_.get(); }
    MaskOverlayWidget* mask_overlay() const { return mask_; }
    const QRectF& desktop_geometry() const { return geometry_; }
    ScreenshotShortcutHandler* shortcut_handler() const { return shortcuts_; }
    // A focused text annotation that takes typing or selection.
    bool editing_text() const;
    // The finishing mouse action bound to the button ("right", "middle", "doubleleft"), or empty.
    QString mouse_action_for(const QString& button, QMouseEvent* event) const;

    // A widget laid over the whole window (magnifier, information panel, ...): resized with it and
    // kept above the selection frame, in the order attached. Owned by the window.
    void attach_layer(QWidget* layer);
    // What the in-session keys ask of the magnifier beyond the canvas's view of it.
    struct MagnifierKeys {
        std::function<void()> cycle_color_format;
        std::function<bool()> copy_color; // false: nothing was copied
    };
    // The magnifier the keys and the tool changes reach; not owned, may be null.
    void set_magnifier(MagnifierOverlay* magnifier, MagnifierKeys keys = {})
    {
        magnifier_ = magnifier;
        magnifier_keys_ = std::move(keys);
    }
    const MagnifierKeys& magnifier_keys() const { return magnifier_keys_; }

    // The finishing action the first confirmed selection runs instead of showing the toolbar;
    // empty or "edit" for plain editing. Written right after construction.
    void set_requested_action(const QString& action);
    const QString& requested_action() const { return requested_action_; }
    void dispatch_action(const QString& action);
    void start_gif_recording();
    void start_long_screenshot();
    void start_screenshot_translate();
    // The pin hotkey while the editor is open: pins the confirmed selection.
    void pin_from_hotkey();
    // The text being typed into on the desktop, null when none.
    QRect text_edit_global_rect() const;

    // The surface shows and hides with the window.
    void setVisible(bool visible) override;

  signals:
    void session_ended();

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void grab_desktop(const std::shared_ptr<SystemCursor>& cursor);
    void mark_opening(const QString& phase) const;
    void build_canvas();
    Toolbar* ensure_toolbar();
    void keep_background_image();
    void build_toolbar();
    void connect_toolbar();
    void connect_scene();
    void on_gate_ready(CanvasView* view);
    void reactivate_after(int delay_ms, QDeadlineTimer deadline);
    bool keyboard_stayed_behind() const;
    void initial_smart_selection();
    void on_selection_confirmed();
    void on_dragging_changed(bool dragging);
    void on_tool_changed(const QString& tool_id);
    void on_stroke_width_changed(int width);
    void show_toolbar();
    void place_settings_panels();
    bool warn_without_selection();
    void install_shortcuts();
    void remove_shortcuts();
    void teardown();
    void release_resources();
    // The native window the editor shows in: its surface's.
    QWidget* native_window() { return window(); }

    ToolSettingsManager* settings_;
    QPointer<EditorSurface> surface_;
    QPointer<EditorSurface> own_surface_; // the surface made for this window alone
    bool on_screen_ = true;               // false for a session only painted offscreen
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
    DialogStacking* dialogs_ = nullptr; // a child
    std::unique_ptr<SessionCompanions> companions_;
    Toolbar* toolbar_ = nullptr; // a child; cleared by the teardown
    MagnifierOverlay* magnifier_ = nullptr;
    MagnifierKeys magnifier_keys_;
    std::vector<QPointer<QWidget>> layers_;
    ScreenshotShortcutHandler* shortcuts_ = nullptr;
    QString requested_action_;
    bool translation_wired_ = false;
    QObject* follow_up_parent_ = nullptr;
    platform::NativeWindow previous_focus_ = 0;
};

// The finishing mouse actions, in the order a binding is looked for.
const QStringList& finishing_mouse_actions();

// Where a tool's settings panel goes below a toolbar at toolbar (window coordinates): flipped
// above it when it would leave the screen at the bottom, pulled left to stay 5 pixels inside the
// screen's right edge. screen: the screen at the toolbar's position, in the same coordinates,
// or empty when there is none.
QPoint settings_panel_position(const QRect& toolbar, QSize panel, const QRect& screen);

} // namespace velqa
