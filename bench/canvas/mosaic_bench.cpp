// Mosaic and watermark costs on a 7680 x 4320 capture: building the block-averaged image, a
// full-canvas blur repaint, and a tiled watermark repainted over a 400 x 300 exposed area,
// beside the memory-bandwidth floor (one read and one write of the capture) and, for the
// watermark, the same repaint without exposed-area limiting. Also the resident memory that
// ten mosaics add: the capture's pixels must be held once, not per item.
#include "canvas/canvas_scene.h"
#include "canvas/items/background_item.h"
#include "canvas/items/mosaic_item.h"
#include "canvas/items/watermark_style.h"
#include "platform/base/process_memory.h"
#include "settings/tool_settings_manager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

const QSize kCapture(7680, 4320);
constexpr int kRounds = 5;

// Returns the fastest round in milliseconds: the minimum is the round least disturbed by other
// load on the machine. With rounds at zero the starting value 1e18 would come back.
double best_ms(const std::function<void()>& work, int rounds = kRounds)
{
    double best = 1e18;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer clock;
        clock.start();
        work();
        best = std::min(best, clock.nsecsElapsed() / 1e6);
    }
    return best;
}

double mib(std::uint64_t bytes)
{
    return bytes / (1024.0 * 1024.0);
}

// Gives neighbouring pixels different colours, so averaging has real work to do: at x = 1, y = 2
// red is 7, green 6 and blue 3, with alpha always 255.
QImage capture_picture()
{
    QImage picture(kCapture, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            row[x] = 0xff000000u | ((x * 7) & 0xff) << 16 | ((y * 3) & 0xff) << 8 | ((x ^ y) & 0xff);
    }
    return picture;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so the variable has to be
    // set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir sandbox;
    // Affects only QSettings objects made afterwards, so it comes before the scene and its items
    // are built.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, sandbox.path());
    QSettings::setDefaultFormat(QSettings::IniFormat);

    const QImage picture = capture_picture();
    const auto bytes = static_cast<size_t>(picture.sizeInBytes());
    std::vector<uchar> copy(bytes);
    // The vector was zero-filled when it was made, so its pages are already in memory and the
    // timing covers the copy rather than first-touch page faults.
    const double floor_ms = best_ms([&] { std::memcpy(copy.data(), picture.constBits(), bytes); });

    velqa::CanvasScene scene(picture, QRectF(QPointF(0, 0), kCapture), true);
    velqa::BackgroundItem* background = scene.background_item();
    // Each round sets the image again; otherwise only the first would build the averages and the
    // best time would be that of a cache hit.
    const double blocks_ms = best_ms([&] {
        background->set_image(picture); // drops the cached averages
        (void)background->mosaic_image(10);
    });

    // Read once the averages for block 10 exist and before the render target is allocated, so
    // neither counts towards what the mosaics add.
    const std::uint64_t before = velqa::platform::resident_set_bytes();
    QPainterPath all;
    all.addRect(QRectF(QPointF(0, 0), kCapture));
    std::vector<velqa::MosaicItem*> mosaics;
    for (int i = 0; i < 10; ++i) {
        auto* item = new velqa::MosaicItem(all, 10, 10, background->mosaic_image(10), scene.scene_rect(), true,
                                           velqa::MosaicKind::blur);
        // The scene takes ownership of the item; the vector only keeps pointers for hiding them
        // later.
        scene.addItem(item);
        mosaics.push_back(item);
    }
    const std::uint64_t after = velqa::platform::resident_set_bytes();
    // Starts at 1 so that the first mosaic stays visible: the repaint below then measures one
    // full-canvas blur, not ten stacked ones.
    for (size_t i = 1; i < mosaics.size(); ++i)
        mosaics[i]->hide();

    QImage target(kCapture, QImage::Format_ARGB32_Premultiplied);
    // Source and target rectangles are equal, so the scene is drawn at scale 1 and no resampling
    // enters the figure.
    const double blur_ms = best_ms([&] {
        QPainter painter(&target);
        scene.render(&painter, QRectF(QPointF(0, 0), kCapture), QRectF(QPointF(0, 0), kCapture));
    });

    velqa::WatermarkStyle style;
    style.font_size = 8;
    style.spacing = 0;
    style.layout = "tile";
    const QRectF whole(QPointF(0, 0), kCapture);
    const QRectF exposed(3000, 2000, 400, 300);
    const QString text = QStringLiteral("velqa 2024-05-06 14:30");
    const double exposed_ms = best_ms([&] {
        QPainter painter(&target);
        painter.setClipRect(exposed);
        velqa::render_watermark(&painter, whole, text, style, exposed);
    });
    // The painter's clip is the same as above and only the last argument differs, so the gap
    // between the two times comes from passing the exposed area. This one is timed once, not as
    // the best of five.
    const double unlimited_ms = best_ms(
        [&] {
            QPainter painter(&target);
            painter.setClipRect(exposed);
            velqa::render_watermark(&painter, whole, text, style, {});
        },
        1);

    std::printf("capture %dx%d, %.1f MiB; best of %d rounds\n", kCapture.width(), kCapture.height(), mib(bytes),
                kRounds);
    std::printf("%-44s %10s %10s\n", "", "velqa ms", "floor ms");
    std::printf("%-44s %10.1f %10.1f\n", "block averages for block 10", blocks_ms, floor_ms);
    std::printf("%-44s %10.1f %10.1f\n", "full-canvas blur repaint", blur_ms, floor_ms);
    std::printf("%-44s %10.2f %10s\n", "tiled watermark, 400x300 exposed", exposed_ms, "16 target");
    std::printf("%-44s %10.2f %10s\n", "  same without exposed-area limiting", unlimited_ms, "peer");
    // The sizes are unsigned: if the resident set shrank in between, the guard prints 0 instead of
    // a huge wrapped number. The capture itself is 7680 x 4320 x 4 bytes, about 126.6 MiB.
    std::printf("resident memory added by ten full-canvas mosaics: %.1f MiB (the capture is %.1f MiB)\n",
                mib(after > before ? after - before : 0), mib(bytes));
    return 0;
}
