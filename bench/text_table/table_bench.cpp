// The table builder beside the recognition it follows: build_table on 500, 1500 and 3000 boxes
// next to PP-OCR's recognition of the same image, and ruling-line detection per megapixel on a
// 4K capture next to one Grayscale8 conversion (the floor). run.sh adds tesseract and OpenCV.
//   table_bench images <dir>               writes the table screenshots and their boxes
//   table_bench build <models dir> <repeats>
//   table_bench rules <repeats>
#include "ocr/model_locations.h"
#include "ocr/ocr_manager.h"
#include "recognition/text_table/build_table.h"
#include "recognition/text_table/builder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace velqa;
using namespace velqa::text_table;

namespace {

// The drawing and the OCR boxes both use this one geometry, so a change here keeps the ruling
// lines and the text boxes aligned.
constexpr int COLUMNS = 10;
constexpr int CELL_W = 150;
constexpr int ROW_H = 30;

// The lines hold pixel coordinates of this same image, so the two must be replaced or scaled
// together.
struct Screen {
    QImage image;
    QList<SourceLine> lines;
};

// A ruled grid of short cell texts, one OCR line per cell.
Screen table_screen(int boxes, int width = 0, int height = 0)
{
    // Rounds up, so a partly filled last row still gets its rules: 501 boxes give 51 rows.
    const int rows = (boxes + COLUMNS - 1) / COLUMNS;
    Screen s;
    // Width and height are minimums: the image grows to hold the whole grid plus a 20 px margin on
    // each side. 500 boxes make 50 rows, hence 1540 x 1540.
    s.image = QImage(std::max(width, COLUMNS * CELL_W + 40), std::max(height, rows * ROW_H + 40), QImage::Format_RGB32);
    s.image.fill(Qt::white);
    QPainter p(&s.image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(16);
    p.setFont(font);
    p.setPen(QPen(Qt::black, 1));
    // The inclusive bound draws the closing edge: ten columns need eleven vertical lines.
    for (int c = 0; c <= COLUMNS; ++c)
        p.drawLine(20 + c * CELL_W, 20, 20 + c * CELL_W, 20 + rows * ROW_H);
    for (int r = 0; r <= rows; ++r)
        p.drawLine(20, 20 + r * ROW_H, 20 + COLUMNS * CELL_W, 20 + r * ROW_H);
    for (int i = 0; i < boxes; ++i) {
        // Box 23 falls in row 2, column 3: text "v2.3", left 480, top 87.
        const int r = i / COLUMNS, c = i % COLUMNS;
        const QString text = QStringLiteral("v%1.%2").arg(r).arg(c);
        const double left = 30 + c * CELL_W, top = 27 + r * ROW_H;
        // With a point, drawText places the baseline, not the top edge, so 13 px down keeps the
        // text within its 16 px box.
        p.drawText(QPointF(left, top + 13), text);
        // The width is a flat 9 px per character rather than a font measurement, so the boxes stay
        // the same whichever font is found.
        const double right = left + 9 * text.size();
        s.lines.append(SourceLine{text, left, right, top, top + 16, {SourceWord{text, left, right, top, top + 16}}});
    }
    return s;
}

// Times each call on its own and takes the middle of the sorted times, the upper one for an even
// count (index 2 of 4). repeats must be at least 1.
double median_ms(int repeats, const std::function<void()>& work)
{
    std::vector<double> ms;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

int write_images(const QString& dir)
{
    QDir().mkpath(dir);
    for (const int n : {500, 1500, 3000})
        table_screen(n).image.save(QDir(dir).filePath(QStringLiteral("table_%1.png").arg(n)));
    table_screen(1200, 3840, 2160).image.save(QDir(dir).filePath(QStringLiteral("capture_4k.png")));
    return 0;
}

int bench_build(const QString& models, int repeats)
{
    set_models_dir_override(models);
    set_ppocr_model(QStringLiteral("ppocr-v4-chinese"));
    // The warm-up runs only if the engine was accepted, and keeps start-up cost out of the first
    // timed recognition. If either fails, the build is still timed and the share prints as "-".
    const bool ocr = set_ocr_engine(QStringLiteral("ppocr_rust")) && warm_up_ocr({});
    std::printf("boxes\tbuild_table_ms\tppocr_ms\tshare\n");
    for (const int n : {500, 1500, 3000}) {
        const Screen s = table_screen(n);
        // The builder gets the synthetic lines, not the recognised ones, so its time does not
        // depend on OCR results.
        const double build = median_ms(repeats, [&] { (void)build_table(s.image, s.lines); });
        // Recognition gets a third of the repeats but at least one: 10 becomes 3, and 2 becomes 1.
        const double recognise =
            ocr ? median_ms(std::max(1, repeats / 3), [&] { (void)OCRManager::recognize(s.image, nullptr); }) : -1;
        std::printf("%d\t%.1f\t%.1f\t%s\n", n, build, recognise,
                    recognise > 0 ? qPrintable(QString::number(100 * build / recognise, 'f', 1) + "%") : "-");
    }
    return 0;
}

int bench_rules(int repeats)
{
    const Screen s = table_screen(1200, 3840, 2160);
    // The area is read from the image because the requested size is only a minimum.
    const double mp = double(s.image.width()) * s.image.height() / 1e6;
    const double rules = median_ms(repeats, [&] {
        // A new Builder for each round keeps one round's results out of the next; preparing the
        // boxes is part of the measured time.
        detail::Builder b;
        b.image = s.image;
        detail::prepare_boxes(b, s.lines);
        // Equals the box height table_screen gives each line. Being set after prepare_boxes, it is
        // the value detect_rules sees.
        b.median_height = 16;
        detail::detect_rules(b);
    });
    const double floor = median_ms(repeats, [&] { (void)s.image.convertToFormat(QImage::Format_Grayscale8); });
    std::printf("ruling_lines_ms_per_mp\t%.2f\ngrayscale8_floor_ms_per_mp\t%.2f\nratio\t%.2f\n", rules / mp, floor / mp,
                rules / floor);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before the application object, which picks its platform plugin when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args[1] == QLatin1String("images"))
        return write_images(args[2]);
    if (args.size() >= 4 && args[1] == QLatin1String("build"))
        return bench_build(args[2], args[3].toInt());
    if (args.size() >= 3 && args[1] == QLatin1String("rules"))
        return bench_rules(args[2].toInt());
    std::fprintf(stderr, "usage: table_bench images <dir> | build <models dir> <repeats> | rules <repeats>\n");
    return 2;
}
