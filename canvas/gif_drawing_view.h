#pragma once
// The transparent, always-on-top drawing layer over a recorded region. With the "cursor" tool it
// is click-through (every click reaches the application below, the drawings stay visible); any
// drawing tool makes it take the pointer. Optionally it answers the in-app drawing shortcuts.

#include "canvas/canvas_view.h"
#include "input/inapp_binding_text.h"
#include "input/shortcut_handler.h"

#include <QHash>

#include <functional>
#include <memory>

namespace velqa {

class CommandUndoStack;
class GifDrawingScene;
class GifDrawingView;

class GifDrawingShortcutHandler : public ShortcutHandler {
  public:
    explicit GifDrawingShortcutHandler(GifDrawingView* view);

    bool owns_widget(QWidget* widget) override;
    bool is_active() override;
    bool handle_key(QInputEvent* event) override;
    bool handle_mouse(QInputEvent* event) override { return handle_key(event); }
    QString name() override { return QStringLiteral("GifDrawing"); }

  private:
    GifDrawingView* view_;
    QHash<QString, InAppKeyBinding> keys_;
    QHash<QString, InAppMouseBinding> middle_clicks_;
};

class GifDrawingView : public CanvasView {
    Q_OBJECT

  public:
    GifDrawingView(const QRect& geometry, bool with_shortcuts);
    ~GifDrawingView() override;

    GifDrawingScene* gif_scene() const { return scene_; }
    bool passthrough() const { return passthrough_; }
    void set_passthrough(bool on);
    void set_tool(const QString& tool_id);
    bool request_tool(const QString& tool_id);
    void clear_drawings();
    void set_geometry(const QRect& rect);
    CommandUndoStack* undo_stack() const;
    GifDrawingShortcutHandler* shortcut_handler() const { return shortcut_handler_.get(); }

    std::function<bool(const QString&)> tool_request_handler;
    std::function<bool(QWidget*)> owns_widget_handler;

  signals:
    void tool_changed(const QString& tool_id);
    void passthrough_changed(bool on);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void apply_input_region();

    GifDrawingScene* scene_ = nullptr;
    bool passthrough_ = true;
    std::unique_ptr<GifDrawingShortcutHandler> shortcut_handler_;
};

} // namespace velqa
