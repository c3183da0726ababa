// The pointer highlight of screen annotation over a shown drawing layer: what it costs while
// the pointer stands still (processor time, repaints and timer wake-ups in 2 s) and the area
// it repaints per pointer move; beside a highlight that polls the pointer every 16 ms and
// repaints the whole layer, and the floor (no wake-up at rest; per move the union of the
// circle's old and new squares). Runs on the offscreen platform in a throw-away settings sandbox.
#include "annotation/annotation_view.h"
#include "annotation/cursor_highlight.h"
#include "annotation/cursor_highlight_layer.h"
#include "input/hub/input_hub.h"
#include "platform/fake/fake_input_hooks.h"
#include "platform/fake/fake_integration.h"
#include "settings/tool_settings_manager.h"

#include <QApplication>
#include <QCursor>
#include <QGraphicsEllipseItem>
#include <QPaintEvent>
#include <QRegion>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>

namespace {

constexpr int kIdleMs = 2000;
constexpr int kMoves = 400;

// Counts the viewport's repaints and the area they cover.
class PaintMeter : public QObject {
  public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
                area += double(r.width()) * r.height();
        }
        return false;
    }
    int paints = 0;
    double area = 0;
};

// Counts every timer event the application delivers: a wake-up.
int g_timer_events = 0;
class TimerMeter : public QObject {
  public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Timer)
            ++g_timer_events;
        return false;
    }
};

// The obvious highlight: polls the pointer on a 16 ms timer and repaints the layer.
class PollingHighlight {
  public:
    explicit PollingHighlight(velqa::AnnotationView* view) : view_(view)
    {
        circle_ = view->scene()->addEllipse(-26, -26, 52, 52, Qt::NoPen, QColor(255, 210, 0, 95));
        QObject::connect(&timer_, &QTimer::timeout, [this] { move_to(QCursor::pos()); });
        timer_.start(16);
    }
    ~PollingHighlight() { delete circle_; }
    void move_to(QPoint p)
    {
        circle_->setPos(view_->mapToScene(view_->viewport()->mapFromGlobal(p)));
        view_->viewport()->update();
    }

  private:
    velqa::AnnotationView* view_;
    QGraphicsEllipseItem* circle_;
    QTimer timer_;
};

void run_for(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Figures {
    double cpu_ms = 0;
    int paints = 0;
    int wakeups = 0;
    double area_per_move = 0;
};

QPoint move_target(int i)
{
    return {200 + int(300 * std::cos(i * 0.05)), 200 + int(150 * std::sin(i * 0.07))};
}

// Per move the union of the circle's square before and after it.
double floor_area_per_move()
{
    double area = 0;
    const QRect square(-26, -26, 52, 52);
    for (int i = 1; i < kMoves; ++i) {
        const QRegion both = QRegion(square.translated(move_target(i - 1))) + square.translated(move_target(i));
        for (const QRect& r : both)
            area += double(r.width()) * r.height();
    }
    return area / kMoves;
}

Figures measure(velqa::AnnotationView* view, PaintMeter& meter, const std::function<void(QPoint)>& move)
{
    Figures f;
    run_for(300); // settle the first paints
    meter.paints = 0;
    g_timer_events = 0;
    const std::clock_t before = std::clock();
    run_for(kIdleMs);
    f.cpu_ms = double(std::clock() - before) * 1000.0 / CLOCKS_PER_SEC;
    f.paints = meter.paints;
    f.wakeups = g_timer_events - 1; // less the loop's own end
    meter.area = 0;
    const QPoint origin = view->geometry().topLeft();
    for (int i = 0; i < kMoves; ++i) {
        move(origin + move_target(i));
        QCoreApplication::processEvents();
    }
    f.area_per_move = meter.area / kMoves;
    return f;
}

void print(const char* name, const Figures& f)
{
    std::printf("%-40s %10.1f %10d %12d %16.0f\n", name, f.cpu_ms, f.paints, f.wakeups, f.area_per_move);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir sandbox;
    qputenv("VELQA_TEST_SANDBOX", sandbox.path().toUtf8());
    QApplication app(argc, argv);
    velqa::platform::FakeIntegration platform;
    QSettings store(sandbox.path() + "/settings.ini", QSettings::IniFormat);
    velqa::ToolSettingsManager::instance(&store);
    TimerMeter timers;
    app.installEventFilter(&timers);

    velqa::InputHub hub(
        std::make_shared<velqa::platform::FakeInputHooks>(std::make_shared<velqa::platform::FakeInputHooks::Shared>()));
    Figures velqa_figures;
    Figures polling_figures;
    {
        velqa::AnnotationView view(nullptr);
        PaintMeter meter;
        view.viewport()->installEventFilter(&meter);
        view.show();
        velqa::CursorHighlight highlight(nullptr, &hub);
        highlight.set_view(&view);
        highlight.set_enabled(true);
        velqa_figures = measure(&view, meter, [&](QPoint p) { highlight.move_to(p); });
        highlight.set_enabled(false);
    }
    {
        velqa::AnnotationView view(nullptr);
        PaintMeter meter;
        view.viewport()->installEventFilter(&meter);
        view.show();
        PollingHighlight polling(&view);
        polling_figures = measure(&view, meter, [&](QPoint p) { polling.move_to(p); });
    }
    Figures floor;
    floor.area_per_move = floor_area_per_move();

    std::printf("%-40s %10s %10s %12s %16s\n", "pointer highlight, still 2 s, then moves", "cpu ms", "repaints",
                "wake-ups", "px/move");
    print("velqa", velqa_figures);
    print("polling highlight (16 ms timer)", polling_figures);
    print("floor", floor);
    std::printf("target: no wake-up and no repaint while the pointer is still; per move about the floor "
                "(the circle's old and new squares, antialiasing margin included)\n");
    return 0;
}
