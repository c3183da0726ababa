// Saving a 3840 × 2160 capture: velqa's encoders on the saving thread beside ImageMagick's
// convert at the same zlib level or quality (the peer's time includes reading a raw PPM), and
// the floor of writing the raw pixels to a file. Then the GUI thread's cost per asynchronous save
// (reserving the name and starting the task) and the quality-budget search against one encode.
// Runs in a throw-away settings sandbox; QT_QPA_PLATFORM is not needed (no widgets).
#include "core/background_tasks.h"
#include "save/image_writing.h"
#include "save/save_service.h"
#include "settings/tool_settings_manager.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kRuns = 3;

// A desktop-like picture: flat panels, gradients, text-like strokes and a noisy photo area.
QImage capture_like()
{
    QImage image(3840, 2160, QImage::Format_RGB32);
    image.fill(QColor(242, 242, 245));
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 2160);
    sky.setColorAt(0, QColor(30, 60, 120));
    sky.setColorAt(1, QColor(200, 220, 250));
    painter.fillRect(0, 0, 1200, 2160, sky);
    QRandomGenerator random(42);
    for (int line = 0; line < 400; ++line) {
        const int y = 40 + line * 5;
        for (int x = 1300; x < 3700; x += 12 + int(random.bounded(20)))
            painter.fillRect(x, y, 4 + int(random.bounded(8)), 3, QColor(30, 30, 30));
    }
    painter.end();
    for (int y = 1200; y < 2100; ++y) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 1300; x < 2900; ++x)
            row[x] = 0xff000000u | (random.generate() & 0x3f3f3fu) | 0x804020u;
    }
    return image;
}

double best_ms(const std::function<bool()>& run)
{
    double best = 1e300;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!run())
            return -1;
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

QString convert_program()
{
    return QFileInfo::exists("/usr/bin/convert") ? QStringLiteral("/usr/bin/convert") : QStringLiteral("convert");
}

bool run_convert(const QStringList& arguments)
{
    QProcess process;
    process.start(convert_program(), arguments);
    return process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

qint64 file_size(const QString& path)
{
    return QFileInfo(path).size();
}

struct Row {
    const char* name;
    velqa::SaveOptions options;
    const char* format;
    QStringList peer_arguments; // before the output name
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("VELQA_TEST_SANDBOX", dir.path().toUtf8());
    const QImage image = capture_like();
    const QString ppm = dir.filePath("capture.ppm");
    image.save(ppm, "PPM");

    std::printf("3840x2160 capture, best of %d runs (machine shared and loaded: figures vary)\n", kRuns);
    std::printf("%-12s %12s %12s %12s %12s\n", "output", "velqa ms", "velqa bytes", "convert ms", "convert bytes");

    const double floor = best_ms([&] {
        QFile raw(dir.filePath("raw.bin"));
        return raw.open(QIODevice::WriteOnly) &&
               raw.write(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()) == image.sizeInBytes();
    });
    std::printf("%-12s %12.1f %12lld %12s %12s\n", "raw floor", floor, static_cast<long long>(image.sizeInBytes()), "",
                "");

    velqa::SaveOptions low, medium, high, jpeg, pdf;
    low.png_compression = 0;
    high.png_compression = 2;
    jpeg.quality = 85;
    const std::vector<Row> rows = {
        {"png low", low, "png", {"-define", "png:compression-level=1"}},
        {"png medium", medium, "png", {"-define", "png:compression-level=6"}},
        {"png high", high, "png", {"-define", "png:compression-level=9"}},
        {"jpeg q85", jpeg, "jpg", {"-quality", "85"}},
        {"pdf image", pdf, "pdf", {"-density", "300", "-compress", "zip"}},
    };
    for (const Row& row : rows) {
        const QString mine = dir.filePath(QStringLiteral("velqa.%1").arg(row.format));
        const QString theirs = dir.filePath(QStringLiteral("convert.%1").arg(row.format));
        const double velqa_ms = best_ms([&] { return velqa::write_image_file(image, mine, row.format, row.options); });
        QStringList arguments = {ppm};
        arguments << row.peer_arguments << theirs;
        const double peer_ms = best_ms([&] { return run_convert(arguments); });
        std::printf("%-12s %12.1f %12lld %12.1f %12lld\n", row.name, velqa_ms, static_cast<long long>(file_size(mine)),
                    peer_ms, static_cast<long long>(file_size(theirs)));
    }

    // The GUI thread's share of an asynchronous save: the name reserved, the task started.
    QSettings store(dir.filePath("settings.ini"), QSettings::IniFormat);
    velqa::ToolSettingsManager settings(&store, nullptr);
    settings.set_screenshot_save_path(dir.filePath("shots"));
    const velqa::SaveService service(&settings);
    std::vector<double> caller_ms;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer timer;
        timer.start();
        service.save_qimage_async(image, {}, {}, QString::number(i), "png", low, {});
        caller_ms.push_back(timer.nsecsElapsed() / 1e6);
        velqa::wait_for_background_tasks(120);
    }
    std::sort(caller_ms.begin(), caller_ms.end());
    std::printf("\nasynchronous save, caller's thread: median %.3f ms, worst %.3f ms (target under 1 ms)\n",
                caller_ms[caller_ms.size() / 2], caller_ms.back());

    // The budget search: at most seven encodes, so at most about seven times one encode.
    const QImage half = image.scaled(1920, 1080);
    const double one = best_ms([&] { return !velqa::encode_image(half, "jpg", jpeg).isEmpty(); });
    const double search =
        best_ms([&] { return !velqa::encode_image_within_size(half, "jpg", 300 * 1024, jpeg).bytes.isEmpty(); });
    std::printf("quality budget search (1920x1080 JPEG, 300 KB): %.1f ms = %.2f single encodes (limit 7)\n", search,
                search / one);
    return 0;
}
