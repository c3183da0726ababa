// ocr_columns_bench <models folder> <work folder>
//     Renders a page of two text columns under a heading across both, and 3840x2160 screens of a
//     text column beside a ruled 13 x 5 table and beside a code block, reads each with the OCR
//     service (the reading-order rows, as the recognition window gets them, and the table the
//     recognition builds) and with tesseract, and prints each one's character error rate against
//     the page's text in reading order. The
//     texts are compared without their white space: the Chinese models read English words but not
//     always the gaps between them, and tesseract puts blank lines between its paragraphs.
#include "bench/ocr_columns/text_error.h"
#include "ocr/model_locations.h"
#include "ocr/ocr_manager.h"
#include "recognition/text_table/build_table.h"
#include "tests/ocr/mixed_column_page.h"
#include "tests/ocr/two_column_page.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

using namespace velqa;

using bench::character_error;
using bench::squeezed;

namespace {

// tesseract's text of a PNG (-l eng), or nothing when it is not installed or fails.
std::optional<QString> tesseract_text(const QString& png)
{
    if (QStandardPaths::findExecutable(QStringLiteral("tesseract")).isEmpty())
        return std::nullopt;
    QProcess tesseract;
    tesseract.start(QStringLiteral("tesseract"),
                    {png, QStringLiteral("stdout"), QStringLiteral("-l"), QStringLiteral("eng")});
    if (!tesseract.waitForFinished(300000) || tesseract.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(tesseract.readAllStandardOutput());
}

// Reads one page with both readers and prints their rates; velqa's table, when it finds one.
bool measure(OCRManager& service, const QString& title, const QImage& image, const QStringList& truth_lines,
             const QString& png)
{
    image.save(png);
    const QString truth = squeezed(truth_lines.join(QLatin1Char('\n')));
    const OcrResult result = service.run_recognition(image, nullptr);
    if (result.code != OcrResult::CODE_OK) {
        std::fprintf(stderr, "velqa's recognition failed: %s\n", qPrintable(result.message));
        return false;
    }
    std::printf("%s, character error rate (lower is better)\n", qPrintable(title));
    const text_table::Table table = text_table::build_table(image, text_table::source_lines_from_ocr(result.lines));
    const QString found = table.looks_like_table() ? QStringLiteral("table %1 x %2").arg(table.rows).arg(table.cols)
                                                   : QStringLiteral("no table");
    std::printf("  velqa      %.4f  (%s)\n",
                character_error(squeezed(ocr_result_text(result, QStringLiteral("\n"))), truth), qPrintable(found));
    if (const std::optional<QString> read = tesseract_text(png))
        std::printf("  tesseract  %.4f\n", character_error(squeezed(*read), truth));
    else
        std::printf("  tesseract  not measured: not installed (Debian tesseract-ocr) or it failed\n");
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: ocr_columns_bench <models folder> <work folder>\n");
        return 2;
    }
    set_models_dir_override(args[0]);
    const QDir work(args[1]);
    QDir().mkpath(work.path());

    OCRManager::Environment env;
    env.ocr_engine_setting = [] { return QStringLiteral("auto"); };
    env.ppocr_model_setting = [] { return QString(); };
    OCRManager service(env);
    const test::ColumnPage columns = test::render_two_column_page();
    const test::MixedColumnPage table = test::render_text_beside_table();
    const test::MixedColumnPage code = test::render_text_beside_code();
    const bool read =
        measure(service, QStringLiteral("two-column page"), columns.image, columns.truth,
                work.filePath(QStringLiteral("two_columns.png"))) &&
        measure(service, QStringLiteral("3840x2160, text column beside a ruled 13 x 5 table"), table.image,
                table.column_lines + table.beside_lines, work.filePath(QStringLiteral("beside_table.png"))) &&
        measure(service, QStringLiteral("3840x2160, text column beside a code block"), code.image,
                code.column_lines + code.beside_lines, work.filePath(QStringLiteral("beside_code.png")));
    return read ? 0 : 1;
}
