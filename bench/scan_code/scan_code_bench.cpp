// A code scan on the test desktop from the request to the result window: quick capture's
// "scan_code" gesture (ctrl and a drag, sent with XTest) over a picture of six codes shown on the
// screen, from the button's release (the grab on its worker, the reading, the hand-over to the
// GUI thread and the window up and exposed), beside the reading
// alone and beside ZXingReader and zbarimg each reading the same picture from a PNG file, timed
// as one process per run. The picture stays below 500 pixels high: from that size on
// ZXingReader's own reading scales it down as well and aborts on its linear codes.
//   scan_code_bench [rounds]
#include "app/capture_hand_offs.h"
#include "bench/support/bench_process.h"
#include "bench/support/quick_capture_gesture.h"
#include "bench/support/shown_picture.h"
#include "bench/support/six_codes.h"
#include "capture/capture_service.h"
#include "input/hub/input_hub.h"
#include "platform/input_hooks.h"
#include "recognition/barcode_reader.h"
#include "recognition/barcode_result_window.h"
#include "screenshot/quick_capture_controller.h"
#include "settings/tool_settings_manager.h"
#include "tests/support/wait_until.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QWindow>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace velqa;
using velqa::test::wait_until;

namespace {

BarcodeResultWindow* shown_result_window()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<BarcodeResultWindow*>(w);
        if (window && window->isVisible() && window->windowHandle() && window->windowHandle()->isExposed())
            return window;
    }
    return nullptr;
}

struct Round {
    double ms = -1;
    int codes = 0;
};

// One gesture as a hand makes it: ctrl held, the button down at one corner, the pointer at the
// other and the overlay showing the whole rectangle before the clock starts at the release.
Round scan_round(QuickCaptureController& controller, const QRect& region)
{
    test::X11Driver input;
    bench::hold_gesture(input, controller, region);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    bench::release_gesture(input);
    BarcodeResultWindow* window = nullptr;
    const bool done = wait_until([&] { return (window = shown_result_window()) != nullptr; }, 15000);
    Round round;
    if (done) {
        round.ms = clock.nsecsElapsed() / 1e6;
        round.codes = int(window->cards().size());
        delete window;
    }
    wait_until([&] { return !controller.is_capturing(); }, 15000);
    return round;
}

double process_ms(const std::vector<std::string>& command)
{
    QElapsedTimer clock;
    clock.start();
    const pid_t pid = bench::spawn(command, bench::FreshHome().environment());
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return clock.nsecsElapsed() / 1e6;
}

int lines_with(const QString& program, const QStringList& arguments, const QString& mark)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000))
        return -1;
    return int(QString::fromUtf8(process.readAllStandardOutput()).count(mark));
}

void print_row(const char* name, std::vector<double> ms, int codes)
{
    const bool failed = ms.empty() || std::any_of(ms.begin(), ms.end(), [](double v) { return v < 0; });
    if (failed) {
        std::printf("%-40s %10s %10s %6d\n", name, "-", "-", codes);
        return;
    }
    std::printf("%-40s %10.1f %10.1f %6d\n", name, bench::median(ms), *std::min_element(ms.begin(), ms.end()), codes);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int rounds = argc > 1 ? std::max(3, atoi(argv[1])) : 9;
    QTemporaryDir sandbox;
    qputenv("VELQA_TEST_SANDBOX", sandbox.path().toUtf8());
    QSettings store(sandbox.path() + "/settings.ini", QSettings::IniFormat);
    ToolSettingsManager* settings = ToolSettingsManager::instance(&store);
    settings->set_value(QStringLiteral("barcode_copy_single"), false);
    settings->set_value(QStringLiteral("quick_capture_pin"), QString());
    settings->set_value(QStringLiteral("quick_capture_scan_code"), QStringLiteral("ctrl+dragleft"));
    AppCaptureHandOffs hand_offs(settings);

    const QImage picture = bench::six_codes();
    if (picture.isNull()) {
        std::printf("zint or qrencode missing: nothing measured\n");
        return 1;
    }
    const QString file = sandbox.filePath(QStringLiteral("six_codes.png"));
    picture.save(file);

    QLabel shown;
    velqa::bench::show_on_top(shown, picture);
    wait_until([&] { return shown.windowHandle() && shown.windowHandle()->isExposed(); }, 5000);
    const QRect region(shown.geometry().topLeft(), picture.size());

    InputHub hub(platform::make_input_hooks());
    bench::BenchHost host;
    QuickCaptureController controller(nullptr, &host, &hub);
    controller.apply_bindings();
    wait_until([&] { return hub.hooks_installed(); }, 5000);
    scan_round(controller, region); // the first scan pays alone for what the process does once
    std::vector<double> velqa_ms;
    int velqa_codes = 0;
    for (int i = 0; i < rounds; ++i) {
        const Round r = scan_round(controller, region);
        velqa_ms.push_back(r.ms);
        velqa_codes = r.codes;
    }
    std::vector<double> decode_ms;
    int decoded = 0;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer clock;
        clock.start();
        decoded = int(decode_barcodes(picture).size());
        decode_ms.push_back(clock.nsecsElapsed() / 1e6);
    }
    // The road's other parts on their own: the grab of the region, and the window from its
    // construction until the screen shows it.
    std::vector<double> grab_ms, window_ms;
    const std::vector<BarcodeResult> codes = decode_barcodes(picture);
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer clock;
        clock.start();
        CaptureService::flush_screen();
        const QImage grabbed = CaptureService().capture_region(region, nullptr);
        grab_ms.push_back(grabbed.isNull() ? -1 : clock.nsecsElapsed() / 1e6);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        clock.restart();
        present_barcode_results(picture, codes, false);
        BarcodeResultWindow* window = nullptr;
        const bool done = wait_until([&] { return (window = shown_result_window()) != nullptr; }, 15000);
        window_ms.push_back(done ? clock.nsecsElapsed() / 1e6 : -1);
        delete window;
    }
    // The floor of the window's part: a bare frameless window of the same size, shown until exposed.
    std::vector<double> bare_ms;
    for (int i = 0; i < rounds; ++i) {
        QWidget bare;
        bare.setWindowFlags(Qt::FramelessWindowHint | Qt::Dialog);
        bare.resize(BarcodeResultWindow(picture, codes).size());
        QCoreApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        bare.show();
        const bool done = wait_until([&] { return bare.windowHandle() && bare.windowHandle()->isExposed(); }, 15000);
        bare_ms.push_back(done ? clock.nsecsElapsed() / 1e6 : -1);
    }
    std::vector<double> zxing_ms, zbar_ms;
    for (int i = 0; i < rounds; ++i) {
        zxing_ms.push_back(process_ms({"ZXingReader", file.toStdString()}));
        zbar_ms.push_back(process_ms({"zbarimg", "-q", file.toStdString()}));
    }
    const int zxing_codes = lines_with(QStringLiteral("ZXingReader"), {file}, QStringLiteral("Text:"));
    const int zbar_codes = lines_with(QStringLiteral("zbarimg"), {QStringLiteral("-q"), file}, QStringLiteral("\n"));

    std::printf("Six codes (%dx%d) scanned: median and best of %d runs (machine shared)\n", picture.width(),
                picture.height(), rounds);
    std::printf("%-40s %10s %10s %6s\n", "", "median ms", "best ms", "codes");
    print_row("velqa scan_code gesture, release to window", velqa_ms, velqa_codes);
    print_row("velqa decode_barcodes alone", decode_ms, decoded);
    print_row("  of it: the grab after a frame", grab_ms, 0);
    print_row("  of it: the window until shown", window_ms, int(codes.size()));
    print_row("floor: a bare window until shown", bare_ms, 0);
    print_row("ZXingReader, process", zxing_ms, zxing_codes);
    print_row("zbarimg, process", zbar_ms, zbar_codes);
    const double velqa = bench::median(velqa_ms), zxing = bench::median(zxing_ms);
    if (velqa > 0 && zxing > 0)
        std::printf("velqa / ZXingReader %.2fx (target: at most 1.5x)\n", velqa / zxing);
    controller.shutdown();
    hub.stop();
    return 0;
}
