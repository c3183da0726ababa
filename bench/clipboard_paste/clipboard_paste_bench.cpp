// Enter on a history item to the text's arrival in another process, beside the hand-over's
// settle delay: the clipboard is written, the delay waited, the target brought back and Ctrl+V
// pressed, and the client stamps the change with the system's monotonic clock. Prints one table.
#include "clipboard/paste/paste_handover.h"

#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <numeric>
#include <vector>

using namespace velqa::clipboard;

namespace {

constexpr int kRounds = 20;
constexpr int kWaitMs = 10000;

qint64 monotonic_ns()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<qint64>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

template <typename Done> bool wait(Done done)
{
    const QDeadlineTimer deadline(kWaitMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // Sleep in the event loop, so the client's request for the clipboard is answered at once.
        QEventLoop pause;
        QTimer::singleShot(1, &pause, &QEventLoop::quit);
        pause.exec();
    }
    return true;
}

// The next line of the client starting with prefix, without it; empty after the deadline.
QString next_line(QProcess& client, const QString& prefix)
{
    QString found;
    wait([&] {
        while (client.canReadLine()) {
            const QString line = QString::fromUtf8(client.readLine()).trimmed();
            if (line.startsWith(prefix)) {
                found = line.mid(prefix.size());
                return true;
            }
        }
        return false;
    });
    return found;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QProcess client;
    client.start(QStringLiteral(VELQA_PASTE_CLIENT), {QStringLiteral("--stamp")});
    if (!client.waitForStarted(kWaitMs)) {
        std::fprintf(stderr, "the client did not start\n");
        return 1;
    }
    const WindowHandle target = next_line(client, QStringLiteral("ready ")).toULongLong();
    if (target == 0 || !wait([&] { return !foreground_is_own_process() && is_live_window(target); })) {
        std::fprintf(stderr, "the client never came to the front\n");
        return 1;
    }
    QWidget own;
    own.setWindowTitle(QStringLiteral("clipboard window"));
    own.resize(200, 100);
    const int settle = paste_settle_delay_ms();
    QString expected;
    // hide: the window closes on Enter (close after paste), so the window manager gives the
    // target back during the settle delay; else the hand-over has to bring it back.
    const auto measure = [&](bool hide) {
        std::vector<double> above;
        for (int round = 0; round < kRounds; ++round) {
            own.show();
            own.raise();
            own.activateWindow();
            if (!wait([] { return foreground_is_own_process(); })) {
                std::fprintf(stderr, "round %d: the program's window never came to the front\n", round);
                break;
            }
            const qint64 enter = monotonic_ns();
            const QString text = QStringLiteral("p%1").arg(round);
            QGuiApplication::clipboard()->setText(text);
            if (hide)
                own.hide();
            QTimer::singleShot(settle, Qt::PreciseTimer, [target] { paste_to_target(target); });
            expected += text;
            qint64 arrived = 0;
            wait([&] {
                const QString line = next_line(client, QStringLiteral("text "));
                const qsizetype space = line.indexOf(QLatin1Char(' '));
                if (space > 0 && line.mid(space + 1) == expected)
                    arrived = line.left(space).toLongLong();
                return arrived != 0 || line.isEmpty();
            });
            if (arrived == 0) {
                std::fprintf(stderr, "round %d: the text never arrived\n", round);
                break;
            }
            above.push_back((arrived - enter) / 1e6 - settle);
        }
        std::sort(above.begin(), above.end());
        return above;
    };
    const std::vector<double> hidden = measure(true);
    const std::vector<double> open = measure(false);
    client.closeWriteChannel();
    client.waitForFinished(kWaitMs);
    if (hidden.empty() || open.empty())
        return 1;
    const auto mean = [](const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0) / v.size(); };
    std::printf("%d pastes each into another process, settle delay %d ms\n", kRounds, settle);
    std::printf("%-44s %10s %10s %10s\n", "Enter to arrival, ms above the delay", "median", "mean", "worst");
    std::printf("%-44s %10.2f %10.2f %10.2f  (target < 5)\n", "window closes on Enter", hidden[hidden.size() / 2],
                mean(hidden), hidden.back());
    std::printf("%-44s %10.2f %10.2f %10.2f  (hand-over retries every 20 ms)\n", "window stays open",
                open[open.size() / 2], mean(open), open.back());
    return 0;
}
