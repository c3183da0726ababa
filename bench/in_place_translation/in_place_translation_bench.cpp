// in_place_translation: the cost of the in-place translation's repaint steps.
//   1. one flush after the first block's translation changed, for 50, 200 and 500 paragraphs,
//      beside the 33 ms repaint interval, one QPainter fill of the whole layer and a plain
//      QPainter drawing of the same painted texts;
//   2. one sweep frame over a view beside a repaint of the whole viewport (processor time).
#include "canvas/canvas_scene.h"
#include "settings/tool_settings_manager.h"
#include "translation_ui/overlay_block_builder.h"
#include "translation_ui/overlay_translation_session.h"
#include "translation_ui/translation_sweep.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsView>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

using namespace velqa;

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// N paragraphs of two lines each, in two columns down a page tall enough for them.
QList<OverlayTextBlock> page_blocks(int count, QSize& page)
{
    QList<OcrLine> lines;
    const int rows = (count + 1) / 2;
    page = QSize(1600, 40 + rows * 110);
    for (int i = 0; i < count; ++i) {
        const double x = i % 2 == 0 ? 40 : 840;
        const double y = 40 + (i / 2) * 110;
        for (int l = 0; l < 2; ++l) {
            OcrLine line;
            const double top = y + l * 34;
            line.polygon = {QPointF(x, top), QPointF(x + 700, top), QPointF(x + 700, top + 28), QPointF(x, top + 28)};
            line.text = QStringLiteral("Paragraph %1 line %2 with a few more words").arg(i).arg(l);
            lines << line;
        }
    }
    QList<OverlayTextBlock> blocks = build_overlay_blocks(OcrResult::success(lines, 0));
    for (OverlayTextBlock& block : blocks)
        block.translation = QStringLiteral("Paragraphe traduit, un peu plus long que l'original");
    return blocks;
}

double flush_ms(OverlayTranslationSession& session, int run)
{
    bool painted = false;
    const QMetaObject::Connection seen =
        QObject::connect(&session, &InPlaceTranslation::layer_changed, [&painted] { painted = true; });
    QElapsedTimer timer;
    timer.start();
    session.on_block_translated(0, run % 2 ? QStringLiteral("Court") : QStringLiteral("Un autre texte court"));
    while (!painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    QObject::disconnect(seen);
    return double(timer.nsecsElapsed()) / 1e6;
}

double layer_fill_ms(QSize size)
{
    QImage layer(size, QImage::Format_ARGB32_Premultiplied);
    QElapsedTimer timer;
    timer.start();
    QPainter painter(&layer);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(layer.rect(), Qt::transparent);
    painter.end();
    return double(timer.nsecsElapsed()) / 1e6;
}

// The floor of painting the translations: a plain QPainter drawing every painted line of the
// session's blocks, in their fonts at their baselines, on a layer of the page's size cleared
// beforehand (the clearing is the layer fill's figure).
double plain_drawing_ms(const OverlayTranslationSession& session, QSize size)
{
    QImage layer(size, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    QElapsedTimer timer;
    timer.start();
    QPainter painter(&layer);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::black);
    for (const auto& block : session.painted_blocks()) {
        if (!block)
            continue;
        painter.setFont(block->font);
        for (qsizetype i = 0; i < std::min(block->lines.size(), block->baselines.size()); ++i)
            painter.drawText(block->baselines[i], block->lines[i]);
    }
    painter.end();
    return double(timer.nsecsElapsed()) / 1e6;
}

double cpu_ms(const std::function<void()>& work)
{
    const std::clock_t start = std::clock();
    work();
    return double(std::clock() - start) * 1000.0 / CLOCKS_PER_SEC;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QSettings store(dir.filePath("settings.ini"), QSettings::IniFormat);
    ToolSettingsManager* settings = ToolSettingsManager::instance(&store);

    std::printf("In-place translation, one flush re-planning from the first block (median of 9)\n");
    std::printf("%-12s %12s %12s %14s %16s\n", "paragraphs", "flush ms", "interval ms", "layer fill ms",
                "plain draw ms");
    for (const int count : {50, 200, 500}) {
        QSize size;
        const QList<OverlayTextBlock> blocks = page_blocks(count, size);
        QImage page(size, QImage::Format_RGB32);
        page.fill(Qt::white);
        CanvasScene scene(page, QRectF(QPointF(0, 0), size), false);
        OverlayTranslationSession session(&scene, settings);
        session.set_repaint_interval(0);
        session.restore(QRectF(QPointF(0, 0), size), blocks, false);
        std::vector<double> flushes;
        std::vector<double> fills;
        std::vector<double> draws;
        for (int run = 0; run < 9; ++run) {
            flushes.push_back(flush_ms(session, run));
            fills.push_back(layer_fill_ms(size));
            draws.push_back(plain_drawing_ms(session, size));
        }
        std::printf("%-12d %12.2f %12d %14.2f %16.2f\n", int(blocks.size()), median(flushes),
                    OverlayTranslationSession::REPAINT_MS, median(fills), median(draws));
    }

    QGraphicsScene view_scene(0, 0, 1600, 900);
    view_scene.setBackgroundBrush(Qt::white);
    for (int i = 0; i < 400; ++i)
        view_scene.addText(QStringLiteral("Some text of the page under the band %1").arg(i))
            ->setPos((i % 4) * 400, (i / 4) * 9);
    QGraphicsView view(&view_scene);
    view.resize(1600, 900);
    view.show();
    OverlayTranslationIndicator indicator(&view);
    indicator.set_geometry({QRectF(0, 0, 1600, 900), false});
    QElapsedTimer wait;
    wait.start();
    while (!indicator.is_sweeping() && wait.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::vector<double> frames;
    std::vector<double> wholes;
    const QRect r = indicator.sweep_rect();
    for (int i = 0; i < 60; ++i) {
        const qint64 t = 200 + i * 17;
        const QRegion strips = TranslationSweep::frame_region(r, t - 33, t);
        frames.push_back(cpu_ms([&] { view.viewport()->repaint(strips); }));
        wholes.push_back(cpu_ms([&] { view.viewport()->repaint(); }));
    }
    std::printf("\nSweep over a 1600x900 view, processor ms (median of 60)\n");
    std::printf("%-24s %10.3f\n%-24s %10.3f\n", "one frame (two strips)", median(frames), "whole viewport repaint",
                median(wholes));
    return 0;
}
