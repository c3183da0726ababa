// What the start's OCR preload holds and what the first recognition after it costs, in a fresh
// process that preloads as the resident does (on a thread of its own, through the OCR service):
//   ocr_preload_bench <models folder> <image.png>...
// Prints the resident memory before, right after the preload and once the engine's idle trim has
// run (anonymous and file-backed, from /proc/self/smaps_rollup), the preload's time, then per
// image the first recognition after the preload and a later one, with the page faults each took
// (the idle engine gives back its runtime's code pages, which the first recognition maps again
// from the file cache). The first recognition is the one the preload exists for: it must stay
// close to a later one.
#include "ocr/model_locations.h"
#include "ocr/ocr_manager.h"
#include "platform/base/process_memory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

using namespace velqa;

namespace {

// The engine gives its arena back a few seconds after its last use; the resident's idle figure
// is read after ten.
constexpr auto IDLE_TIME = std::chrono::seconds(10);

struct Resident {
    double rss = 0, anonymous = 0, file = 0;
};

Resident resident_mb()
{
    std::ifstream rollup("/proc/self/smaps_rollup");
    std::string key;
    double kb = 0;
    Resident r;
    double shmem = 0;
    while (rollup >> key) {
        if (!(rollup >> kb)) {
            rollup.clear();
            rollup.ignore(1 << 20, '\n');
            continue;
        }
        if (key == "Rss:")
            r.rss = kb / 1024;
        else if (key == "Anonymous:")
            r.anonymous = kb / 1024;
        else if (key == "Shmem:")
            shmem = kb / 1024;
        rollup.ignore(1 << 20, '\n');
    }
    r.file = r.rss - r.anonymous - shmem;
    return r;
}

void print(const char* when, const Resident& r)
{
    std::printf("%-34s %8.1f MB  (anonymous %.1f, file-backed %.1f)\n", when, r.rss, r.anonymous, r.file);
}

long minor_faults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

template <typename F> double time_ms(F&& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: ocr_preload_bench <models folder> <image.png>...\n");
        return 2;
    }
    set_models_dir_override(QFileInfo(args.takeFirst()).absoluteFilePath());
    if (!preferred_installed_model()) {
        std::fprintf(stderr, "no model in %s\n", qPrintable(models_dir()));
        return 1;
    }
    OCRManager::Environment env;
    env.ocr_engine_setting = [] { return QStringLiteral("auto"); };
    env.ppocr_model_setting = [] { return QString(); };
    OCRManager service(env);

    print("before the preload", resident_mb());
    bool loaded = false;
    const double preload_ms = time_ms([&] { std::thread([&] { loaded = service.warm_up({}); }).join(); });
    if (!loaded) {
        std::fprintf(stderr, "the preload failed: %s\n", qPrintable(service.last_error()));
        return 1;
    }
    print("after the preload", resident_mb());
    std::this_thread::sleep_for(IDLE_TIME);
    platform::release_free_heap(); // the resident's working-set trim
    print("idle after the preload", resident_mb());
    std::printf("%-34s %8.1f ms\n\n", "preload", preload_ms);

    // Read only now: the memory figures above are the preload's alone.
    QList<QImage> captures;
    for (const QString& path : args) {
        const QImage source(path);
        if (source.isNull()) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
            return 1;
        }
        captures.append(source.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
    std::printf("%-22s %12s %10s %14s %14s\n", "image", "first ms", "later ms", "first faults", "later faults");
    for (qsizetype i = 0; i < captures.size(); ++i) {
        // Each image's first recognition in a process of its own would be the figure; here only the
        // first image's is after the preload alone, the others follow it.
        const long before_first = minor_faults();
        const double first = time_ms([&] { service.run_recognition(captures[i], nullptr); });
        const long before_later = minor_faults();
        const double later = time_ms([&] { service.run_recognition(captures[i], nullptr); });
        std::printf("%-22s %12.1f %10.1f %14ld %14ld\n", qPrintable(QFileInfo(args[i]).completeBaseName()), first,
                    later, before_later - before_first, minor_faults() - before_later);
    }
    print("after the recognitions", resident_mb());
    return 0;
}
