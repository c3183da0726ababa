// Barcode reading on a 4K capture with 1, 10 and 50 QR codes: one Grayscale8 conversion (the
// floor), the reader library's own pass over the whole picture with all its symbologies (the
// single call the library offers, which pages of only QR codes survive), decode_barcodes whole
// (its reads of every region and of what is left there, the tiles and the reading order), and the
// PNG load plus decode_barcodes, which is what a reader program pays per file. run.sh times
// ZXingReader and zbarimg on the same files.
//   recognition_barcode_bench images <dir>
//   recognition_barcode_bench decode <dir> <repeats>
#include "recognition/barcode_reader.h"
#include "tests/recognition/rendered_codes.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>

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

namespace {

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;
constexpr int kCodeSide = 180;
constexpr int kCounts[] = {1, 10, 50};

// A light desktop with lines of text and the codes in a loose grid.
QImage capture_with_codes(int count)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(QColor("#ECEFF3"));
    QPainter p(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(18);
    p.setFont(font);
    p.setPen(QColor("#303030"));
    for (int y = 40; y < kHeight; y += 36)
        p.drawText(QPointF(30, y), QStringLiteral("A line of ordinary window text beside the codes, number %1").arg(y));
    const ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
    const int per_row = 10;
    for (int i = 0; i < count; ++i) {
        const ZXing::BitMatrix bits = writer.encode("https://example.org/item/" + std::to_string(i), 0, 0);
        QImage code(bits.width(), bits.height(), QImage::Format_RGB32);
        for (int y = 0; y < bits.height(); ++y)
            for (int x = 0; x < bits.width(); ++x)
                code.setPixel(x, y, bits.get(x, y) ? 0xFF000000u : 0xFFFFFFFFu);
        const QRect where(200 + (i % per_row) * 350, 150 + (i / per_row) * 380, kCodeSide, kCodeSide);
        p.fillRect(where.adjusted(-16, -16, 16, 16), Qt::white);
        p.drawImage(where, code.scaled(kCodeSide, kCodeSide, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    }
    return image;
}

QString file_for(const QString& dir, int count)
{
    return QDir(dir).filePath(QStringLiteral("codes_%1.png").arg(count));
}

// The best of the repeats, in milliseconds: the least disturbed run.
double best_ms(int repeats, const std::function<void()>& work)
{
    double best = 1e300;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

ZXing::DecodeHints same_hints()
{
    ZXing::DecodeHints hints;
    hints.setTryRotate(true);
    hints.setTryDownscale(true);
    hints.setBinarizer(ZXing::Binarizer::LocalAverage);
    hints.setMaxNumberOfSymbols(255);
    return hints;
}

// Eighteen codes of zxing-cpp's writer 12 pixels apart, at their size and at half.
constexpr int kCrowdedPercents[] = {100, 50};

QString crowded_file(const QString& dir, int percent)
{
    return QDir(dir).filePath(QStringLiteral("crowded_%1.png").arg(percent));
}

int images(const QString& dir)
{
    QDir().mkpath(dir);
    for (int count : kCounts)
        if (!capture_with_codes(count).save(file_for(dir, count)))
            return 1;
    const QImage crowded = velqa::test::crowded_codes_page();
    if (crowded.isNull())
        return 1;
    for (const int percent : kCrowdedPercents)
        if (!velqa::test::resized(crowded, percent / 100.0).save(crowded_file(dir, percent)))
            return 1;
    return 0;
}

// The crowded page's codes velqa reads, and the time of the reading.
int crowded(const QString& dir, int repeats)
{
    std::printf("crowded page\tdecode_barcodes_ms\tvelqa_found\n");
    for (const int percent : kCrowdedPercents) {
        const QImage image(crowded_file(dir, percent));
        if (image.isNull())
            return 1;
        std::size_t found = 0;
        const double ms = best_ms(repeats, [&] { found = decode_barcodes(image).size(); });
        std::printf("%d %%\t%.1f\t%zu\n", percent, ms, found);
    }
    return 0;
}

int decode(const QString& dir, int repeats)
{
    std::printf("codes\tgrey_ms\tlibrary_pass_ms\tdecode_barcodes_ms\tload_and_decode_ms\tfound\n");
    for (int count : kCounts) {
        const QString file = file_for(dir, count);
        const QImage image(file);
        if (image.isNull())
            return 1;
        QImage grey;
        const double grey_ms = best_ms(repeats, [&] { grey = image.convertToFormat(QImage::Format_Grayscale8); });
        const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                    int(grey.bytesPerLine()));
        const ZXing::DecodeHints hints = same_hints();
        const double pass_ms = best_ms(repeats, [&] { ZXing::ReadBarcodes(view, hints); });
        std::size_t found = 0;
        const double full_ms = best_ms(repeats, [&] { found = decode_barcodes(image).size(); });
        const double load_ms = best_ms(repeats, [&] { decode_barcodes(QImage(file)); });
        std::printf("%d\t%.1f\t%.1f\t%.1f\t%.1f\t%zu\n", count, grey_ms, pass_ms, full_ms, load_ms, found);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args[1] == QLatin1String("images"))
        return images(args[2]);
    if (args.size() >= 4 && args[1] == QLatin1String("decode"))
        return decode(args[2], std::max(1, args[3].toInt()));
    if (args.size() >= 4 && args[1] == QLatin1String("crowded"))
        return crowded(args[2], std::max(1, args[3].toInt()));
    std::fprintf(stderr,
                 "usage: recognition_barcode_bench images <dir> | decode <dir> <repeats> | crowded <dir> <repeats>\n");
    return 2;
}
