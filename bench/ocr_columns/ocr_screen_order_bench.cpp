// ocr_screen_order_bench <models folder> <work folder> [lines] [alone]
//     Renders 3840x2160 screens of 12 to 14 px print in one, two and three columns, every line
//     numbered in reading order, reads each with the OCR service (the reading-order rows, as the
//     recognition window gets them) and with tesseract, and prints per screen the character error
//     rate in reading order and how many lines come after a line that follows them. With "lines", also writes each
//     screen's recognised boxes (corners and the number of the drawn line under each, engine order) beside its PNG, for
//     the order tests; with "alone", leaves tesseract out.
#include "bench/ocr_columns/text_error.h"
#include "ocr/model_locations.h"
#include "ocr/ocr_manager.h"
#include "tests/ocr/numbered_page.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPolygonF>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace velqa;

using bench::character_error;
using bench::squeezed;

namespace {

struct Screen {
    const char* name;
    int columns;
    int pixel_size;
    int pitch;
    int lines;
};

constexpr Screen kScreens[] = {
    {"one_column_12px", 1, 12, 15, 130},    {"two_columns_13px", 2, 13, 16, 250},
    {"two_columns_12px", 2, 12, 15, 270},   {"three_columns_14px", 3, 14, 17, 360},
    {"three_columns_12px", 3, 12, 15, 400},
};

// Lines whose number comes after a larger one already read.
int out_of_order(const QString& text)
{
    int late = 0, highest = 0;
    for (const int n : test::line_numbers_in(text)) {
        if (n < highest)
            ++late;
        highest = std::max(highest, n);
    }
    return late;
}

// The recognised lines' corners, each with the number of the drawn line whose ink holds the
// most of its box (0 for none), in engine order: what the order tests read back.
void write_lines(const QString& path, const OcrResult& result, const test::NumberedPage& page)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    QTextStream out(&file);
    for (const OcrLine& line : result.lines) {
        const QRectF box = QPolygonF(line.polygon).boundingRect();
        int number = 0;
        double best = 0;
        for (qsizetype i = 0; i < page.boxes.size(); ++i) {
            const QRectF shared = box.intersected(QRectF(page.boxes[i]));
            if (shared.width() * shared.height() > best) {
                best = shared.width() * shared.height();
                number = int(i) + 1;
            }
        }
        for (const QPointF& p : line.polygon)
            out << QString::number(p.x(), 'f', 2) << '\t' << QString::number(p.y(), 'f', 2) << '\t';
        out << number << '\n';
    }
}

void print_row(const char* reader, const QString& text, const QStringList& truth, double seconds)
{
    std::printf("    %-10s order CER %.4f  late lines %3d  %6.1f s\n", reader,
                character_error(squeezed(text), squeezed(truth.join(QString()))), out_of_order(text), seconds);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: ocr_screen_order_bench <models folder> <work folder> [lines] [alone]\n");
        return 2;
    }
    const bool keep_lines = args.mid(2).contains(QLatin1String("lines"));
    set_models_dir_override(args[0]);
    QDir().mkpath(args[1]);
    OCRManager::Environment env;
    env.ocr_engine_setting = [] { return QStringLiteral("auto"); };
    env.ppocr_model_setting = [] { return QString(); };
    OCRManager service(env);
    const bool with_tesseract = !args.mid(2).contains(QLatin1String("alone")) &&
                                !QStandardPaths::findExecutable(QStringLiteral("tesseract")).isEmpty();
    std::printf("3840x2160 numbered screens, character error rate (lower is better)\n");
    for (const Screen& screen : kScreens) {
        test::NumberedPageLayout layout;
        layout.columns = screen.columns;
        layout.pixel_size = screen.pixel_size;
        layout.pitch = screen.pitch;
        layout.lines = screen.lines;
        const test::NumberedPage page = test::render_numbered_page(layout);
        const QString png = QDir(args[1]).filePath(QString::fromLatin1(screen.name) + QStringLiteral(".png"));
        page.image.save(png);
        std::printf("  %s (%d lines)\n", screen.name, int(page.truth.size()));

        QElapsedTimer clock;
        clock.start();
        const OcrResult result = service.run_recognition(page.image, nullptr);
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        if (result.code != OcrResult::CODE_OK) {
            std::fprintf(stderr, "velqa's recognition failed: %s\n", qPrintable(result.message));
            return 1;
        }
        if (keep_lines)
            write_lines(QDir(args[1]).filePath(QString::fromLatin1(screen.name) + QStringLiteral(".lines.tsv")), result,
                        page);
        QStringList rows;
        for (const OcrTextLine& row : ocr_text_lines(result))
            rows << row.text;
        print_row("velqa", rows.join(QLatin1Char('\n')), page.truth, seconds);

        std::fflush(stdout);
        if (!with_tesseract) {
            std::printf("    tesseract  not measured\n");
            continue;
        }
        QProcess tesseract;
        clock.restart();
        tesseract.start(QStringLiteral("tesseract"),
                        {png, QStringLiteral("stdout"), QStringLiteral("-l"), QStringLiteral("eng")});
        if (!tesseract.waitForFinished(600000) || tesseract.exitCode() != 0) {
            std::printf("    tesseract  not measured: it failed on the screen\n");
            continue;
        }
        const QString read = QString::fromUtf8(tesseract.readAllStandardOutput());
        print_row("tesseract", read, page.truth, double(clock.nsecsElapsed()) / 1e9);
    }
    return 0;
}
