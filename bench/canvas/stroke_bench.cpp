// Cost per mouse move while drawing a 10 000-point pen stroke on a shown canvas (the tool's
// update plus the repaint it causes), at the start and at the end of the stroke, and the area
// repainted per move; beside a naive QGraphicsPathItem that rebuilds its whole path per move.
// Runs on the offscreen platform in a throw-away settings sandbox.
#include "canvas/canvas_scene.h"
#include "canvas/canvas_view.h"
#include "canvas/tools/tool_controller.h"
#include "settings/tool_settings_manager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsPathItem>
#include <QPaintEvent>
#include <QSettings>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kPoints = 10000;
constexpr int kWindow = 500; // moves averaged at the start and at the end
const QSize kCanvas(1600, 1000);

// A scribble that sweeps across the canvas in rows (a stroke that rarely crosses itself), or a
// Lissajous figure that crosses itself everywhere (each repaint must draw every crossing).
std::vector<QPointF> stroke_points(bool crossing)
{
    std::vector<QPointF> points;
    for (int i = 0; i < kPoints; ++i) {
        const double t = i * 0.004;
        if (crossing) {
            points.emplace_back(800 + 700 * std::sin(3 * t), 500 + 420 * std::sin(4 * t + 0.5));
            continue;
        }
        const int row = i / 1000;
        const double along = (i % 1000) * 1.4;
        const double x = row % 2 ? 1500 - along : 100 + along;
        points.emplace_back(x, 60 + row * 90 + 25 * std::sin(i * 0.05));
    }
    return points;
}

struct Figures {
    double start_ms = 0;
    double end_ms = 0;
    double start_area = 0;
    double end_area = 0;
};

// Sums the area of the viewport that each paint event repaints. (Listening to the scene's
// changed signal instead would switch the views to a slower update path.)
class PaintMeter : public QObject {
  public:
    double area = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
                area += double(r.width()) * r.height();
        }
        return false;
    }
};

// Runs move(i) for every point, processing events (the repaint) after each, and averages the
// time and the repainted area over the first and the last moves.
Figures measure(QGraphicsView& view, const std::function<void(int)>& move)
{
    PaintMeter meter;
    view.viewport()->installEventFilter(&meter);
    double& area = meter.area;
    Figures f;
    QElapsedTimer clock;
    for (int i = 1; i < kPoints; ++i) {
        area = 0;
        clock.start();
        move(i);
        QCoreApplication::processEvents();
        const double ms = clock.nsecsElapsed() / 1e6;
        if (i <= kWindow) {
            f.start_ms += ms / kWindow;
            f.start_area += area / kWindow;
        } else if (i >= kPoints - kWindow) {
            f.end_ms += ms / kWindow;
            f.end_area += area / kWindow;
        }
    }
    return f;
}

QImage backdrop()
{
    QImage image(kCanvas, QImage::Format_RGB32);
    image.fill(QColor(230, 232, 236));
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir sandbox;
    qputenv("VELQA_TEST_SANDBOX", sandbox.path().toUtf8());
    QSettings store(sandbox.path() + "/settings.ini", QSettings::IniFormat);
    velqa::ToolSettingsManager::instance(&store);
    std::printf("%-44s %12s %12s %14s %14s\n", "pen stroke, 10 000 moves", "ms/move 1st", "ms/move last", "px/move 1st",
                "px/move last");
    auto row = [](const char* name, const Figures& f) {
        std::printf("%-44s %12.4f %12.4f %14.0f %14.0f\n", name, f.start_ms, f.end_ms, f.start_area, f.end_area);
        std::fflush(stdout);
    };
    for (const bool crossing : {false, true}) {
        const std::vector<QPointF> points = stroke_points(crossing);
        velqa::CanvasScene scene(backdrop(), QRectF(QPointF(0, 0), kCanvas), true);
        scene.confirm_selection(QRectF(QPointF(0, 0), kCanvas));
        velqa::CanvasView view(&scene);
        view.resize(kCanvas);
        view.show();
        QCoreApplication::processEvents();
        scene.set_current_tool("pen");
        velqa::ToolController& tools = *scene.tool_controller();
        tools.on_press(points[0], Qt::LeftButton);
        const Figures figures = measure(view, [&](int i) { tools.on_move(points[i]); });
        tools.on_release(points.back());
        row(crossing ? "velqa StrokeItem, self-crossing figure" : "velqa StrokeItem, sweeping scribble", figures);
    }

    const std::vector<QPointF> points = stroke_points(false);
    QGraphicsScene naive_scene(QRectF(QPointF(0, 0), kCanvas));
    naive_scene.addPixmap(QPixmap::fromImage(backdrop()));
    QGraphicsView naive_view(&naive_scene);
    naive_view.resize(kCanvas);
    naive_view.show();
    QCoreApplication::processEvents();
    QPainterPath path(points[0]);
    auto* naive = naive_scene.addPath(path, QPen(Qt::red, 12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const Figures naive_figures = measure(naive_view, [&](int i) {
        path.lineTo(points[i]);
        naive->setPath(path);
    });
    row("naive QGraphicsPathItem::setPath, scribble", naive_figures);
    std::printf("target: velqa under 0.2 ms per move at the end as at the start; area per move bounded by the "
                "new segment (pen width 12)\n");
    return 0;
}
