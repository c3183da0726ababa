#pragma once
// The kit's frameless top-level windows: drawn without the system caption and border but still
// moved by their title bar and resized from their edges through the window manager's own move
// and resize loops, with a title bar that always spans the width and stays above the content,
// a paint gate that keeps a window from painting half laid out, and the frosted dialog whose
// rounded, themed surface sits on a transparent window.
//
// GUI thread only. Every window owns its title bar, caption buttons and paint gate as children.

#include <QAbstractButton>
#include <QColor>
#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <utility>

class QHBoxLayout;

namespace velqa {

// Hit-test answers of a window border, with the Win32 values so logs read the same everywhere.
enum FrameHit {
    kHitNone = 0,
    kHitLeft = 10,
    kHitRight = 11,
    kHitTop = 12,
    kHitTopLeft = 13,
    kHitTopRight = 14,
    kHitBottom = 15,
    kHitBottomLeft = 16,
    kHitBottomRight = 17,
};

// Which resize border (x, y) lies in for a window rectangle given as left, top and the
// exclusive right and bottom, with a border of b pixels. Corners win over edges; the near
// edges test strictly less than, the far ones greater or equal. kHitNone inside.
int frame_hit_test(int x, int y, int left, int top, int right, int bottom, int b);
// The window-manager edges for a hit answer (none for kHitNone).
Qt::Edges frame_hit_edges(int hit);

// Keeps a frameless window from painting while layout requests of its widgets keep arriving:
// at most kMaxDeferrals update requests in a row are put off. Also starts the edge resize of
// the window from presses inside its border, whatever child lies there.
class PaintGate : public QObject {
    Q_OBJECT
  public:
    static constexpr int kMaxDeferrals = 8;

    explicit PaintGate(QWidget* window);
    ~PaintGate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // True when this update request is to be skipped (a fresh one has been posted).
    bool gate_update_request();

    QWidget* window = nullptr;
    bool pending = false;
    int deferrals = 0;
    std::function<bool()> resizable;

  private:
    bool handle_border_mouse(QWidget* widget, QEvent* event);
    void set_border_cursor(int hit);
    int cursor_hit_ = kHitNone;
};

struct NativeFrame {
    bool resizable = true;
    QWidget* window = nullptr;
    PaintGate* gate = nullptr;

    // (Re)applies the frame; run again after the window flags changed.
    void install();
    // The border answer at pos (window coordinates); kHitNone when maximised or not resizable.
    int hit_test(const QPoint& pos) const;
    bool gate_update_request() { return gate && gate->gate_update_request(); }
};

class TitleBarButton : public QAbstractButton {
    Q_OBJECT
  public:
    explicit TitleBarButton(QWidget* parent);
    // (foreground, background) of the current state: pressed, hover or normal.
    std::pair<QColor, QColor> state_colors() const;

    QColor foreground_normal{Qt::black};
    QColor foreground_hover{Qt::black};
    QColor foreground_pressed{Qt::black};
    QColor background_normal{0, 0, 0, 0};
    QColor background_hover{0, 0, 0, 26};
    QColor background_pressed{0, 0, 0, 51};

  protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

class TitleBar : public QWidget {
    Q_OBJECT
  public:
    explicit TitleBar(QWidget* window);

    // Whether a press at pos (bar coordinates) may start a window move.
    virtual bool can_drag_at(const QPoint& pos) const;
    virtual void update_maximize_button() {}

    QHBoxLayout* layout = nullptr;
    TitleBarButton* minimize_button = nullptr;
    TitleBarButton* maximize_button = nullptr;
    TitleBarButton* close_button = nullptr;
    bool double_click_maximizes = true;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    // The buttons' clicks and accessible names, shared with title bars that replace the buttons.
    void connect_caption_buttons();
    void name_caption_buttons();
};

void toggle_maximized(QWidget* window);

// Whether a window's surface is see-through where it paints nothing. It is fixed before the
// window's native window is made: a native window made opaque and turned see-through later comes
// back unpainted once it has been closed (which destroys it) and shown again.
enum class WindowSurface { opaque, translucent };

class FramelessWindow : public QWidget {
    Q_OBJECT
  public:
    explicit FramelessWindow(QWidget* parent = nullptr, WindowSurface surface = WindowSurface::opaque);
    void setTitleBar(TitleBar* bar);

    QPointer<TitleBar> title_bar;
    NativeFrame frame;

    // Showing also makes the surface of the first frame, while the window manager maps the window.
    void setVisible(bool visible) override;

  protected:
    bool event(QEvent* event) override;
    void childEvent(QChildEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

class FramelessDialog : public QDialog {
    Q_OBJECT
  public:
    explicit FramelessDialog(QWidget* parent = nullptr, WindowSurface surface = WindowSurface::opaque);
    void setTitleBar(TitleBar* bar);
    void set_stays_on_top();

    QPointer<TitleBar> title_bar;
    NativeFrame frame;

    // Showing also makes the surface of the first frame, while the window manager maps the window.
    void setVisible(bool visible) override;

  protected:
    bool event(QEvent* event) override;
    void childEvent(QChildEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

// Whether frosted windows get a transparent window (a compositor runs, or rendering is
// offscreen); otherwise they paint an opaque square surface, never black corners.
bool frosted_surfaces_available();

class FrostedFramelessDialog : public FramelessDialog {
    Q_OBJECT
  public:
    explicit FrostedFramelessDialog(QWidget* parent = nullptr);
    int corner_radius = 8;
    // corner_radius, or 0 on an opaque fallback surface.
    int surface_radius() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace velqa
