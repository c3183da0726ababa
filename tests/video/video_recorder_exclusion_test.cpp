// Windows the program keeps out of captures, as the recording worker sees them: the worker grabs
// on a connection of its own in a process of its own, and under the test desktop's compositor a
// red window over the recorded region is in the video unless it is excluded, whether the window
// manager framed it or not.
#include "core/window_helpers.h"
#include "tests/gif/backdrop.h"
#include "tests/support/wait_until.h"
#include "tests/video/worker_process.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using velqa::test::options_for;
using velqa::test::wait_until;

class Cover : public QWidget {
  public:
    Cover(const QRect& rect, bool framed)
    {
        setWindowFlags(framed ? Qt::Window : Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        setGeometry(rect);
    }

  protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(230, 20, 20)); }
};

bool is_red(QRgb pixel)
{
    return qRed(pixel) > 180 && qGreen(pixel) < 90 && qBlue(pixel) < 90;
}

int red_pixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += is_red(image.pixel(x, y)) ? 1 : 0;
    return count;
}

// The region as the screen shows it now.
QImage on_screen(const QRect& region)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, region.x(), region.y(), region.width(), region.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

TEST(VideoRecorderExclusion, AnExcludedWindowOverTheRegionIsLeftOutOfTheVideo)
{
    const QRect region(240, 160, 320, 240);
    velqa::test::Backdrop backdrop(region);
    backdrop.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&backdrop));
    // Unmanaged, it would stay above the managed cover.
    backdrop.lower();
    struct Case {
        const char* name;
        bool framed;
        bool excluded;
    };
    const Case cases[] = {
        {"unmanaged, excluded", false, true},
        {"unmanaged, shown", false, false},
        {"framed, excluded", true, true},
        {"framed, shown", true, false},
    };
    QTemporaryDir folder;
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cover cover(QRect(region.x() + 80, region.y() + 60, 160, 120), c.framed);
        cover.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&cover));
        cover.raise();
        ASSERT_TRUE(wait_until([&] { return red_pixels(on_screen(region)) > 160 * 120 / 2; }))
            << "the cover never showed over the region: " << cover.frameGeometry().x() << ","
            << cover.frameGeometry().y();
        ASSERT_TRUE(velqa::set_window_excluded_from_capture(cover.winId(), c.excluded));

        const QString output = folder.filePath(QStringLiteral("cover%1.mp4").arg(run++));
        const QImage frame = velqa::test::first_recorded_frame(
            output, options_for(output, {"--left", QString::number(region.x()), "--top", QString::number(region.y()),
                                         "--width", QString::number(region.width()), "--height",
                                         QString::number(region.height()), "--cursor", "off"}));
        ASSERT_EQ(frame.size(), region.size());
        if (c.excluded) {
            EXPECT_EQ(red_pixels(frame), 0);
            // What the cover hid is the backdrop's blue.
            const QRgb middle = frame.pixel(region.width() / 2, region.height() / 2);
            EXPECT_LT(qRed(middle), 90);
            EXPECT_GT(qBlue(middle), 150);
        } else {
            EXPECT_GT(red_pixels(frame), 160 * 120 / 2);
        }
        velqa::set_window_excluded_from_capture(cover.winId(), false);
    }
}

} // namespace
