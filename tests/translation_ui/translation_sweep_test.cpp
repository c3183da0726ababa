// The translation sweep: the band's geometry over a cycle, the delay that hides short
// translations, the frame's repaint strips, and the indicator following its view.

#include "translation_ui/translation_sweep.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace velqa {
namespace {

// A sweep over a fixed rectangle whose timer steps the test runs itself.
class FixedSweep : public TranslationSweep {
  public:
    // Tests may replace the rectangle; the base class reads it through sweep_rect().
    QRect area{0, 0, 1000, 100};
    QRect sweep_rect() const override { return area; }
    bool dark_background() const override { return false; }
    using TranslationSweep::clock;
    using TranslationSweep::frame_timer;
    using TranslationSweep::last_elapsed;
    using TranslationSweep::on_frame;
    using TranslationSweep::on_show_delay_elapsed;
    using TranslationSweep::show_delay_timer;
};

TEST(SweepBand, WidthCentreAndPauseOverACycle)
{
    // The results fit 35 percent of the width held between 120 and 520: 200 gives 70 and is raised
    // to 120, 1000 gives 350, and 1500 gives 525 and is cut to 520.
    const std::pair<int, double> widths[] = {{200, 120}, {1000, 350}, {2000, 520}, {100, 120}, {1500, 520}};
    for (const auto& [width, band] : widths)
        EXPECT_DOUBLE_EQ(TranslationSweep::band_width(width), band) << width;

    const QRect r(10, 20, 1000, 100);
    const double b = 350;
    // At the start the band lies just left of the rectangle: its centre is 10 - 175 = -165, which
    // puts its right edge on x = 10.
    EXPECT_DOUBLE_EQ(TranslationSweep::band_centre(r, 0), 10 - b / 2);
    // One millisecond before the crossing ends the centre is already within 0.01 of 1215. At
    // constant speed over the 1380 px it would still be about 1 px short, so the movement has to
    // slow down towards the end.
    EXPECT_NEAR(TranslationSweep::band_centre(r, 1299), 10 + 1000 + b / 2 + 0.3 * 100, 0.01);
    EXPECT_DOUBLE_EQ(TranslationSweep::band_centre(r, 1700), TranslationSweep::band_centre(r, 0));

    // A cycle lasts 1700 ms, of which the last 400 are the pause. 1700 + 1300 falls at 1300 of the
    // second cycle and 3 * 1700 + 1699 at the last millisecond of the fourth, so the time must be
    // wrapped before it is compared.
    for (const qint64 t : {1300, 1500, 1699, 1700 + 1300, 3 * 1700 + 1699})
        EXPECT_TRUE(TranslationSweep::band_rect(r, t).isNull()) << t;
    // At both ends of the crossing a sliver is still inside, so the rectangle is clipped to the
    // area but not empty.
    for (const qint64 t : {0, 650, 1299, 1700}) {
        const QRect band = TranslationSweep::band_rect(r, t);
        EXPECT_FALSE(band.isEmpty()) << t;
        EXPECT_TRUE(r.contains(band)) << t;
        EXPECT_EQ(band.height(), r.height()) << t;
    }
    // Mid-crossing the band spans its width, the lean over the height and 2 px each side.
    const QRect mid = TranslationSweep::band_rect(r, 650);
    // 350 for the band, 4 for the two margins and 30 for the lean make 384.
    EXPECT_NEAR(mid.width(), b + 4 + 0.3 * 100, 2);
    EXPECT_TRUE(TranslationSweep::band_rect(QRect(), 650).isNull());
}

TEST(SweepBand, PaintsOnlyInsideTheBandAndNothingInThePause)
{
    const QRect r(0, 0, 400, 60);
    for (const bool dark : {false, true}) {
        QImage image(r.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            // The painter has to end before the pixels are read and before the image is filled
            // again, hence the inner scope.
            QPainter painter(&image);
            TranslationSweep::paint_band(painter, r, dark, 650);
        }
        const QRect band = TranslationSweep::band_rect(r, 650);
        int inside = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const int alpha = qAlpha(image.pixel(x, y));
                // Painting must stay within band_rect, because the frame repaints rely on that
                // rectangle to wipe the old band; a pixel outside it would remain on screen as a
                // trail.
                if (!band.contains(x, y)) {
                    // ASSERT ends the test at the first stray pixel instead of reporting
                    // thousands.
                    ASSERT_EQ(alpha, 0) << x << "," << y;
                }
                inside += alpha > 0 ? 1 : 0;
            }
        EXPECT_GT(inside, 0) << dark;

        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            // 1500 ms lies in the pause, so the image must equal one that was only cleared.
            TranslationSweep::paint_band(painter, r, dark, 1500);
        }
        EXPECT_EQ(image, [&] {
            QImage empty(r.size(), QImage::Format_ARGB32_Premultiplied);
            empty.fill(Qt::transparent);
            return empty;
        }());
    }
}

TEST(SweepBand, AFrameRepaintsTheStripsLeftAndEntered)
{
    const QRect r(0, 0, 1000, 100);
    // 33 ms is one frame step. The old band is in the region so that it gets erased, the new one
    // so that it gets drawn.
    EXPECT_EQ(TranslationSweep::frame_region(r, 400, 433),
              QRegion(TranslationSweep::band_rect(r, 400)) + TranslationSweep::band_rect(r, 433));
    // Into the pause: only the last band is wiped; in it, nothing; out of it, only the new one.
    EXPECT_EQ(TranslationSweep::frame_region(r, 1290, 1320), QRegion(TranslationSweep::band_rect(r, 1290)));
    EXPECT_TRUE(TranslationSweep::frame_region(r, 1400, 1433).isEmpty());
    // 1690 is still in the pause and 1720 is 20 ms into the next cycle, so there is no old band to
    // wipe.
    EXPECT_EQ(TranslationSweep::frame_region(r, 1690, 1720), QRegion(TranslationSweep::band_rect(r, 1720)));
    EXPECT_TRUE(TranslationSweep::frame_region(QRect(), 400, 433).isEmpty());
}

TEST(SweepSteps, ShowsOnlyAfterTheDelayAndStopsEverything)
{
    FixedSweep sweep;
    sweep.start();
    EXPECT_TRUE(sweep.is_running());
    EXPECT_TRUE(sweep.show_delay_timer.isActive());
    EXPECT_EQ(sweep.show_delay_timer.interval(), 200);

    // Stopped within the delay: the late time-out shows nothing.
    sweep.stop();
    // Called by hand to play a time-out that arrives after stop(). The slot has to check for
    // itself that the sweep still runs; stopping the timer alone would not cover this call.
    sweep.on_show_delay_elapsed();
    EXPECT_FALSE(sweep.isVisible());
    EXPECT_FALSE(sweep.is_sweeping());
    EXPECT_FALSE(sweep.frame_timer.isActive());

    sweep.start();
    sweep.show_delay_timer.stop(); // the single shot fires:
    sweep.on_show_delay_elapsed();
    EXPECT_TRUE(sweep.isVisible());
    EXPECT_TRUE(sweep.is_sweeping());
    EXPECT_TRUE(sweep.frame_timer.isActive());
    EXPECT_EQ(sweep.frame_timer.interval(), 33);
    EXPECT_TRUE(sweep.clock.isValid());

    // A second start while running keeps the clock.
    const qint64 started = sweep.clock.msecsSinceReference();
    // Restarting the clock here would throw the band back to the left edge in mid-crossing, and
    // restarting the delay would hide a sweep already on show.
    sweep.start();
    EXPECT_EQ(sweep.clock.msecsSinceReference(), started);
    EXPECT_FALSE(sweep.show_delay_timer.isActive());

    // Real time passes between start and frame, so only the sign of the elapsed time can be
    // checked.
    sweep.on_frame();
    EXPECT_GE(sweep.last_elapsed, 0);

    sweep.stop();
    EXPECT_FALSE(sweep.isVisible());
    EXPECT_FALSE(sweep.is_running());
    EXPECT_FALSE(sweep.frame_timer.isActive());
}

TEST(SweepIndicator, FollowsTheViewAndStopsOnAnEmptyArea)
{
    QGraphicsScene scene(0, 0, 800, 600);
    QGraphicsView view(&scene);
    view.resize(400, 300);
    view.show();
    // The indicator becomes a child of the viewport, which deletes it along with the view; the
    // test must not delete it.
    auto* indicator = new OverlayTranslationIndicator(&view);
    EXPECT_EQ(indicator->parentWidget(), view.viewport());
    EXPECT_EQ(indicator->geometry(), view.viewport()->rect());

    // The rectangle is in scene coordinates, and the flag is what dark_background() later returns.
    const OverlaySweepGeometry area{QRectF(100, 100, 200, 50), true};
    indicator->set_geometry(area);
    EXPECT_TRUE(indicator->is_running());
    EXPECT_TRUE(indicator->dark_background());
    // toAlignedRect rounds outwards, so a fractional mapped rectangle is covered whole.
    EXPECT_EQ(indicator->sweep_rect(), view.viewportTransform().mapRect(area.rect).toAlignedRect());

    // Zoom and scroll move the swept rectangle with the scene.
    view.scale(2, 2);
    view.horizontalScrollBar()->setValue(50);
    // No set_geometry call comes between, so the rectangle must be mapped with the view's current
    // transform at each request and not kept from the first call.
    EXPECT_EQ(indicator->sweep_rect(), view.viewportTransform().mapRect(area.rect).toAlignedRect());

    view.resize(500, 420);
    // The viewport's resize may reach the indicator only through the event loop, so the test waits
    // for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return indicator->geometry() == view.viewport()->rect(); }, 5000));

    // The sweep appears only once the show delay has run out, which needs the event loop as well.
    ASSERT_TRUE(QTest::qWaitFor([&] { return indicator->is_sweeping(); }, 5000));
    EXPECT_TRUE(indicator->isVisible());
    indicator->set_geometry(area); // the same again: nothing changes
    EXPECT_TRUE(indicator->is_sweeping());

    // A width of 0 leaves nothing to sweep, and this stops and hides the indicator without a call
    // to stop().
    indicator->set_geometry({QRectF(100, 100, 0, 50), false});
    EXPECT_FALSE(indicator->is_running());
    EXPECT_FALSE(indicator->isVisible());
}

} // namespace
} // namespace velqa
