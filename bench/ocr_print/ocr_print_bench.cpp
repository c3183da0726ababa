// ocr_print_bench <models folder> <work folder> [alone] [page name part ...]
//     Renders pages of print unlike the tests' (print_pages.cpp), reads each with the OCR service
//     (the reading-order rows, as the recognition window gets them) and with tesseract (-l eng, or
//     chi_sim for the Chinese page), and prints per page and reader the character error rate with
//     the gaps between words (white space runs as one space), the rate without white space, the
//     share of the page's word gaps the reading has, the spaces it puts inside words, each reading's
//     wall and CPU seconds, and the table velqa's recognition window would show, if any. "alone"
//     leaves tesseract out; name parts keep the pages whose names hold one of them. Each page is
//     kept as a PNG in the work folder with its truth and each reading beside it.
#include "bench/ocr_columns/text_error.h"
#include "bench/ocr_print/print_pages.h"
#include "ocr/model_locations.h"
#include "ocr/ocr_manager.h"
#include "recognition/text_table/build_table.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

#include <sys/resource.h>

#include <cstdio>

using namespace velqa;

namespace {

// The reading beside the page's PNG (<png>.<reader>.txt), to look at what a figure counts.
void keep_text(const QString& png, const char* reader, const QString& text)
{
    QFile file(png + QLatin1Char('.') + QLatin1String(reader) + QStringLiteral(".txt"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text.toUtf8());
}

// CPU seconds (user and system) of this process's threads, or of its finished children.
double cpu_seconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Cost {
    double seconds = 0, cpu = 0;
};

void print_row(const char* reader, const QString& text, const bench::PrintPage& page, Cost cost)
{
    const QString truth = page.truth.join(QLatin1Char('\n'));
    const double spaced = bench::character_error(bench::spaced(text), bench::spaced(truth));
    const double squeezed = bench::character_error(bench::squeezed(text), bench::squeezed(truth));
    if (!page.latin) {
        std::printf("    %-10s CER %.4f  without spaces %.4f  %6.1f s  %6.1f CPU-s\n", reader, spaced, squeezed,
                    cost.seconds, cost.cpu);
        return;
    }
    const bench::WordGaps gaps = bench::word_gaps(text, truth);
    std::printf("    %-10s CER %.4f  without spaces %.4f  gaps read %.4f (%lld of %lld)  false gaps %lld  %6.1f s  "
                "%6.1f CPU-s\n",
                reader, spaced, squeezed, gaps.recall(), static_cast<long long>(gaps.read),
                static_cast<long long>(gaps.truth), static_cast<long long>(gaps.false_gaps), cost.seconds, cost.cpu);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: ocr_print_bench <models folder> <work folder> [alone] [page name part ...]\n");
        return 2;
    }
    QStringList parts = args.mid(2);
    const bool alone = parts.removeAll(QStringLiteral("alone")) > 0;
    set_models_dir_override(args[0]);
    QDir().mkpath(args[1]);
    OCRManager::Environment env;
    env.ocr_engine_setting = [] { return QStringLiteral("auto"); };
    env.ppocr_model_setting = [] { return QString(); };
    OCRManager service(env);
    const bool with_tesseract = !alone && !QStandardPaths::findExecutable(QStringLiteral("tesseract")).isEmpty();
    std::printf("pages of print, character error rate with and without spaces (lower is better), word gaps read\n");
    int number = 0;
    for (const bench::PrintPage& page : bench::render_print_pages()) {
        ++number;
        if (!parts.isEmpty() && std::none_of(parts.begin(), parts.end(), [&](const QString& part) {
                return page.name.contains(part, Qt::CaseInsensitive);
            }))
            continue;
        const QString png = QDir(args[1]).filePath(QStringLiteral("page%1.png").arg(number));
        page.image.save(png);
        std::printf("  %s (%d lines, %dx%d)\n", qPrintable(page.name), int(page.truth.size()), page.image.width(),
                    page.image.height());
        QElapsedTimer clock;
        clock.start();
        double cpu = cpu_seconds(RUSAGE_SELF);
        const OcrResult result = service.run_recognition(page.image, nullptr);
        const Cost cost{double(clock.nsecsElapsed()) / 1e9, cpu_seconds(RUSAGE_SELF) - cpu};
        if (result.code != OcrResult::CODE_OK) {
            std::fprintf(stderr, "velqa's recognition failed: %s\n", qPrintable(result.message));
            return 1;
        }
        const text_table::Table table =
            text_table::build_table(page.image, text_table::source_lines_from_ocr(result.lines));
        std::printf("    velqa's table: %s\n",
                    table.looks_like_table()
                        ? qPrintable(QStringLiteral("%1 rows, %2 columns").arg(table.rows).arg(table.cols))
                        : "none");
        QStringList rows;
        for (const OcrTextLine& row : ocr_text_lines(result))
            rows << row.text;
        keep_text(png, "truth", page.truth.join(QLatin1Char('\n')));
        keep_text(png, "velqa", rows.join(QLatin1Char('\n')));
        print_row("velqa", rows.join(QLatin1Char('\n')), page, cost);
        std::fflush(stdout);
        if (!with_tesseract) {
            std::printf("    tesseract  not measured\n");
            continue;
        }
        QProcess tesseract;
        clock.restart();
        cpu = cpu_seconds(RUSAGE_CHILDREN);
        tesseract.start(QStringLiteral("tesseract"), {png, QStringLiteral("stdout"), QStringLiteral("-l"),
                                                      page.latin ? QStringLiteral("eng") : QStringLiteral("chi_sim")});
        if (!tesseract.waitForFinished(600000) || tesseract.exitCode() != 0) {
            std::printf("    tesseract  not measured: it failed on the page\n");
            continue;
        }
        const QString read = QString::fromUtf8(tesseract.readAllStandardOutput());
        keep_text(png, "tesseract", read);
        print_row("tesseract", read, page, {double(clock.nsecsElapsed()) / 1e9, cpu_seconds(RUSAGE_CHILDREN) - cpu});
        std::fflush(stdout);
    }
    return 0;
}
