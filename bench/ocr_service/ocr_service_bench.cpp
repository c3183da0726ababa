// ocr_service_bench <models folder> <image.png>... [--repeats N]
//     For each image: the engine library's own recognition time (the floor), the time from a
//     request to its result through the OCR service (with the reading-order rows), the service's
//     overhead beside the 5 % target, and the first request after an idle release beside a warm
//     one. Medians of N runs after one warm-up run.
#include "engine_common.h"
#include "ocr/model_locations.h"
#include "ocr/ocr_manager.h"
#include "ppocr.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace velqa;

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

template <typename F> double time_ms(F&& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

struct Engine {
    PpocrEngine* handle = nullptr;
    ~Engine() { ppocr_engine_free(handle); }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int repeats = 5;
    const int r = int(args.indexOf("--repeats"));
    if (r >= 0 && r + 1 < args.size()) {
        repeats = args[r + 1].toInt();
        args.remove(r, 2);
    }
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: ocr_service_bench <models folder> <image.png>... [--repeats N]\n");
        return 2;
    }
    set_models_dir_override(args.takeFirst());
    const auto model = preferred_installed_model();
    if (!model) {
        std::fprintf(stderr, "no model in %s\n", qPrintable(models_dir()));
        return 1;
    }
    const PpocrModelFiles files = ppocr_model_files(*model);
    Engine engine;
    engine.handle = create_ppocr_engine(onnx_runtime_path(), files).release();

    OCRManager::Environment env;
    env.ocr_engine_setting = [] { return QStringLiteral("auto"); };
    env.ppocr_model_setting = [] { return QString(); };
    OCRManager service(env);

    std::printf("%-22s %10s %10s %9s %7s %12s %10s\n", "image", "engine ms", "service ms", "overhead", "target",
                "after idle", "warm ms");
    for (const QString& path : args) {
        const QImage source(path);
        if (source.isNull()) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
            return 1;
        }
        // The service gets the capture as the program has it; the floor is handed RGB rows.
        const QImage capture = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage rgb = capture.convertToFormat(QImage::Format_RGB888);
        std::vector<double> raw, through, cold;
        run_ppocr(engine.handle, rgb, nullptr);
        service.run_recognition(capture, nullptr);
        qsizetype rows = 0;
        for (int i = 0; i < repeats; ++i) {
            raw.push_back(time_ms([&] { run_ppocr(engine.handle, rgb, nullptr); }));
            through.push_back(
                time_ms([&] { rows = ocr_text_lines(service.run_recognition(capture, nullptr)).size(); }));
        }
        for (int i = 0; i < std::max(1, repeats / 2); ++i) {
            service.reset(); // what the idle release does
            cold.push_back(time_ms([&] { service.run_recognition(capture, nullptr); }));
        }
        const double engine_ms = median(raw), service_ms = median(through);
        std::printf("%-22s %10.1f %10.1f %8.1f%% %6s%% %12.1f %10.1f   (%lld rows)\n",
                    qPrintable(QFileInfo(path).completeBaseName()), engine_ms, service_ms,
                    100.0 * (service_ms - engine_ms) / engine_ms, "<5", median(cold), service_ms, (long long)rows);
    }
    return 0;
}
