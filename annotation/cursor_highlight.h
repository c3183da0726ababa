#pragma once
// Highlights the pointer during screen annotation: a translucent circle that follows the mouse
// over the whole desktop, a little darker and smaller while a button is held, and an expanding
// ring for every left (orange) or right (blue) click. In pointer mode the layer sees no mouse
// events, so the circle follows the input hub's raw pointer reports; in drawing mode the view
// places it and the hub only tells the pressed state. The animation timer runs only while
// ripples run: a still pointer costs nothing. GUI thread.

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>

namespace velqa {

class AnnotationView;
class InputHub;

class CursorHighlight : public QObject {
    Q_OBJECT

  public:
    // The watcher name under which the hub reports the mouse to the highlight.
    static const QString kWatcher;

    // hub: null means InputHub::instance.
    explicit CursorHighlight(QObject* parent, InputHub* hub = nullptr);
    ~CursorHighlight() override;

    void set_view(AnnotationView* view);
    void set_enabled(bool on);
    bool enabled() const { return enabled_; }

    void move_to(QPoint global_pos);
    void on_button(const QString& button, bool pressed, QPoint global_pos);
    void tick();

    bool animating() const { return timer_.isActive(); }
    double size_factor() const { return size_factor_; }
    int buttons() const { return buttons_; }

  private:
    void on_pointer_moved(const QString& watcher);
    void on_mouse_button(const QString& watcher, const QString& button, bool pressed, int x, int y);
    InputHub* hub(bool create) const;
    QPointF scene_pos_of(QPoint global_pos) const;

    QPointer<AnnotationView> view_;
    InputHub* input_hub_;
    bool enabled_ = false;
    QMetaObject::Connection move_connection_;
    QMetaObject::Connection button_connection_;
    double size_factor_ = 1.0;
    bool ripples_enabled_ = true;
    QTimer timer_;
    QElapsedTimer clock_;
    QPoint last_pos_;
    int buttons_ = 0; // 1 left, 2 right, 4 middle
};

} // namespace velqa
