// ocr_columns_bench <models folder> <work folder>
//     Renders a page of two text columns under a heading across both, reads it with the OCR
//     service (the reading-order rows, as the recognition window gets them) and with tesseract,
//     and prints each one's character error rate against the page's text in reading order. The
//     texts are compared without their white space: the Chinese models read English words but not
//     always the gaps between them, and tesseract puts blank lines between its paragraphs.
#include "bench/ocr_columns/text_error.h"
#include "ocr/model_locations.h"
#include "ocr/ocr_manager.h"
#include "tests/ocr/two_column_page.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace velqa;

using bench::character_error;
using bench::squeezed;

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: ocr_columns_bench <models folder> <work folder>\n");
        return 2;
    }
    set_models_dir_override(args[0]);
    QDir().mkpath(args[1]);
    const QString png = QDir(args[1]).filePath(QStringLiteral("two_columns.png"));
    const test::ColumnPage page = test::render_two_column_page();
    page.image.save(png);
    const QString truth = squeezed(page.truth.join(QLatin1Char('\n')));

    OCRManager::Environment env;
    env.ocr_engine_setting = [] { return QStringLiteral("auto"); };
    env.ppocr_model_setting = [] { return QString(); };
    OCRManager service(env);
    const OcrResult result = service.run_recognition(page.image, nullptr);
    if (result.code != OcrResult::CODE_OK) {
        std::fprintf(stderr, "velqa's recognition failed: %s\n", qPrintable(result.message));
        return 1;
    }
    std::printf("two-column page, character error rate (lower is better)\n");
    std::printf("  velqa      %.3f\n", character_error(squeezed(ocr_result_text(result, QStringLiteral("\n"))), truth));

    if (QStandardPaths::findExecutable(QStringLiteral("tesseract")).isEmpty()) {
        std::printf("  tesseract  not measured: tesseract is not installed (Debian tesseract-ocr)\n");
        return 0;
    }
    QProcess tesseract;
    tesseract.start(QStringLiteral("tesseract"),
                    {png, QStringLiteral("stdout"), QStringLiteral("-l"), QStringLiteral("eng")});
    if (!tesseract.waitForFinished(120000) || tesseract.exitCode() != 0) {
        std::printf("  tesseract  not measured: it failed on the page\n");
        return 0;
    }
    const QString read = QString::fromUtf8(tesseract.readAllStandardOutput());
    std::printf("  tesseract  %.3f\n", character_error(squeezed(read), truth));
    return 0;
}
