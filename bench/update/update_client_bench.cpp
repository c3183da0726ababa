// The update client as the program runs it, timed from the inside:
//   update_client_bench check <rounds>   one line per release check: its seconds (staging the
//                                        helper, starting it, reading its whole answer)
//   update_client_bench stage <rounds>   one line per copy of the embedded helper into the cache:
//                                        its seconds
//   update_client_bench download         checks, then downloads the release from the update
//                                        dialog; prints the seconds and the GUI thread's
//                                        longest stall in milliseconds while it ran
// The helper's source, key and cache come from the environment (update_bench.py sets them).
#include "ui/kit/buttons.h"
#include "update/release_checker.h"
#include "update/update_controller.h"
#include "update/update_dialog.h"
#include "update/update_host.h"
#include "update/updater_cache.h"
#include "update/updater_process.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressBar>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

// Holds back the installation that follows the download: it would replace this program.
class BenchHost : public velqa::UpdateHost {
  public:
    QString update_blocker() override { return QStringLiteral("held back"); }
    velqa::UpdatePreparation prepare_for_update() override { return {true, {}}; }
    void abort_update_preparation() override {}
    bool release_for_update() override { return true; }
};

std::optional<velqa::ReleaseInfo> check_once(double& seconds)
{
    velqa::GitHubReleaseChecker checker(nullptr, 60000);
    std::optional<velqa::ReleaseInfo> found;
    QEventLoop loop;
    QObject::connect(&checker, &velqa::GitHubReleaseChecker::release_found, &loop,
                     [&](const velqa::ReleaseInfo& release) {
                         found = release;
                         loop.quit();
                     });
    QObject::connect(&checker, &velqa::GitHubReleaseChecker::failed, &loop, [&](const QString& reason) {
        std::fprintf(stderr, "check failed: %s\n", qPrintable(reason));
        loop.quit();
    });
    QElapsedTimer clock;
    clock.start();
    if (checker.check())
        loop.exec();
    seconds = clock.nsecsElapsed() / 1e9;
    return found;
}

int run_checks(int rounds)
{
    for (int round = 0; round < rounds; ++round) {
        double seconds = 0;
        if (!check_once(seconds))
            return 1;
        std::printf("%.6f\n", seconds);
    }
    return 0;
}

int run_staging(int rounds)
{
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        const QString path = velqa::stage_updater_helper();
        std::printf("%.6f\n", clock.nsecsElapsed() / 1e9);
        velqa::remove_helper_copy(path);
    }
    return 0;
}

int run_download()
{
    double seconds = 0;
    const std::optional<velqa::ReleaseInfo> release = check_once(seconds);
    if (!release)
        return 1;
    BenchHost host;
    velqa::UpdateController controller(&host, nullptr);
    controller.show_release(*release);
    // The dialog's first layout and paint are its opening, not the download's: let them pass.
    QElapsedTimer opening;
    opening.start();
    while (opening.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // A timer that should fire every millisecond: the widest gap between two of its turns is
    // the longest the GUI thread was kept from its events.
    QElapsedTimer clock;
    qint64 last_turn = 0;
    qint64 longest_gap = 0;
    qint64 longest_at = 0;
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (now - last_turn > longest_gap) {
            longest_gap = now - last_turn;
            longest_at = now;
        }
        last_turn = now;
    });
    QEventLoop loop;
    QObject::connect(controller.updater(), &velqa::UpdaterProcess::finished, &loop, &QEventLoop::quit);
    clock.start();
    beat.start(1);
    controller.dialog()->update_button->click();
    if (controller.updater()->is_running())
        loop.exec();
    const double took = clock.nsecsElapsed() / 1e9;
    if (controller.transaction_id().isEmpty()) {
        std::fprintf(stderr, "download failed: %s\n", qPrintable(controller.last_error()));
        return 1;
    }
    std::printf("%.6f %.3f %d\n", took, longest_gap / 1e6, controller.dialog()->progress_bar->value());
    std::fprintf(stderr, "longest stall ended %.3f s after the click\n", longest_at / 1e9);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "check")
        return run_checks(argc > 2 ? QByteArray(argv[2]).toInt() : 5);
    if (mode == "stage")
        return run_staging(argc > 2 ? QByteArray(argv[2]).toInt() : 5);
    if (mode == "download")
        return run_download();
    std::fprintf(stderr, "usage: update_client_bench check <rounds> | download\n");
    return 2;
}
