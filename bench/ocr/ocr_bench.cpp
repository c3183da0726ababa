// ocr_bench images <dir>
//     Renders the benchmark screenshots (1920×1080 and 3840×2160, mixed Chinese and English on
//     light backgrounds) as <name>.png with their known texts as <name>.txt, one line a line.
// ocr_bench ours <runtime> <det> <rec> <dict> <image> <repeats>
//     Recognises the image repeats times after one warm-up run and prints one JSON line: the median
//     wall time of a recognition, the median wall time during which a session run was going on
//     (runs side by side on several threads count once), and the text.
#include "ort_runtime.h"
#include "ppocr.h"
#include "tests/engines/ocr/document_screens.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

int make_images(const QString& dir)
{
    QDir().mkpath(dir);
    for (const auto& screen : velqa::test::render_document_screens()) {
        screen.image.save(dir + "/" + screen.name + ".png");
        QFile file(dir + "/" + screen.name + ".txt");
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write(screen.truth.join('\n').toUtf8() + '\n');
    }
    return 0;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

int run_ours(const QStringList& args)
{
    using clock = std::chrono::steady_clock;
    char err[512] = {};
    if (!ppocr_init_runtime(args[0].toUtf8().constData(), err, sizeof err)) {
        std::fprintf(stderr, "%s\n", err);
        return 1;
    }
    PpocrEngine* engine = ppocr_engine_new(args[1].toUtf8().constData(), args[2].toUtf8().constData(),
                                           args[3].toUtf8().constData(), err, sizeof err);
    if (!engine) {
        std::fprintf(stderr, "%s\n", err);
        return 1;
    }
    velqa::ocr::OrtRuntime* runtime = velqa::ocr::OrtRuntime::loaded();
    const QImage image = QImage(args[4]).convertToFormat(QImage::Format_RGB888);
    const int repeats = std::max(1, args[5].toInt());
    std::vector<double> wall, inference;
    std::string text;
    // Through the flat interface, as the OCR service calls it: the conversion of the lines counts.
    for (int i = 0; i <= repeats; ++i) {
        const auto before = runtime->inference_wall_time();
        const auto started = clock::now();
        VqOcrLine* lines = nullptr;
        size_t count = 0;
        if (!ppocr_engine_recognize(engine, image.constBits(), static_cast<size_t>(image.sizeInBytes()),
                                    static_cast<size_t>(image.width()), static_cast<size_t>(image.height()),
                                    static_cast<size_t>(image.bytesPerLine()), nullptr, nullptr, &lines, &count, err,
                                    sizeof err)) {
            std::fprintf(stderr, "%s\n", err);
            return 1;
        }
        const double ms = std::chrono::duration<double, std::milli>(clock::now() - started).count();
        const double run_ms =
            std::chrono::duration<double, std::milli>(runtime->inference_wall_time() - before).count();
        if (i == 0) { // warm-up
            text.clear();
            for (size_t k = 0; k < count; ++k)
                text += std::string(lines[k].text) + "\n";
        } else {
            wall.push_back(ms);
            inference.push_back(run_ms);
        }
        ppocr_lines_free(lines, count);
    }
    ppocr_engine_release(engine);
    ppocr_engine_free(engine);
    const QJsonObject out{{"wall_us", static_cast<qint64>(median(wall) * 1000)},
                          {"infer_us", static_cast<qint64>(median(inference) * 1000)},
                          {"text", QString::fromStdString(text)}};
    std::printf("%s\n", QJsonDocument(out).toJson(QJsonDocument::Compact).constData());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == "images")
        return make_images(args[1]);
    if (args.size() == 7 && args[0] == "ours")
        return run_ours(args.mid(1));
    std::fprintf(stderr, "usage: ocr_bench images <dir> | ours <runtime> <det> <rec> <dict> <image> <repeats>\n");
    return 2;
}
