#pragma once
// Screen annotation: drawing directly over the live desktop. The controller shows the drawing
// layer (AnnotationView) over the whole virtual desktop with its toolbar above it, and switches
// between pointer mode (the layer lets every click through, the drawings stay visible),
// drawing mode (the layer takes the mouse and the current tool draws) and hidden. It needs a
// compositing manager: without one a translucent window would black out the desktop, so the
// mode then reports itself unavailable instead. The application creates one controller on the
// first request and keeps it; it prepares the layer before every capture so that the drawings
// are on screen when the grab reads it. GUI thread.

#include "platform/window_system.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <memory>
#include <vector>

class QScreen;

namespace velqa {

class AnnotationKeyGrab;
class AnnotationToolbar;
class AnnotationView;
class CursorHighlight;
class InputHub;
class ScreenAnnotationShortcutHandler;

class ScreenAnnotation : public QObject {
    Q_OBJECT

  public:
    enum Mode { Inactive = 0, Pointer = 1, Drawing = 2, Hidden = 3 };
    Q_ENUM(Mode)

    // desktop: null uses the integration's window system; hub: null means InputHub::instance.
    explicit ScreenAnnotation(QObject* parent, std::shared_ptr<platform::WindowSystem> desktop = nullptr,
                              InputHub* hub = nullptr);
    ~ScreenAnnotation() override;

    // The tools that draw on the screen; "cursor" is the pointer.
    static const QSet<QString>& annotation_tools();

    void toggle();
    void start();
    void stop();
    void prepare_for_capture();

    Mode mode() const { return mode_; }
    bool board_on() const { return board_on_; }
    AnnotationView* view() const;
    AnnotationToolbar* toolbar() const;
    CursorHighlight* highlight() const { return highlight_; }
    ScreenAnnotationShortcutHandler* shortcut_handler() const { return handler_.get(); }
    AnnotationKeyGrab* key_grab() const { return key_grab_.get(); }
    bool owns_widget(QWidget* widget) const;
    void select_tool(const QString& tool_id);

    // Toolbar buttons.
    void on_tool_changed(const QString& tool_id);
    void select_pointer();
    void toggle_hidden();
    void clear_drawings();
    void toggle_board();
    void toggle_cursor_highlight();
    void set_cursor_highlight(bool enabled, bool save);
    void undo();
    void redo();
    void apply_arrow_style(const QString& style);

  signals:
    void mode_changed(velqa::ScreenAnnotation::Mode mode);
    // The mode cannot start here; text says why, for the user.
    void unavailable(const QString& text);

  private:
    void connect_toolbar();
    void connect_style_forwarders();
    void connect_text_forwarders();
    void watch_screen(QScreen* screen);
    void update_layer_geometry();
    void set_mode(Mode mode, bool pointer_button, bool hide_button);
    void enter_drawing_mode(const QString& tool_id);
    void enter_pointer_mode(bool restore_focus);
    void restore_foreground();
    void raise_toolbar();
    void restack_board();
    void sync_toolbar_style();
    void sync_toggle_buttons();
    void end_text_editing();
    void drop_view();
    void on_application_state_changed(Qt::ApplicationState state);
    bool owns_native_window(platform::NativeWindow window) const;

    std::shared_ptr<platform::WindowSystem> desktop_;
    Mode mode_ = Inactive;
    CursorHighlight* highlight_ = nullptr;
    bool board_on_ = false;
    QPointer<AnnotationView> view_;
    QPointer<AnnotationToolbar> toolbar_;
    std::unique_ptr<ScreenAnnotationShortcutHandler> handler_;
    std::unique_ptr<AnnotationKeyGrab> key_grab_;
    platform::NativeWindow previous_foreground_ = 0;
    std::vector<QMetaObject::Connection> connections_;
};

} // namespace velqa
