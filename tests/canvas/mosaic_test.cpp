// Mosaics and the smart-erase fill on the offscreen platform: block-size rules, the tool's
// drawing rules, how the blocks land on the image, and the background fill's life: results,
// cancellation, pixel layouts and a GUI thread that keeps running while the engine works.
#include "canvas_test_support.h"
#include "tests/support/wait_until.h"

#include "canvas/commands/command_undo_stack.h"
#include "canvas/commands/edit_commands.h"
#include "canvas/items/background_item.h"
#include "canvas/items/mosaic_item.h"
#include "canvas/items/smart_erase_fill.h"
#include "canvas/selection_item.h"
#include "canvas/tools/mosaic_tool.h"
#include "canvas/tools/tool_controller.h"
#include "settings/tool_settings_manager.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

using namespace velqa;

namespace {

std::unique_ptr<CanvasScene> scene_over(const QImage& image)
{
    velqa::test::settings_store();
    velqa::test::reset_tool_settings();
    auto scene = std::make_unique<CanvasScene>(image, QRectF(QPointF(0, 0), image.size()), true);
    scene->confirm_selection(QRectF(QPointF(0, 0), image.size()));
    return scene;
}

QImage render(QGraphicsScene& scene, QSize size)
{
    QImage out(size, QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    scene.render(&painter, QRectF(QPointF(0, 0), size), QRectF(QPointF(0, 0), size));
    return out;
}

void set_mosaic(const QString& key, const QVariant& value)
{
    ToolSettingsManager::instance()->update_tool_settings("mosaic", {{key, value}}, false);
}

MosaicItem* rect_mosaic(CanvasScene& scene, const QRectF& rect, MosaicKind kind, int block = 4)
{
    QPainterPath path;
    path.addRect(rect);
    auto* item =
        new MosaicItem(path, 10, block, scene.background_item()->mosaic_image(block), scene.scene_rect(), true, kind);
    scene.addItem(item);
    return item;
}

// A flat picture with a dark line of "text" across it.
QImage text_line_picture(QSize size, QColor ground, QImage::Format format = QImage::Format_ARGB32)
{
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(ground);
    QPainter painter(&picture);
    painter.fillRect(QRect(20, size.height() / 2 - 4, size.width() - 40, 8), QColor(20, 20, 20));
    painter.end();
    return picture.convertToFormat(format);
}

bool uniform_in(const QImage& image, const QRect& area, QColor colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y).rgb() != colour.rgb())
                return false;
    return true;
}

} // namespace

TEST(Mosaic, BlockSizeSettingSnapsToTheOfferedSizes)
{
    const struct {
        QVariant value;
        int expected;
    } cases[] = {
        {QVariant(QStringLiteral("13")), 16},
        {QVariant(7.9), 10}, // truncated to 7, the tie goes up
        {QVariant(QString()), 10},
        {QVariant(QStringLiteral("x")), 10},
        {QVariant(), 10},
        {QVariant(std::numeric_limits<double>::quiet_NaN()), 10},
        {QVariant(7), 10},
        {QVariant(24), 32},
        {QVariant(23), 16},
        {QVariant(0), 4},
        {QVariant(-40), 4},
        {QVariant(1e30), 32},
    };
    for (const auto& c : cases)
        EXPECT_EQ(snap_mosaic_block_size(c.value), c.expected) << c.value.toString().toStdString();
}

// The block averages as first written: per block, per pixel, after converting the picture to
// RGBA8888, then padded by one repeated block on every side.
QImage reference_mosaic(const QImage& picture, int n)
{
    const QImage source = picture.convertToFormat(QImage::Format_RGBA8888);
    const int columns = (source.width() + n - 1) / n;
    const int rows = (source.height() + n - 1) / n;
    QImage padded(columns + 2, rows + 2, QImage::Format_RGBA8888);
    for (int i = -1; i <= rows; ++i) {
        for (int j = -1; j <= columns; ++j) {
            const int bi = std::clamp(i, 0, rows - 1);
            const int bj = std::clamp(j, 0, columns - 1);
            const int y_end = std::min(bi * n + n, source.height());
            const int x_end = std::min(bj * n + n, source.width());
            quint64 sums[4] = {0, 0, 0, 0};
            for (int y = bi * n; y < y_end; ++y)
                for (int x = bj * n; x < x_end; ++x)
                    for (int b = 0; b < 4; ++b)
                        sums[b] += source.constScanLine(y)[x * 4 + b];
            const quint64 count = quint64(y_end - bi * n) * quint64(x_end - bj * n);
            uchar* out = padded.scanLine(i + 1) + (j + 1) * 4;
            for (int b = 0; b < 4; ++b)
                out[b] = static_cast<uchar>((sums[b] + count / 2) / count);
        }
    }
    return padded;
}

// Every byte differs from its neighbours, the fourth byte of padded formats included, so that a
// wrong channel order, a lost row or an alpha that should have been forced shows.
QImage noisy_picture(QSize size, QImage::Format format)
{
    QImage picture(size, QImage::Format_ARGB32);
    quint32 state = 12345;
    for (int y = 0; y < size.height(); ++y) {
        uchar* row = picture.scanLine(y);
        for (int k = 0; k < size.width() * 4; ++k) {
            state = state * 1103515245u + 12345u;
            row[k] = static_cast<uchar>(state >> 24);
        }
    }
    QImage converted = picture.convertToFormat(format);
    if (converted.depth() == 32) { // scribble over the padding byte, which a capture may hold
        for (int y = 0; y < size.height(); y += 3)
            converted.scanLine(y)[3] = static_cast<uchar>(y * 7);
    }
    return converted;
}

TEST(Mosaic, FastBlockAveragesMatchTheReferenceInEveryPixelLayout)
{
    const QImage::Format formats[] = {
        QImage::Format_RGB32,    QImage::Format_ARGB32,   QImage::Format_ARGB32_Premultiplied,
        QImage::Format_RGBA8888, QImage::Format_RGBX8888, QImage::Format_RGB888};
    const QSize sizes[] = {{37, 23}, {40, 40}, {1, 9}, {5, 3}};
    for (QImage::Format format : formats) {
        for (QSize size : sizes) {
            const QImage picture = noisy_picture(size, format);
            auto scene = scene_over(picture);
            for (int block : {2, 3, 4, 7, 10, 64, 300}) {
                SCOPED_TRACE(testing::Message() << "format " << format << ", " << size.width() << "x" << size.height()
                                                << ", block " << block);
                scene->background_item()->set_image(picture);
                const QImage fast = scene->background_item()->mosaic_image(block);
                // The item averages the pixels it shows, which the pixmap may have made opaque.
                const QImage expected = reference_mosaic(scene->background_item()->image(), block);
                ASSERT_EQ(fast.size(), expected.size());
                ASSERT_EQ(fast.format(), QImage::Format_RGBA8888);
                for (int y = 0; y < expected.height(); ++y)
                    ASSERT_EQ(0, std::memcmp(fast.constScanLine(y), expected.constScanLine(y), expected.width() * 4))
                        << "row " << y;
            }
        }
    }
}

TEST(Mosaic, KindNamesRoundTripAndUnknownNamesPixelate)
{
    for (MosaicKind kind : {MosaicKind::pixelate, MosaicKind::blur, MosaicKind::smart_erase})
        EXPECT_EQ(mosaic_kind_from_name(mosaic_kind_name(kind)), kind);
    EXPECT_EQ(mosaic_kind_from_name("Blur"), MosaicKind::pixelate);
    EXPECT_EQ(mosaic_kind_name(static_cast<MosaicKind>(7)), "pixelate");
}

TEST(Mosaic, PixelateShowsBlockAveragesFixedToTheImage)
{
    QImage picture(10, 10, QImage::Format_ARGB32);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            picture.setPixelColor(x, y, QColor((x + y) % 2, 0, 200, 255)); // 0 and 1 average to 1
    picture.setPixelColor(9, 9, QColor(90, 0, 200));                       // the 2 x 2 corner block is smaller
    auto scene = scene_over(picture);
    const QImage blocks = scene->background_item()->mosaic_image(4);
    ASSERT_EQ(blocks.size(), QSize(5, 5)); // 3 x 3 averages inside a repeated border

    MosaicItem* item = rect_mosaic(*scene, QRectF(0, 0, 10, 10), MosaicKind::pixelate);
    scene->selection_item()->hide();
    const QImage shown = render(*scene, {10, 10});
    EXPECT_TRUE(uniform_in(shown, QRect(0, 0, 4, 4), QColor(1, 0, 200)));
    EXPECT_TRUE(uniform_in(shown, QRect(4, 4, 4, 4), QColor(1, 0, 200)));
    EXPECT_EQ(shown.pixelColor(9, 9), QColor(23, 0, 200)); // (0 + 1 + 1 + 90) / 4
    EXPECT_TRUE(uniform_in(shown, QRect(8, 8, 2, 2), shown.pixelColor(9, 9)));

    // Moving the item moves its area, not its blocks.
    item->update_rect(QRectF(0, 0, 6, 6));
    item->setPos(4, 4);
    const QImage moved = render(*scene, {10, 10});
    EXPECT_EQ(moved.pixelColor(9, 9), shown.pixelColor(9, 9));
    EXPECT_EQ(moved.pixelColor(2, 2), picture.pixelColor(2, 2)); // uncovered again

    item->set_kind(MosaicKind::blur);
    const QImage blurred = render(*scene, {10, 10});
    EXPECT_NE(blurred.pixelColor(7, 7), moved.pixelColor(7, 7)); // smoothing across the block edge
    EXPECT_EQ(item->path().boundingRect(), QRectF(0, 0, 6, 6));  // switching kinds keeps geometry
}

TEST(Mosaic, ToolDiscardsSmallRectanglesAndCommitsOthersAsOneStep)
{
    auto scene = scene_over(text_line_picture({200, 150}, Qt::white));
    set_mosaic("draw_mode", "rect");
    scene->set_current_tool("mosaic");
    ToolController& tools = *scene->tool_controller();
    QSignalSpy auto_select(scene.get(), &CanvasScene::item_auto_select_requested);

    EXPECT_FALSE(tools.on_press({10, 10}, Qt::RightButton));
    ASSERT_TRUE(tools.on_press({10, 10}, Qt::LeftButton));
    tools.on_move({19.9, 60});
    tools.on_release({19.9, 60});
    EXPECT_EQ(scene->undo_stack()->count(), 0);
    EXPECT_TRUE(velqa::test::scene_state(*scene).filter("MosaicItem").isEmpty());

    ASSERT_TRUE(tools.on_press({10, 10}, Qt::LeftButton));
    tools.on_move({20, 20});
    tools.on_release({20, 20});
    ASSERT_EQ(scene->undo_stack()->count(), 1);
    EXPECT_EQ(scene->undo_stack()->command(0)->text(), "Add Mosaic");
    ASSERT_EQ(auto_select.count(), 1);
    auto* item = dynamic_cast<MosaicItem*>(auto_select.at(0).at(0).value<QGraphicsItem*>());
    ASSERT_TRUE(item);
    EXPECT_EQ(item->path().boundingRect(), QRectF(10, 10, 10, 10));
    EXPECT_FALSE(item->in_progress());
    EXPECT_EQ(item->zValue(), 5);
    EXPECT_TRUE(item->shows_selection_outline());

    // The edit command's rectangle reaches the mosaic.
    EditItemCommand::apply_state(item, {{"rect", QRectF(30, 30, 40, 20)}});
    EXPECT_EQ(item->path().boundingRect(), QRectF(30, 30, 40, 20));
    scene->undo_stack()->undo();
    EXPECT_EQ(item->scene(), nullptr);
}

TEST(Mosaic, FreehandStrokesSkipTinyMovesAndAClickLeavesADot)
{
    auto scene = scene_over(text_line_picture({200, 150}, Qt::white));
    set_mosaic("draw_mode", "freehand");
    scene->set_current_tool("mosaic");
    scene->apply_style(std::nullopt, 20.0, std::nullopt);
    ToolController& tools = *scene->tool_controller();
    auto* tool = dynamic_cast<MosaicTool*>(tools.current_tool());
    ASSERT_TRUE(tool);

    ASSERT_TRUE(tools.on_press({50, 50}, Qt::LeftButton));
    MosaicItem* stroke = tool->item;
    tools.on_move({51, 50.4});
    EXPECT_EQ(stroke->path().elementCount(), 1);
    tools.on_move({51, 50.5});
    EXPECT_EQ(stroke->path().elementCount(), 2);
    EXPECT_FALSE(stroke->shows_selection_outline());
    tools.on_release({51, 50.5});

    ASSERT_TRUE(tools.on_press({120, 80}, Qt::LeftButton));
    MosaicItem* dot = tool->item;
    tools.on_release({120, 80});
    EXPECT_EQ(scene->undo_stack()->count(), 2);
    EXPECT_TRUE(dot->shape().contains(QPointF(129, 80)));
    EXPECT_FALSE(dot->shape().contains(QPointF(131, 80)));
    EXPECT_EQ(dot->stroke_width(), 20);
}

TEST(Mosaic, NoBackgroundTakesNoPress)
{
    velqa::test::settings_store();
    CanvasScene scene(QImage(), QRectF(0, 0, 100, 100), true);
    scene.set_current_tool("mosaic");
    EXPECT_FALSE(scene.tool_controller()->on_press({10, 10}, Qt::LeftButton));
    EXPECT_EQ(scene.undo_stack()->count(), 0);
}

TEST(SmartErase, TextOnAFlatBackgroundIsFilledWithTheBackgroundInEveryPixelLayout)
{
    const QColor ground(90, 120, 200);
    for (QImage::Format format : {QImage::Format_ARGB32, QImage::Format_RGBA8888, QImage::Format_RGB888,
                                  QImage::Format_ARGB32_Premultiplied, QImage::Format_RGBA64}) {
        SCOPED_TRACE(format);
        // Rows of an RGB888 image of odd width are padded: a stride taken from the source would
        // make the engine walk the wrong rows of the converted copy.
        const QImage picture = text_line_picture({203, 121}, ground, format);
        auto scene = scene_over(picture);
        scene->selection_item()->hide();
        MosaicItem* item = rect_mosaic(*scene, QRectF(10, 48, 183, 24), MosaicKind::smart_erase);
        ASSERT_TRUE(item->fill());
        item->fill()->finish_now();
        ASSERT_EQ(item->fill()->state(), FillState::done);
        ASSERT_TRUE(item->fill()->result());
        // Red-first backgrounds are filled in place in their own order; the others come back as ARGB32.
        const QImage::Format kept = scene->background_item()->image().format();
        const QImage::Format expected = kept == QImage::Format_RGBA8888 || kept == QImage::Format_RGBX8888
                                            ? QImage::Format_RGBA8888
                                            : QImage::Format_ARGB32;
        EXPECT_EQ(item->fill()->result()->image.format(), expected);
        const QImage shown = render(*scene, picture.size());
        EXPECT_TRUE(uniform_in(shown, QRect(10, 48, 183, 24), ground));
    }
}

TEST(SmartErase, CallerGetsNothingForBadBoxesAndAreasOutsideTheImage)
{
    const QImage picture = text_line_picture({64, 64}, Qt::white);
    QImage mask(8, 8, QImage::Format_Grayscale8);
    mask.fill(255);
    EXPECT_TRUE(call_smart_erase_engine(picture, QRect(60, 60, 8, 8), mask, nullptr).isNull());
    EXPECT_TRUE(call_smart_erase_engine(picture, QRect(0, 0, 9, 8), mask, nullptr).isNull());
    EXPECT_TRUE(call_smart_erase_engine(QImage(), QRect(0, 0, 8, 8), mask, nullptr).isNull());
    const std::atomic<bool> cancelled{true};
    EXPECT_TRUE(call_smart_erase_engine(picture, QRect(20, 28, 8, 8), mask, &cancelled).isNull());

    QPainterPath outside;
    outside.addRect(200, 200, 20, 20);
    EXPECT_FALSE(compute_smart_erase({picture, QRectF(0, 0, 64, 64), outside}, nullptr));
    QPainterPath partly;
    partly.addRect(50, 28, 40, 8);
    const auto clipped = compute_smart_erase({picture, QRectF(0, 0, 64, 64), partly}, nullptr);
    ASSERT_TRUE(clipped);
    EXPECT_EQ(clipped->rect, QRectF(49, 27, 15, 10)); // grown by one pixel, cut at the image's edge
}

TEST(SmartErase, FillRunsBesideAResponsiveGuiThreadAndDeliversOnce)
{
    const QColor ground(40, 160, 90);
    QImage picture = text_line_picture({600, 600}, ground);
    {
        // Texture, so that the engine has real work to do.
        QPainter painter(&picture);
        for (int i = 0; i < 600; i += 6)
            painter.fillRect(QRect(i, 0, 3, 600), QColor(40 + i % 50, 160, 90));
    }
    auto scene = scene_over(picture);
    MosaicItem* item = rect_mosaic(*scene, QRectF(200, 200, 200, 200), MosaicKind::smart_erase);
    SmartEraseFill* fill = item->fill();
    int deliveries = 0;
    QObject::connect(fill, &SmartEraseFill::state_changed, [&] { deliveries += fill->state() == FillState::done; });

    // A fill that ran on this thread would hold the event loop until it returned: the timer
    // could tick at most once before the result. Ticks while the fill is still running show
    // that the loop goes on beside it; how long any one tick waited depends on the machine's
    // load and is the benchmarks' business.
    int ticks_while_running = 0;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] { ticks_while_running += fill->state() != FillState::done; });
    ASSERT_TRUE(fill->ensure_started()); // attached until its result is delivered on this thread
    tick.start();
    ASSERT_TRUE(velqa::test::wait_until([&] { return fill->state() == FillState::done; }, 30000));
    tick.stop();
    EXPECT_GE(ticks_while_running, 3);
    EXPECT_EQ(deliveries, 1);
    EXPECT_TRUE(fill->result());
}

TEST(SmartErase, DrawingAgainCancelsTheRunningJobAndLeavesOneResult)
{
    QImage picture = text_line_picture({400, 300}, QColor(200, 200, 200));
    auto scene = scene_over(picture);
    MosaicItem* item = rect_mosaic(*scene, QRectF(50, 100, 300, 100), MosaicKind::smart_erase);
    SmartEraseFill* fill = item->fill();
    int deliveries = 0;
    QObject::connect(fill, &SmartEraseFill::state_changed, [&] { deliveries += fill->state() == FillState::done; });
    ASSERT_TRUE(fill->ensure_started()); // attached until its result is delivered on this thread
    const std::shared_ptr<SmartEraseJob> first = fill->job();

    // A drag: every move schedules anew and lets go of the job before.
    for (int step = 1; step <= 5; ++step) {
        item->update_rect(QRectF(50 + step, 100, 300, 100));
        fill->ensure_started();
    }
    EXPECT_TRUE(first->cancelled.load());
    ASSERT_TRUE(velqa::test::wait_until([&] { return fill->state() == FillState::done; }, 30000));
    // Late notifications of the abandoned jobs arrive and change nothing.
    ASSERT_TRUE(velqa::test::wait_until([&] { return first.use_count() == 1; }));
    EXPECT_EQ(deliveries, 1);
    ASSERT_TRUE(fill->result());
    EXPECT_EQ(fill->result()->rect.left(), 55 - 1);
}

TEST(SmartErase, DeletingOrSwitchingKindCancelsAndAnAdoptedResultMovesWithItsCopy)
{
    QImage picture = text_line_picture({300, 200}, QColor(10, 10, 10));
    auto scene = scene_over(picture);
    MosaicItem* item = rect_mosaic(*scene, QRectF(20, 80, 260, 40), MosaicKind::smart_erase);
    ASSERT_TRUE(item->fill()->ensure_started()); // attached until its result is delivered here
    std::shared_ptr<SmartEraseJob> job = item->fill()->job();
    item->set_kind(MosaicKind::pixelate);
    EXPECT_EQ(item->fill(), nullptr);
    EXPECT_TRUE(job->cancelled.load());

    item->set_kind(MosaicKind::smart_erase);
    item->fill()->finish_now();
    ASSERT_TRUE(item->fill()->result());
    MosaicItem* copy = rect_mosaic(*scene, QRectF(20, 80, 260, 40), MosaicKind::smart_erase);
    copy->adopt_fill_from(*item, QPointF(5, 7));
    EXPECT_EQ(copy->fill()->state(), FillState::done);
    EXPECT_EQ(copy->fill()->result()->rect, item->fill()->result()->rect.translated(5, 7));
    EXPECT_EQ(copy->fill()->result()->image.constBits(), item->fill()->result()->image.constBits());

    copy->update_rect(QRectF(0, 0, 50, 50));
    ASSERT_TRUE(copy->fill()->ensure_started());
    job = copy->fill()->job();
    delete copy;
    EXPECT_TRUE(job->cancelled.load());
}
