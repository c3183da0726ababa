// A batch of 15 image pins made from files, as a drop of 15 files makes them: the longest gap of
// the GUI event loop until every pin is on screen and half a second after, beside plain Qt
// windows (a QLabel each) showing the same 15 images, decoded on a pool of their own and shown
// one per event-loop turn (the floor: what showing 15 such windows costs this display).
#include "bench/support/loop_watch.h"
#include "clipboard/clipboard_pins.h"
#include "pin/pin_manager.h"
#include "settings/tool_settings_manager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kImages = 15;
constexpr int kRuns = 3;
constexpr int kSettleMs = 500;

using velqa::bench::LoopWatch;
using velqa::bench::run_until;

void settle()
{
    QElapsedTimer clock;
    clock.start();
    run_until([&] { return clock.elapsed() >= kSettleMs; });
}

QStringList write_images(const QString& folder)
{
    QStringList paths;
    for (int i = 0; i < kImages; ++i) {
        QImage image(2400, 1600, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(i * 20, 120, 200));
        QPainter painter(&image);
        painter.drawText(image.rect(), Qt::AlignCenter, QString::number(i));
        painter.end();
        paths << QStringLiteral("%1/pin%2.png").arg(folder).arg(i);
        image.save(paths.back());
    }
    return paths;
}

// The pins: the longest gap, the time until all are made.
std::pair<double, double> pin_run(const QStringList& paths)
{
    velqa::PinManager* pins = velqa::PinManager::instance();
    const int before = pins->count();
    QElapsedTimer clock;
    LoopWatch watch;
    clock.start();
    velqa::clipboard::pin_explorer_files(paths, QGuiApplication::primaryScreen()->geometry().center(),
                                         velqa::clipboard::kExplorerTextBytes);
    run_until([&] { return pins->count() == before + kImages; });
    const double made = clock.nsecsElapsed() / 1e6;
    settle();
    const double gap = watch.longest_ms();
    pins->close_all();
    settle();
    return {gap, made};
}

// The floor: each image decoded on a pool thread, shown in a QLabel window on the GUI thread.
std::pair<double, double> plain_run(const QStringList& paths)
{
    std::vector<std::unique_ptr<QLabel>> windows;
    QThreadPool pool;
    pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount() / 2));
    QObject context;
    QElapsedTimer clock;
    LoopWatch watch;
    clock.start();
    for (int i = 0; i < paths.size(); ++i) {
        const QString path = paths[i];
        pool.start([&context, &windows, path, i] {
            const QImage image = QImageReader(path).read();
            QMetaObject::invokeMethod(&context, [&windows, image, i] {
                auto label = std::make_unique<QLabel>();
                label->setPixmap(QPixmap::fromImage(image));
                label->move(40 + 24 * i, 40 + 24 * i);
                label->show();
                windows.push_back(std::move(label));
            });
        });
    }
    run_until([&] { return windows.size() == static_cast<size_t>(paths.size()); });
    const double made = clock.nsecsElapsed() / 1e6;
    settle();
    const double gap = watch.longest_ms();
    windows.clear();
    settle();
    return {gap, made};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir folder;
    QSettings store(folder.filePath("settings.ini"), QSettings::IniFormat);
    velqa::ToolSettingsManager::instance(&store);
    const QStringList paths = write_images(folder.path());
    // The first pin of a process builds the parts every pin shares (toolbar, menus).
    QImage warm(400, 300, QImage::Format_RGB32);
    warm.fill(Qt::gray);
    velqa::clipboard::pin_image_at(warm, nullptr, QPoint(100, 100));
    run_until([] { return velqa::PinManager::instance()->count() == 1; });
    velqa::PinManager::instance()->close_all();
    settle();

    std::vector<double> pin_gaps, pin_made, plain_gaps, plain_made;
    for (int run = 0; run < kRuns; ++run) {
        const auto [gap, made] = pin_run(paths);
        pin_gaps.push_back(gap);
        pin_made.push_back(made);
        const auto [plain_gap, plain_time] = plain_run(paths);
        plain_gaps.push_back(plain_gap);
        plain_made.push_back(plain_time);
    }
    std::printf("%d images of 2400x1600 from PNG files, median of %d runs (longest gap until all shown + %d ms)\n",
                kImages, kRuns, kSettleMs);
    std::printf("%-34s %14s %14s\n", "program", "longest gap", "all shown");
    std::printf("%-34s %11.1f ms %11.1f ms\n", "velqa pin batch", median(pin_gaps), median(pin_made));
    std::printf("%-34s %11.1f ms %11.1f ms\n", "QLabel windows (floor)", median(plain_gaps), median(plain_made));
    std::printf("target: the longest gap of the pin batch under 16 ms\n");
    return 0;
}
