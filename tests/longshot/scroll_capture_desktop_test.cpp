// The long screenshot end to end on the test desktop: a tall window that scrolls a known picture
// is captured by automatic scrolling; the exported image is the picture.
#include "longshot/auto_scroller.h"
#include "longshot/floating_toolbar.h"
#include "longshot/incremental_stitcher.h"
#include "longshot/preview_panel.h"
#include "longshot/scroll_capture_window.h"
#include "tests/support/test_env.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <random>

namespace velqa {
namespace {

constexpr int kPictureWidth = 360;
constexpr int kPictureRows = 3000;
constexpr int kViewRows = 420;

// Coloured noise in blocks of 4 x 2 pixels: every row differs, and the picture survives any
// scaling-free path to the screen unchanged.
QImage known_picture()
{
    QImage picture(kPictureWidth, kPictureRows, QImage::Format_RGB32);
    std::mt19937 random(2026);
    for (int y = 0; y < kPictureRows; y += 2) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < kPictureWidth; x += 4) {
            const QRgb colour = qRgb(random() & 0xff, random() & 0xff, random() & 0xff);
            std::fill(row + x, row + x + 4, colour);
        }
        std::memcpy(picture.scanLine(y + 1), row, static_cast<std::size_t>(picture.bytesPerLine()));
    }
    return picture;
}

// A frameless page that shows the picture through a viewport without scroll bars.
struct ScrolledPage {
    ScrolledPage() : picture(known_picture()), label(new QLabel)
    {
        label->setPixmap(QPixmap::fromImage(picture));
        label->resize(picture.size());
        area.setWidget(label); // the area owns the label
        area.setFrameShape(QFrame::NoFrame);
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area.setWindowFlags(Qt::FramelessWindowHint);
        area.setGeometry(320, 160, kPictureWidth, kViewRows);
        area.show();
        area.raise();
        area.activateWindow();
    }

    QRect viewport_on_screen() const
    {
        return QRect(area.viewport()->mapToGlobal(QPoint(0, 0)), area.viewport()->size());
    }

    QImage picture;
    QLabel* label;
    QScrollArea area;
};

void save_screen_picture(const QRect& around, const QString& name)
{
    const QString folder = test::binary_dir() + QStringLiteral("/gallery");
    QDir().mkpath(folder);
    // The program's own grabs leave its capture windows out; the review picture shows them.
    QGuiApplication::primaryScreen()
        ->grabWindow(0, around.x(), around.y(), around.width(), around.height())
        .save(folder + QLatin1Char('/') + name);
}

TEST(ScrollCaptureDesktop, AutomaticScrollingCapturesTheWholePicture)
{
    ScrolledPage page;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page.area));
    const QRect region = page.viewport_on_screen();

    QPointer<ScrollCaptureWindow> window = open_scroll_capture(region, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(current_scroll_capture(), window.data());
    EXPECT_EQ(window->capture_rect(), region);
    QSignalSpy frames(window->stitcher(), &IncrementalStitcher::frame_done);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames.size() >= 1; }, 10000)) << "the first frame";

    QSignalSpy stops(window->scroller(), &AutoScroller::stopped);
    window->on_auto_scroll_clicked();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames.size() >= 6; }, 20000));
    save_screen_picture(region.adjusted(-40, -90, 360, 60), QStringLiteral("longshot_capture_100.png"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !stops.isEmpty(); }, 120000)) << "automatic scrolling ends";
    EXPECT_EQ(stops.first().at(0).toString(), QStringLiteral("end"));
    EXPECT_EQ(page.area.verticalScrollBar()->value(), page.area.verticalScrollBar()->maximum());

    const QImage result = window->export_result();
    ASSERT_EQ(result.size(), page.picture.size());
    EXPECT_EQ(result, page.picture.convertToFormat(QImage::Format_RGB888));
    EXPECT_EQ(window->toolbar()->size_text(), QStringLiteral("%1 × %2").arg(kPictureWidth).arg(kPictureRows));

    window->cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, 5000));
    EXPECT_EQ(current_scroll_capture(), nullptr);
}

TEST(ScrollCaptureDesktop, TinyOrOffScreenSelectionsOpenNothing)
{
    EXPECT_EQ(open_scroll_capture(QRect(100, 100, 1, 300), nullptr), nullptr);
    EXPECT_EQ(open_scroll_capture(QRect(-5000, -5000, 100, 100), nullptr), nullptr);
}

} // namespace
} // namespace velqa
