// The frosted card of the toolbars and panels at 1000 x 40, device pixel ratio 1 and 2: its
// first render (gradients, glows, grain) beside the cached paint that every hover repaint does,
// and beside the floor, a plain blit of a pixmap of the same size. Target: the cached paint
// under 1 ms. Runs on the offscreen platform.
#include "toolbar/frosted_background.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRounds = 400;

// A widget whose paint event is the card, painted into a pixmap of its device pixel ratio.
class Card : public QWidget {
  protected:
    void paintEvent(QPaintEvent*) override { velqa::paint_frosted_background(this); }
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void run()
{
    const double dpr = qApp->devicePixelRatio();
    QPixmap target(int(1000 * dpr), int(40 * dpr));
    target.setDevicePixelRatio(dpr);
    Card card;
    card.resize(1000, 40);
    card.setAttribute(Qt::WA_DontShowOnScreen);
    card.show();

    QElapsedTimer timer;
    timer.start();
    card.render(&target);
    const double first_ms = timer.nsecsElapsed() / 1e6;

    std::vector<double> cached;
    std::vector<double> uncached;
    std::vector<double> floor;
    QPixmap plain(target.size());
    plain.setDevicePixelRatio(dpr);
    plain.fill(Qt::white);
    for (int i = 0; i < kRounds; ++i) {
        timer.restart();
        card.render(&target);
        cached.push_back(timer.nsecsElapsed() / 1e6);

        if (i % 20 == 0) {
            timer.restart();
            QPainter painter(&target);
            painter.setRenderHint(QPainter::Antialiasing);
            velqa::draw_frosted_panel(painter, QRectF(0, 0, 1000, 40), dpr);
            painter.end();
            uncached.push_back(timer.nsecsElapsed() / 1e6);
        }

        timer.restart();
        QPainter painter(&target);
        painter.drawPixmap(0, 0, plain);
        painter.end();
        floor.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("dpr %.0f  first render %.3f ms | cached paint (velqa) median %.3f ms | "
                "uncached render (peer) median %.3f ms | plain blit (floor) median %.3f ms | target < 1 ms\n",
                dpr, first_ms, median(cached), median(uncached), median(floor));
}

} // namespace

// The device pixel ratio is the screen's, fixed per process: each ratio runs in a child.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0) {
        QApplication app(argc, argv);
        run();
        return 0;
    }
    QCoreApplication app(argc, argv);
    for (const char* factor : {"1", "2"}) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_SCALE_FACTOR", factor);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {"--child"});
        child.waitForFinished(-1);
    }
    return 0;
}
