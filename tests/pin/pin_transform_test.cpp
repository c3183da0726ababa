// A pin's quarter turns and mirrors: the pixels and size of the image it hands out, the window
// turning about its centre, annotations turning with the image, and the view mapping the pointer
// back to the unrotated scene.
#include "canvas/canvas_scene.h"
#include "canvas/canvas_view.h"
#include "canvas/items/rect_item.h"
#include "canvas/pin_canvas.h"
#include "pin/image_transform.h"
#include "pin/output/pin_output.h"
#include "pin/pin_manager.h"
#include "pin/pin_window.h"
#include "tests/canvas/canvas_test_support.h"
#include "tests/pin/pin_command_run.h"
#include "tests/support/clipboard_reader.h"
#include "tests/support/wait_until.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace velqa::test {
namespace {

// 3 x 2 pixels, each its own colour: a b c / d e f.
QImage fixture()
{
    // The sides differ in length, so a turn that forgets to swap width and height shows up in the
    // size as well as in the pixels.
    QImage image(3, 2, QImage::Format_RGB32);
    const QRgb colours[2][3] = {{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)},
                                {qRgb(255, 255, 0), qRgb(0, 255, 255), qRgb(255, 0, 255)}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            image.setPixel(x, y, colours[y][x]);
    return image;
}

// The outer list runs down the image and the inner ones from left to right. Alpha is forced to
// opaque, so that only the colours are compared, whatever a transform leaves in that byte.
QList<QList<QRgb>> rows_of(const QImage& image)
{
    QList<QList<QRgb>> rows;
    for (int y = 0; y < image.height(); ++y) {
        QList<QRgb> row;
        for (int x = 0; x < image.width(); ++x)
            row.append(image.pixel(x, y) | 0xFF000000u);
        rows.append(row);
    }
    return rows;
}

// The rotation is in degrees clockwise, so 270 is a left turn. The value is stored as given,
// without wrapping.
ImageTransform make(int rotation, bool flip_h = false, bool flip_v = false)
{
    return ImageTransform{rotation, flip_h, flip_v};
}

TEST(ImageTransformPixels, EachTransformMovesEveryPixelWhereItIsShown)
{
    const QImage source = fixture();
    const auto p = [&](int x, int y) { return source.pixel(x, y) | 0xFF000000u; };
    struct Case {
        const char* name;
        ImageTransform transform;
        QList<QList<QRgb>> rows;
    };
    // The expected rows are written as source positions. For the right turn, a b c / d e f becomes
    // d a / e b / f c: the first shown row is the source's left column read from the bottom up,
    // hence p(0, 1), p(0, 0).
    const Case cases[] = {
        {"identity", make(0), {{p(0, 0), p(1, 0), p(2, 0)}, {p(0, 1), p(1, 1), p(2, 1)}}},
        {"right", make(90), {{p(0, 1), p(0, 0)}, {p(1, 1), p(1, 0)}, {p(2, 1), p(2, 0)}}},
        {"left", make(270), {{p(2, 0), p(2, 1)}, {p(1, 0), p(1, 1)}, {p(0, 0), p(0, 1)}}},
        {"half turn", make(180), {{p(2, 1), p(1, 1), p(0, 1)}, {p(2, 0), p(1, 0), p(0, 0)}}},
        {"mirror", make(0, true), {{p(2, 0), p(1, 0), p(0, 0)}, {p(2, 1), p(1, 1), p(0, 1)}}},
        {"upside down", make(0, false, true), {{p(0, 1), p(1, 1), p(2, 1)}, {p(0, 0), p(1, 0), p(2, 0)}}},
        {"both mirrors are a half turn",
         make(0, true, true),
         {{p(2, 1), p(1, 1), p(0, 1)}, {p(2, 0), p(1, 0), p(0, 0)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage shown = c.transform.transform_image(source);
        EXPECT_EQ(shown.size(), c.transform.transformed_size(source.size()));
        EXPECT_EQ(rows_of(shown), c.rows);
    }
    QImage retina = source;
    // The copy shares its pixels with the source until it is changed, so the source keeps its own
    // ratio. The turned image has to carry the ratio on, or it would be shown at twice its size.
    retina.setDevicePixelRatio(2.0);
    EXPECT_DOUBLE_EQ(make(90).transform_image(retina).devicePixelRatio(), 2.0);
}

TEST(ImageTransformPixels, AnUnturnedImageIsHandedOutWithoutACopyAndWritingToAnyResultLeavesTheSource)
{
    const QImage source = fixture();
    const QList<QList<QRgb>> before = rows_of(source);
    // constBits() does not detach, so equal pointers prove that both images share one buffer.
    EXPECT_EQ(make(0).transform_image(source).constBits(), source.constBits());
    for (const ImageTransform& t : {make(0), make(90), make(180), make(0, true), make(0, false, true)}) {
        // Packs the transform into one number for the failure message: a right turn reads 900, a
        // horizontal mirror 2 and a vertical one 1.
        SCOPED_TRACE(t.rotation * 10 + t.flip_h * 2 + t.flip_v);
        QImage handed = t.transform_image(source);
        // The fill writes to an image that may share the source's buffer, as the unturned one
        // does. It has to detach first, or the source would turn black too.
        handed.fill(Qt::black);
        EXPECT_EQ(rows_of(source), before);
    }
}

TEST(ImageTransformPixels, TheDisplayTransformAgreesWithTheImageAndFillsItsTarget)
{
    const QImage source = fixture();
    for (const ImageTransform& t :
         {make(90), make(180), make(270), make(0, true), make(90, true, false), make(270, false, true)}) {
        SCOPED_TRACE(t.rotation * 10 + t.flip_h * 2 + t.flip_v);
        const QSize shown = t.transformed_size(source.size());
        // Twice the shown size: scene pixel centres land on the centres of 2 x 2 blocks.
        const QTransform m = t.display_transform(shown.width() * 2, shown.height() * 2, 3, 2);
        // The turned scene has to start at the origin and fill the target exactly. For a right
        // turn the 3 x 2 scene covers 4 x 6; a rotation without the matching shift would land at
        // negative coordinates.
        EXPECT_EQ(m.mapRect(QRectF(0, 0, 3, 2)), QRectF(0, 0, shown.width() * 2, shown.height() * 2));
        const QImage image = t.transform_image(source);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                // Halving leads from the doubled target back to image pixels. In a right turn the
                // centre (0.5, 0.5) maps to (3, 1) and halves to (1.5, 0.5), which is pixel (1,
                // 0), the place of the source's top-left pixel. Working with centres keeps the cut
                // to whole numbers away from pixel edges.
                const QPointF at = m.map(QPointF(x + 0.5, y + 0.5)) / 2;
                EXPECT_EQ(image.pixel(int(at.x()), int(at.y())) | 0xFF000000u, source.pixel(x, y) | 0xFF000000u);
            }
    }
}

TEST(ImageTransformSteps, TurnsComeBackAndMirrorsUndoThemselves)
{
    // Four right turns have to wrap from 270 to 0, as an angle of 360 would not count as the
    // identity.
    ImageTransform t;
    for (int i = 0; i < 4; ++i)
        t.rotate_right();
    EXPECT_TRUE(t.is_identity());
    t.rotate_right();
    t.rotate_left();
    EXPECT_TRUE(t.is_identity());
    t.rotate_left();
    // A left turn from 0 wraps to 270 and not to -90.
    EXPECT_EQ(t.rotation, 270);
    EXPECT_EQ(t.transformed_size(QSize(300, 100)), QSize(100, 300));
}

class TurnedPins : public ::testing::Test {
  protected:
    // The pins belong to the manager, which outlives each test. The wait lets them go completely,
    // so that the next test does not start among pins still closing.
    void TearDown() override
    {
        PinManager::instance()->close_all();
        wait_until([] { return PinManager::instance()->live_pins().isEmpty(); });
    }

    // Returns once the window is visible, so its geometry can be read. The manager keeps the pin;
    // a test must not delete it.
    PinWindow* pin(const QImage& image)
    {
        PinWindow* made = PinManager::instance()->create_pin(image, QPoint(400, 300), settings_store());
        EXPECT_TRUE(wait_until([&] { return made->isVisible(); }));
        return made;
    }
};

TEST_F(TurnedPins, TheWindowTurnsAboutItsCentreAndResetKeepsTheZoom)
{
    QImage image(300, 100, QImage::Format_RGB32);
    image.fill(Qt::gray);
    PinWindow* p = pin(image);
    const QRect start = p->geometry();
    run_pin_command(p, u"rotate_right");
    EXPECT_EQ(p->size(), QSize(100, 300));
    // With a start at (400, 300) the 300 x 100 window has its centre at (549, 349). Turned to 100
    // x 300 it sits at (500, 200), which has the same centre.
    EXPECT_EQ(p->geometry().center(), start.center());
    run_pin_command(p, u"rotate_right");
    // Compares the position too, so rounding in the two turns must not let the window drift.
    EXPECT_EQ(p->geometry(), start);

    p->zoom_to(2.0, 0.5, 0.5);
    run_pin_command(p, u"rotate_left");
    run_pin_command(p, u"flip_horizontal");
    // At zoom 2 the image measures 600 x 200. The half turn from above plus a left turn leaves a
    // quarter turn, which swaps the sides, and the mirror does not change the size.
    EXPECT_EQ(p->size(), QSize(200, 600));
    run_pin_command(p, u"reset_transform");
    EXPECT_TRUE(p->context().transform.is_identity());
    EXPECT_EQ(p->size(), QSize(600, 200));
    // Zoom goes on from the turned proportions.
    run_pin_command(p, u"rotate_right");
    p->zoom_to(1.0, 0.5, 0.5);
    EXPECT_EQ(p->size(), QSize(100, 300));
}

TEST_F(TurnedPins, AnnotationsTurnWithTheImageAndThePointerMapsBackToTheScene)
{
    QImage image(120, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    PinWindow* p = pin(image);
    // A filled blue square in the top-left corner of the scene.
    auto* mark = new RectItem(QRectF(4, 4, 16, 16), QPen(Qt::blue, 2), 0);
    mark->filled = true;
    mark->setBrush(Qt::blue);
    // The scene takes ownership of the item, so the test does not delete it.
    p->context().canvas->scene()->addItem(mark);

    run_pin_command(p, u"rotate_right");
    const QImage turned = p->context().current_image();
    ASSERT_EQ(turned.size(), QSize(60, 120) * p->devicePixelRatioF());
    // (12, 12) is the middle of the square, which spans 4 to 20 both ways. A right turn of this 60
    // pixel high image takes (x, y) to (60 - y, x), so the middle is shown at (48, 12).
    const double dpr = p->devicePixelRatioF();
    // The scene's top-left is the top-right corner after a right turn.
    EXPECT_EQ(QColor(turned.pixel(int((60 - 12) * dpr), int(12 * dpr))).rgb(), QColor(Qt::blue).rgb());
    // Here the square would still stand if the image had turned without its annotations.
    EXPECT_EQ(QColor(turned.pixel(int(12 * dpr), int(12 * dpr))).rgb(), QColor(Qt::white).rgb());

    // The pointer over the shown square finds the square in the scene, where drawing goes.
    const QPointF scene_point = p->context().view->mapToScene(QPoint(60 - 12, 12));
    // The view takes whole pixels, so the way back to the scene is exact only to about a pixel.
    EXPECT_NEAR(scene_point.x(), 12, 1.5);
    EXPECT_NEAR(scene_point.y(), 12, 1.5);

    run_pin_command(p, u"flip_vertical");
    // The mirror acts on the picture as shown, after the turn: (48, 12) moves to (48, 108).
    // Mirroring the scene before the turn would have put the square at (12, 12) instead.
    const QPointF flipped = p->context().view->mapToScene(QPoint(60 - 12, 120 - 12));
    EXPECT_NEAR(flipped.x(), 12, 1.5);
    EXPECT_NEAR(flipped.y(), 12, 1.5);
}

TEST_F(TurnedPins, CopyDeliversTheTurnedImageAtFullResolution)
{
    QImage image(400, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    PinWindow* p = pin(image);
    // Half zoom shows the pin at 200 x 100. The copy must still come from the full image, as 200 x
    // 400 after the turn.
    p->zoom_to(0.5, 0.5, 0.5);
    run_pin_command(p, u"rotate_left");
    // With the clipboard emptied, an image found there later can only come from this copy.
    QGuiApplication::clipboard()->clear();
    p->parts().output->copy_image();
    // The image goes to the clipboard on the delivery's background task.
    QImage copied;
    // The condition also stores what it read, so the image that ended the wait is the one checked
    // below.
    ASSERT_TRUE(wait_until([&] { return !(copied = read_clipboard_png()).isNull(); }));
    const double dpr = p->devicePixelRatioF();
    EXPECT_EQ(copied.size(), QSize(200, 400) * dpr);
    // A left turn brings the top-left corner to the bottom-left.
    EXPECT_EQ(QColor(copied.pixel(int(5 * dpr), int(395 * dpr))).rgb(), qRgb(255, 0, 0));
    EXPECT_EQ(QColor(copied.pixel(int(5 * dpr), int(5 * dpr))).rgb(), qRgb(255, 255, 255));
}

} // namespace
} // namespace velqa::test
