#pragma once
// The band of accent colour that sweeps over an area while it is being translated in place, so
// that the user sees work going on. It shows only once a translation has run for 200 ms, crosses
// the area in 1300 ms, pauses 400 ms and crosses again; each frame repaints the strips the band
// leaves and enters, never the whole area. Two kinds: an indicator over a graphics view's
// viewport that follows the view's zoom and scroll (the capture editor), and a window of its own
// over a pin that ignores input, never takes focus and stays out of screen captures.
//
// GUI thread only.

#include <QElapsedTimer>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QRegion>
#include <QTimer>
#include <QWidget>

class QGraphicsView;
class QPainter;

namespace velqa {

class TranslationSweep : public QWidget {
    Q_OBJECT
  public:
    static constexpr int SHOW_DELAY_MS = 200;
    static constexpr int FRAME_MS = 33;
    static constexpr int CROSSING_MS = 1300;
    static constexpr int CYCLE_MS = 1700;

    explicit TranslationSweep(QWidget* parent = nullptr);

    void start();
    void stop();
    bool is_running() const { return running; }
    bool is_sweeping() const { return visible_sweep; }

    // The band's width over an area `width` pixels wide, its centre at sweep time `elapsed_ms`,
    // and the rectangle it covers (clipped to `r`; null in the pause of each cycle).
    static double band_width(int width);
    static double band_centre(const QRect& r, qint64 elapsed_ms);
    static QRect band_rect(const QRect& r, qint64 elapsed_ms);
    static void paint_band(QPainter& painter, const QRect& r, bool dark, qint64 elapsed_ms);
    // What a frame repaints: the strip the band leaves and the strip it enters.
    static QRegion frame_region(const QRect& r, qint64 last_ms, qint64 now_ms);

    // The rectangle to sweep, in this widget's coordinates, and whether the image under it is dark.
    virtual QRect sweep_rect() const = 0;
    virtual bool dark_background() const = 0;

  protected:
    void paintEvent(QPaintEvent* event) override;

    // The timer steps: the delay has passed; one animation frame.
    void on_show_delay_elapsed();
    void on_frame();

    QTimer show_delay_timer;
    QTimer frame_timer;
    QElapsedTimer clock;
    qint64 last_elapsed = 0;
    bool running = false;
    bool visible_sweep = false;
};

// A frameless, input-transparent window over a pin, sweeping its whole area.
class TranslationSweepWindow final : public TranslationSweep {
    Q_OBJECT
  public:
    TranslationSweepWindow(const QRect& screen_geometry, bool dark);

    QRect sweep_rect() const override { return rect(); }
    bool dark_background() const override { return dark; }

  private:
    bool dark = false;
};

// The translated rectangle in scene coordinates and whether the image there is dark.
struct OverlaySweepGeometry {
    QRectF rect;
    bool dark = false;
    bool operator==(const OverlaySweepGeometry&) const = default;
};

// A child of a view's viewport, covering it, that sweeps the translated area as the view shows it.
class OverlayTranslationIndicator final : public TranslationSweep {
    Q_OBJECT
  public:
    explicit OverlayTranslationIndicator(QGraphicsView* view);

    void set_geometry(const OverlaySweepGeometry& g);
    QRect sweep_rect() const override;
    bool dark_background() const override { return area.dark; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPointer<QGraphicsView> view;
    OverlaySweepGeometry area; // not "geometry": that would hide QWidget::geometry()
};

} // namespace velqa
