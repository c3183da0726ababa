// A slow fade on the real screen: a window whose background darkens by one level per recorded
// frame while a small square moves is recorded through the engine's session, exported, and
// every frame decoded by Pillow stays close to what the window showed. Drift from changes below
// the export's noise threshold would grow with every frame of the fade.
#include "gif/gif_engine.h"
#include "tests/support/wait_until.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace velqa {
namespace {

using test::wait_until;

constexpr int kFrames = 40;

// The window's picture at one step of the fade, as RGB32.
QImage fade_scene(QSize size, int step)
{
    QImage image(size, QImage::Format_RGB32);
    const int shade = 120 - step;
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const bool square = x >= 20 + step * 4 && x < 44 + step * 4 && y >= 40 && y < 64;
            row[x] = square ? qRgb(220, 40, 30) : qRgb(shade + y / 8, shade, shade + x / 8);
        }
    }
    return image;
}

// Shows the step it is told, unmanaged so that it sits exactly where it is put.
class FadingWindow : public QWidget {
  public:
    explicit FadingWindow(const QRect& rect)
    {
        setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setGeometry(rect);
    }
    void show_step(int step)
    {
        if (step == step_)
            return;
        step_ = step;
        repaint();
    }

  protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, fade_scene(size(), step_)); }

  private:
    int step_ = 0;
};

// Writes the raw RGB of each step that frame `index` may show (the steps index-2..index, as the
// window follows the store a little late) into dir/<offset>/frame_<index>.rgb.
void write_expected(const QDir& dir, QSize size, int frames)
{
    for (int offset = 0; offset <= 2; ++offset) {
        dir.mkpath(QString::number(offset));
        for (int index = 0; index < frames; ++index) {
            const QImage rgb = fade_scene(size, std::max(0, index - offset)).convertToFormat(QImage::Format_RGB888);
            QFile out(dir.filePath(QStringLiteral("%1/frame_%2.rgb").arg(offset).arg(index)));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            for (int y = 0; y < rgb.height(); ++y)
                out.write(reinterpret_cast<const char*>(rgb.constScanLine(y)), qint64(rgb.width()) * 3);
        }
    }
}

// Mean error of every decoded frame against one set of expected frames.
std::vector<double> frame_errors(const QString& gif, const QString& expected)
{
    QProcess check;
    check.start(QStringLiteral("/usr/bin/python3"), {QString::fromUtf8(VELQA_GIF_CHECK_SCRIPT), gif, expected});
    EXPECT_TRUE(check.waitForFinished(60000));
    std::vector<double> errors;
    for (const QByteArray& line : check.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 2)
            errors.push_back(fields[1].toDouble());
    }
    return errors;
}

TEST(FadeFidelity, EveryExportedFrameOfASlowFadeStaysCloseToTheScreen)
{
    const QRect rect(120, 90, 298, 198);
    FadingWindow window(rect);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.raise();

    gifrecorder::FrameStore store(rect.width(), rect.height(), 10, 90, 0, 0);
    const auto session = gifrecorder::RecordSession::create(false);
    // The window follows the store: after n stored frames it shows step n.
    QTimer follow;
    QObject::connect(&follow, &QTimer::timeout, &window,
                     [&] { window.show_step(int(std::min<std::int64_t>(store.frame_count(), kFrames - 1))); });
    follow.start(2);
    ASSERT_TRUE(session->start(store, rect.x(), rect.y(), rect.width(), rect.height(), 10));
    ASSERT_TRUE(wait_until([&] { return store.frame_count() >= kFrames; }, 30000));
    session->stop();
    follow.stop();

    QTemporaryDir dir;
    const QString gif = dir.filePath(QStringLiteral("fade.gif"));
    store.export_gif(gif, 0, 0, 0, 0, kFrames - 1, {}, nullptr, nullptr, std::nullopt);
    write_expected(QDir(dir.path()), rect.size(), kFrames);
    std::vector<double> best;
    for (int offset = 0; offset <= 2; ++offset) {
        const std::vector<double> errors = frame_errors(gif, dir.filePath(QString::number(offset)));
        ASSERT_EQ(errors.size(), std::size_t(kFrames));
        if (best.empty())
            best = errors;
        for (std::size_t i = 0; i < errors.size(); ++i)
            best[i] = std::min(best[i], errors[i]);
    }
    for (std::size_t i = 0; i < best.size(); ++i)
        EXPECT_LT(best[i], 10.0) << "frame " << i;
}

} // namespace
} // namespace velqa
