// The welcome wizard's demonstrations and its opening, in one run:
// - the paint time of every 30 ms frame of each demonstration, software raster into an image of
//   the illustration's size, at 100 % and 150 % dialog scale, beside a floor that paints the
//   same number of filled rounded rectangles; target under 8 ms a frame;
// - the wizard's construction and show until its first paint, beside a bare frosted frameless
//   dialog of the same size.
// Runs on the offscreen platform unless another is chosen, in a throw-away settings file.
#include "settings/tool_settings_manager.h"
#include "ui/kit/frameless_window.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"
#include "welcome/fireworks.h"
#include "welcome/gesture_demo.h"
#include "welcome/hotkey_scene.h"
#include "welcome/storage_scene.h"
#include "welcome/tray_demo.h"
#include "welcome/welcome_wizard.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace velqa;
using welcome_demo::LoopingDemo;

// The illustration column's inner size at 100 %.
constexpr int kWidth = 412;
constexpr int kHeight = 470;
// A demonstration frame holds a few dozen shapes; the floor paints this many.
constexpr int kFloorShapes = 60;

// Both values are in milliseconds.
struct Figures {
    double median = 0;
    double worst = 0;
};

// Takes its own copy to sort and needs at least one sample. For an even count the median is the
// upper middle value.
Figures summarise(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return {samples[samples.size() / 2], samples.back()};
}

// The first frame fills the icon caches once per process and theme; it is reported apart.
double first_frame(LoopingDemo& demo, const QSize& size)
{
    demo.resize(size);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QElapsedTimer clock;
    clock.start();
    // Walks the whole loop in steps of 500 ms, so that shapes which appear late are painted too.
    // The result is the sum over the walk: a loop of 6000 ms adds up 12 frames.
    for (int t = 0; t < demo.duration_ms(); t += 500) {
        demo.set_elapsed(t);
        demo.render(&image);
    }
    return clock.nsecsElapsed() / 1e6;
}

// Paints the loop at each tick from 0 up to, but not including, its duration. Moving the
// demonstration and clearing the image happen before the clock starts, so a sample holds the
// painting alone.
Figures frame_times(LoopingDemo& demo, const QSize& size)
{
    demo.resize(size);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> samples;
    for (int t = 0; t < demo.duration_ms(); t += LoopingDemo::TICK_MS) {
        demo.set_elapsed(t);
        image.fill(Qt::transparent);
        QElapsedTimer clock;
        clock.start();
        demo.render(&image);
        samples.push_back(clock.nsecsElapsed() / 1e6);
    }
    return summarise(samples);
}

Figures floor_times(const QSize& size, int frames)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> samples;
    for (int f = 0; f < frames; ++f) {
        image.fill(Qt::transparent);
        QElapsedTimer clock;
        clock.start();
        // The painter is opened and ended inside the timed part, since render() on the other side
        // also has to set up its own painting on the image.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < kFloorShapes; ++i) {
            // The hue moves 37 degrees a shape and one degree a frame; the remainder keeps it
            // within 0 to 359.
            p.setBrush(QColor::fromHsv((i * 37 + f) % 360, 120, 220));
            // The remainders keep each 40 by 30 rectangle inside the image, which must be larger
            // than that. At a width of 412 the left edge is at most 371, so the right edge is at
            // most 411.
            p.drawRoundedRect(QRectF((i * 13 + f) % (size.width() - 40), (i * 29) % (size.height() - 30), 40, 30), 6,
                              6);
        }
        p.end();
        samples.push_back(clock.nsecsElapsed() / 1e6);
    }
    return summarise(samples);
}

// Milliseconds from make() until the widget's first paint has been delivered.
double open_to_paint(const std::function<std::unique_ptr<QWidget>()>& make)
{
    // Notes the first paint event and returns false, so the event still reaches the widget. The
    // filter runs before the widget paints, but the flag is tested only after processEvents
    // returns, so the paint itself is part of the measured time.
    struct PaintSeen : QObject {
        bool seen = false;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                seen = true;
            return false;
        }
    };
    std::vector<double> samples;
    // Seven runs, so the median is the fourth fastest.
    for (int run = 0; run < 7; ++run) {
        PaintSeen watch;
        QElapsedTimer clock;
        clock.start();
        std::unique_ptr<QWidget> widget = make();
        widget->installEventFilter(&watch);
        widget->show();
        // A widget that never paints yields a sample of about 5000 ms instead of hanging the run.
        while (!watch.seen && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        samples.push_back(clock.nsecsElapsed() / 1e6);
        // Hiding, destroying and handling the events left over happen after the sample is taken,
        // so one run's closing does not count towards the next.
        widget->hide();
        widget.reset();
        QCoreApplication::processEvents();
    }
    return summarise(samples).median;
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come before QApplication, which picks its platform when it is constructed. A platform
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Declared before the settings store and therefore destroyed after it, so the store can still
    // write its file before the folder is removed.
    QTemporaryDir sandbox;
    qputenv("VELQA_TEST_SANDBOX", sandbox.path().toUtf8());
    QSettings store(sandbox.path() + "/settings.ini", QSettings::IniFormat);
    ToolSettingsManager settings(&store, nullptr);
    UIThemeManager::instance()->init(nullptr, &app);
    welcome_demo::set_manual_clock(true);

    std::printf("welcome wizard demonstrations, one frame per 30 ms of each loop, software raster\n");
    std::printf("%-46s %6s %10s %10s\n", "measure", "scale", "median ms", "worst ms");
    for (const int percent : {100, 150}) {
        // The scale is set before the demonstrations are built, and the image follows it: 412 by
        // 470 becomes 618 by 705 at 150 percent.
        DialogScaleManager::instance()->set_percent(percent);
        const QSize size(kWidth * percent / 100, kHeight * percent / 100);
        welcome_demo::Fireworks fireworks(nullptr);
        welcome_demo::HotkeyScene hotkeys(nullptr);
        // Five functions are shown for one turn each, so the loop has to last five turns for the
        // samples to cover all of them.
        hotkeys.sequence = {0, 1, 2, 3, 4};
        hotkeys.set_duration(5 * welcome_demo::HotkeyScene::TURN_MS);
        welcome_demo::GestureDemo gesture(nullptr);
        welcome_demo::StorageScene storage(nullptr);
        welcome_demo::TrayDemo tray(nullptr);
        const std::pair<const char*, LoopingDemo*> demos[] = {{"fireworks (welcome)", &fireworks},
                                                              {"hotkey scene, five functions", &hotkeys},
                                                              {"gesture (mouse shortcuts)", &gesture},
                                                              {"storage scene", &storage},
                                                              {"tray (finish)", &tray}};
        // All loops are walked once before any is sampled, so filling the icon caches does not
        // show up as the worst frame of whichever comes first.
        double warm_up = 0;
        for (const auto& [name, demo] : demos)
            warm_up += first_frame(*demo, size);
        std::printf("%-46s %5d%% %10.3f\n", "first look at every loop (icon caches filled)", percent, warm_up);
        for (const auto& [name, demo] : demos) {
            const Figures f = frame_times(*demo, size);
            std::printf("%-46s %5d%% %10.3f %10.3f  (target < 8)\n", name, percent, f.median, f.worst);
        }
        const Figures floor = floor_times(size, 200);
        std::printf("%-46s %5d%% %10.3f %10.3f  (floor)\n", "60 filled rounded rectangles", percent, floor.median,
                    floor.worst);
    }
    // Back to 100 percent before dialog_px is called, so the bare dialog's size and both openings
    // match the scale printed beside them.
    DialogScaleManager::instance()->set_percent(100);

    const QSize frame(dialog_px(WelcomeWizard::WIDTH), dialog_px(WelcomeWizard::HEIGHT));
    const double wizard = open_to_paint([&] { return std::make_unique<WelcomeWizard>(settings); });
    const double bare = open_to_paint([&] {
        auto dialog = std::make_unique<FrostedFramelessDialog>();
        dialog->setFixedSize(frame);
        return dialog;
    });
    std::printf("%-46s %6s %10.2f\n", "wizard: construct and show to first paint", "100%", wizard);
    std::printf("%-46s %6s %10.2f  (floor)\n", "bare frosted frameless dialog, same size", "100%", bare);
    return 0;
}
