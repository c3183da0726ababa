// Code reading over small pictures made with qrencode, zint and dmtxwrite (tests/recognition/
// codes) and with the reader library's own writer, the reading order over hand-made positions,
// and the link test.
#include "recognition/barcode_reader.h"
#include "recognition/code_regions.h"
#include "recognition/linear_extent.h"
#include "tests/recognition/rendered_codes.h"
#include "tests/support/print_qstring.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>

#include <QImage>
#include <QPainter>
#include <QSet>
#include <QTransform>

#include <stdexcept>

using namespace velqa;

namespace {

QImage code_picture(const char* name)
{
    QImage image(test::source_dir() + QStringLiteral("/tests/recognition/codes/") + QLatin1String(name));
    EXPECT_FALSE(image.isNull()) << name;
    return image;
}

// The pictures on a white page at their top-left corners.
QImage page(QSize size, const std::vector<std::pair<QImage, QPoint>>& parts)
{
    QImage out(size, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    for (const auto& [image, at] : parts)
        p.drawImage(at, image);
    return out;
}

QStringList texts(const std::vector<BarcodeResult>& codes)
{
    QStringList out;
    for (const BarcodeResult& c : codes)
        out << c.text;
    return out;
}

// A linear code's bars alone, `module` pixels a bar module and `height` high, drawn by the reader
// library's writer: no quiet zone, no digits.
QImage written_bars(ZXing::BarcodeFormat format, const char* text, int module, int height)
{
    const ZXing::BitMatrix bits = ZXing::MultiFormatWriter(format).setMargin(0).encode(std::string(text), 1, 1);
    QImage bars(bits.width() * module, height, QImage::Format_RGB32);
    bars.fill(Qt::white);
    QPainter painter(&bars);
    for (int x = 0; x < bits.width(); ++x) {
        if (bits.get(x, 0))
            painter.fillRect(x * module, 0, module, height, Qt::black);
    }
    return bars;
}

// What one call of the reader library finds with the options of a plain scan: every symbology,
// turned, downscaled, up to 255 codes. The library of this version aborts on two alike linear
// codes in one call and, from 500 pixels on, on linear codes it reads at two sizes; so pages with
// alike codes are not given to it, and larger ones are read at their size only.
QStringList plain_call(const QImage& page)
{
    const QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setTryRotate(true);
    hints.setTryDownscale(std::min(grey.width(), grey.height()) <= 500);
    hints.setBinarizer(ZXing::Binarizer::LocalAverage);
    hints.setIsPure(false);
    hints.setMaxNumberOfSymbols(255);
    hints.setEanAddOnSymbol(ZXing::EanAddOnSymbol::Ignore);
    hints.setReturnErrors(false);
    hints.setReturnCodabarStartEnd(true);
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                int(grey.bytesPerLine()), 1);
    QStringList found;
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints))
        found << QString::fromStdString(result.text());
    return found;
}

// The texts of `expected` that the reading lacks, and those it holds more than once.
QStringList missing_or_twice(const QStringList& read, const QStringList& expected)
{
    QStringList wrong;
    for (const QString& text : expected) {
        if (read.count(text) != 1)
            wrong << QStringLiteral("%1 x%2").arg(text).arg(read.count(text));
    }
    return wrong;
}

BarcodeResult box(const char* text, double left, double top, double width, double height)
{
    return {QString::fromLatin1(text), QStringLiteral("QRCode"), QPolygonF(QRectF(left, top, width, height))};
}

struct SymbolCase {
    const char* file;
    bool invert;
    const char* text;
    const char* format;
};

class SymbolTest : public testing::TestWithParam<SymbolCase> {};

TEST_P(SymbolTest, ReadsTextFormatAndCorners)
{
    const SymbolCase& c = GetParam();
    QImage image = page(code_picture(c.file).size() + QSize(40, 40), {{code_picture(c.file), QPoint(20, 20)}});
    if (c.invert)
        image.invertPixels();
    const std::vector<BarcodeResult> codes = decode_barcodes(image);
    ASSERT_EQ(codes.size(), 1u) << c.file;
    EXPECT_EQ(codes[0].text, QString::fromUtf8(c.text));
    EXPECT_EQ(codes[0].format, QLatin1String(c.format));
    ASSERT_EQ(codes[0].corners.size(), 4);
    // The outline lies on the code, inside the margin the page adds.
    EXPECT_TRUE(QRectF(image.rect()).contains(codes[0].corners.boundingRect()));
    EXPECT_GE(codes[0].corners.boundingRect().left(), 20);
}

INSTANTIATE_TEST_SUITE_P(Symbologies, SymbolTest,
                         testing::Values(SymbolCase{"qr_velqa.png", false, "velqa-123", "QRCode"},
                                         // Light modules on dark ground: only the inverted pass sees it.
                                         SymbolCase{"qr_velqa.png", true, "velqa-123", "QRCode"},
                                         SymbolCase{"micro_qr.png", false, "velqa", "MicroQRCode"},
                                         SymbolCase{"code128.png", false, "VELQA-128", "Code128"},
                                         SymbolCase{"ean13.png", false, "5901234123457", "EAN-13"},
                                         SymbolCase{"datamatrix.png", false, "velqa-matrix", "DataMatrix"},
                                         // GS1 data reads with its identifiers in brackets.
                                         SymbolCase{"gs1_128.png", false, "(01)09501101530003", "Code128"}));

TEST(BarcodeDecode, ReadsSeveralCodesInReadingOrderOnce)
{
    const QImage a = code_picture("qr_a.png");
    // B sits 10 px higher than A to its right, their heights overlapping: one row, A first.
    const QImage image = page(QSize(420, 400), {{a, QPoint(20, 40)},
                                                {code_picture("qr_b.png"), QPoint(40 + a.width(), 30)},
                                                {code_picture("qr_link.png"), QPoint(20, 60 + a.height())}});
    const std::vector<BarcodeResult> codes = decode_barcodes(image);
    EXPECT_EQ(texts(codes), QStringList({"A", "B", "https://example.org"}));
}

// A page of many QR codes of one size, of which the library alone returns a single one: every
// one is found, once, in reading order.
TEST(BarcodeDecode, ReadsEveryCodeOfAFullPage)
{
    const QImage kinds[] = {code_picture("qr_a.png"), code_picture("qr_b.png"), code_picture("qr_velqa.png")};
    const char* const texts_of_kinds[] = {"A", "B", "velqa-123"};
    std::vector<std::pair<QImage, QPoint>> parts;
    QStringList expected;
    for (int row = 0; row < 5; ++row) {
        for (int col = 0; col < 10; ++col) {
            const int kind = (row * 10 + col) % 3;
            parts.push_back({kinds[kind], QPoint(20 + col * 150, 20 + row * 150)});
            expected << QString::fromLatin1(texts_of_kinds[kind]);
        }
    }
    const std::vector<BarcodeResult> codes = decode_barcodes(page(QSize(1540, 790), parts));
    EXPECT_EQ(texts(codes), expected);
}

// Forty small QR codes of two pixels a module packed closer than the margins that set regions
// apart: one region, of which the library returns a single code; every one read once, in order.
TEST(BarcodeDecode, ReadsEveryCodeOfARegionPackedWithSmallQrCodes)
{
    std::vector<QImage> pictures;
    QStringList expected;
    for (int i = 0; i < 40; ++i) {
        const QString text = QStringLiteral("packed code %1").arg(i);
        const test::RenderedCode code{{QStringLiteral("qrencode"), QStringLiteral("-s"), QStringLiteral("2"),
                                       QStringLiteral("-m"), QStringLiteral("4"), text},
                                      ""};
        pictures.push_back(test::render(code));
        ASSERT_FALSE(pictures.back().isNull());
        expected << text;
    }
    EXPECT_EQ(texts(decode_barcodes(test::lay_out(pictures, 8, 0))), expected);
}

// Symbols the library finds alone but missed beside others, or never read: each page gives
// exactly its codes, once each.
TEST(BarcodeDecode, ReadsEveryCodeOfAPageOfMixedSymbols)
{
    using test::qrencode;
    using test::zint;
    struct Case {
        const char* name;
        std::vector<test::RenderedCode> codes;
        int columns;
        int gap = 40;
    };
    const Case cases[] = {
        {"a Data Matrix among five other codes",
         {qrencode("velqa first qr"), qrencode("https://example.org/second"),
          zint("EANX", "590123412345", "5901234123457"), zint("CODE128", "VELQA-128"), zint("PDF417", "velqa-pdf417"),
          zint("DATAMATRIX", "velqa-matrix", nullptr, 3)},
         3},
        {"an ITF code alone", {zint("C25INTER", "12345678")}, 1},
        {"ITF-14 beside a QR code", {zint("ITF14", "1540014128876", "15400141288763"), qrencode("velqa")}, 2},
        // Closer than the margins that set regions apart: one region holding two linear codes.
        {"two linear codes side by side",
         {zint("CODE128", "LEFT-1"), zint("EANX", "590123412345", "5901234123457")},
         2,
         8},
        {"two linear codes one above the other", {zint("CODE128", "UPPER-1"), zint("CODE39", "LOWER-2")}, 1, 8},
        // Alike labels: the library alone aborts on two alike linear codes in one picture.
        {"three alike labels one above the other",
         {zint("CODE128", "SAME-1"), zint("CODE128", "SAME-1"), zint("CODE128", "SAME-1")},
         1,
         8},
    };
    for (const Case& c : cases) {
        std::vector<QImage> pictures;
        QStringList expected;
        for (const test::RenderedCode& code : c.codes) {
            pictures.push_back(test::render(code));
            ASSERT_FALSE(pictures.back().isNull()) << code.command.join(u' ').toStdString();
            expected << QString::fromUtf8(code.text);
        }
        QStringList found = texts(decode_barcodes(test::lay_out(pictures, c.columns, c.gap)));
        found.sort();
        expected.sort();
        EXPECT_EQ(found, expected) << c.name;
    }
}

QString listed(const std::vector<BarcodeResult>& codes)
{
    return texts(codes).join(u'|');
}

// One code alone, shrunk or enlarged, upright or turned, anywhere on the page: one reading, never
// two (one symbol read in two regions, at two sizes or along two lines of its bars) and never
// none (enlarged bars whose spaces are wider than the margins that set regions apart).
TEST(BarcodeDecode, ReadsOneCodeOnceAtAnySize)
{
    using test::zint;
    struct Case {
        const char* name;
        QImage picture;
        const char* text;
        const char* format;
    };
    const Case cases[] = {
        {"EAN-13 drawn by zxing-cpp", test::zxing_written("EAN-13", "590123412345", QSize(758, 410)), "5901234123457",
         "EAN-13"},
        {"EAN-13 with its digits", test::render(zint("EANX", "590123412345")), "5901234123457", "EAN-13"},
        {"Code 39", test::render(zint("CODE39", "VELQA39")), "VELQA39", "Code39"},
        {"Codabar, start and stop kept", test::render(zint("CODABAR", "A40156B")), "A40156B", "Codabar"},
        {"QR code", test::render(test::qrencode("https://example.org/one")), "https://example.org/one", "QRCode"},
        {"Data Matrix", test::render(zint("DATAMATRIX", "velqa-matrix", nullptr, 4)), "velqa-matrix", "DataMatrix"},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.picture.isNull()) << c.name;
        for (const double share : {0.6, 1.0, 1.5, 2.5}) {
            for (const double turn : {0.0, 15.0}) {
                for (const int offset : {0, 13}) {
                    const QImage resized = test::resized(c.picture, share);
                    const QImage page = test::placed_at(turn == 0 ? resized : test::rotated(resized, turn), offset);
                    const std::vector<BarcodeResult> codes = decode_barcodes(page);
                    const std::string where = std::string(c.name) + " at " + std::to_string(int(share * 100)) +
                                              " %, turned " + std::to_string(int(turn)) + ", offset " +
                                              std::to_string(offset);
                    ASSERT_EQ(codes.size(), 1u) << where << ": " << listed(codes).toStdString();
                    EXPECT_EQ(codes[0].text, QLatin1String(c.text)) << where;
                    EXPECT_EQ(codes[0].format, QLatin1String(c.format)) << where;
                }
            }
        }
    }
}

// A page of twenty mixed codes from 60 to 250 % and at two offsets: no code read twice, all
// that zbarimg reads on the same page read too, and from 100 % up every code, in reading order.
TEST(BarcodeDecode, ReadsAPageOfMixedCodesOnceAtEverySize)
{
    using test::qrencode;
    using test::zint;
    struct Code {
        test::RenderedCode code;
        const char* zbar; // what zbarimg reads, null when it does not read the symbology
    };
    const Code codes[] = {
        {qrencode("https://example.org/page-one"), "https://example.org/page-one"},
        {zint("EANX", "590123412345", "5901234123457"), "5901234123457"},
        {zint("CODE128", "VELQA-128"), "VELQA-128"},
        {zint("DATAMATRIX", "velqa-matrix", nullptr, 3), nullptr},
        {zint("AZTEC", "velqa-aztec", nullptr, 3), nullptr},
        {zint("PDF417", "velqa-pdf417"), nullptr},
        {zint("UPCA", "03600029145", "036000291452"), "0036000291452"},
        {zint("CODE39", "VELQA39"), "VELQA39"},
        {zint("ITF14", "1540014128876", "15400141288763"), "15400141288763"},
        {zint("CODABAR", "A40156B"), "A40156B"},
        {zint("MICROQR", "velqa", nullptr, 3), nullptr},
        {zint("EANX", "9638507", "96385074"), "96385074"},
        {zint("CODE93", "VELQA93"), "VELQA93"},
        {qrencode("second qr text"), "second qr text"},
        {zint("C25INTER", "12345678"), "12345678"},
        {zint("DATAMATRIX", "second matrix", nullptr, 3), nullptr},
        {zint("CODE128", "SECOND-128"), "SECOND-128"},
        {zint("AZTEC", "second aztec", nullptr, 3), nullptr},
        {zint("PDF417", "second pdf"), nullptr},
        {zint("CODE128", "LAST-20"), "LAST-20"},
    };
    std::vector<QImage> pictures;
    QStringList in_order;
    for (const Code& c : codes) {
        pictures.push_back(test::render(c.code));
        ASSERT_FALSE(pictures.back().isNull()) << c.code.command.join(u' ').toStdString();
        in_order << QString::fromUtf8(c.code.text);
    }
    const QImage page = test::lay_out(pictures, 5);
    for (const double share : {0.6, 0.8, 1.0, 1.5, 2.5}) {
        for (const int offset : {0, 37}) {
            const QImage scaled = test::placed_at(test::resized(page, share), offset);
            const std::vector<BarcodeResult> read = decode_barcodes(scaled);
            const QStringList found = texts(read);
            const std::string where = std::to_string(int(share * 100)) + " %, offset " + std::to_string(offset) + ": " +
                                      found.join(u'|').toStdString();
            EXPECT_EQ(found.size(), QSet<QString>(found.begin(), found.end()).size()) << where;
            if (share >= 1) {
                EXPECT_EQ(found, in_order) << where;
                continue;
            }
            QStringList zbar;
            for (const QString& line : test::zbar_reads(scaled))
                zbar << line.section(u':', 1);
            EXPECT_FALSE(zbar.isEmpty()) << where;
            for (const Code& c : codes) {
                if (c.zbar && zbar.contains(QLatin1String(c.zbar))) {
                    EXPECT_TRUE(found.contains(QString::fromUtf8(c.code.text))) << where << " lacks " << c.zbar;
                }
            }
        }
    }
}

// A row of Codabar, Code 128, Code 39 and EAN-13 bars, and a row of four alike Code 128 labels, at
// 1 to 3 pixels a module, from their quiet zone apart to well apart, level or staggered: each code
// read once, numbered from left to right, and none lost that the library's single call reads on
// the same page (it is not given the alike labels, on which it aborts).
TEST(BarcodeDecode, ReadsEveryCodeOfARowOfLinearCodesOnce)
{
    struct Code {
        ZXing::BarcodeFormat format;
        const char* data;
        const char* text;
    };
    const std::vector<Code> mixed = {{ZXing::BarcodeFormat::Codabar, "A40156B", "A40156B"},
                                     {ZXing::BarcodeFormat::Code128, "VELQA-128", "VELQA-128"},
                                     {ZXing::BarcodeFormat::Code39, "VELQA39", "VELQA39"},
                                     {ZXing::BarcodeFormat::EAN13, "590123412345", "5901234123457"}};
    const std::vector<Code> alike(4, {ZXing::BarcodeFormat::Code128, "SAME-128", "SAME-128"});
    // Pixels between the bars of neighbours, from ten modules (the quiet zone) up, by module size.
    const std::vector<std::pair<int, std::vector<int>>> gaps = {
        {1, {11, 11, 11}}, {1, {16, 24, 40}}, {2, {20, 20, 20}},
        {2, {24, 32, 48}}, {3, {30, 30, 30}}, {3, {48, 40, 60}},
    };
    // Pixels each code stands lower than the highest.
    const std::vector<std::vector<int>> lifts = {{0, 0, 0, 0}, {0, 7, 0, 7}, {22, 0, 22, 22}, {0, 11, 22, 33}};
    for (const std::vector<Code>* codes : {&mixed, &alike}) {
        QStringList expected;
        for (const Code& code : *codes)
            expected << QLatin1String(code.text);
        for (const auto& [module, gap] : gaps) {
            for (const std::vector<int>& lift : lifts) {
                const int height = 20 + 20 * module;
                std::vector<QImage> bars;
                int width = 40;
                for (std::size_t i = 0; i < codes->size(); ++i) {
                    bars.push_back(written_bars((*codes)[i].format, (*codes)[i].data, module, height));
                    width += bars.back().width() + (i < gap.size() ? gap[i] : 0);
                }
                QImage page(width, height + 40 + 33, QImage::Format_RGB32);
                page.fill(Qt::white);
                QPainter painter(&page);
                int left = 20;
                for (std::size_t i = 0; i < bars.size(); ++i) {
                    painter.drawImage(left, 20 + lift[i], bars[i]);
                    left += bars[i].width() + (i < gap.size() ? gap[i] : 0);
                }
                painter.end();
                const QStringList read = texts(decode_barcodes(page));
                SCOPED_TRACE(QStringLiteral("%1 px a module, gaps %2 %3 %4, lifts %5 %6 %7 %8: read %9")
                                 .arg(module)
                                 .arg(gap[0])
                                 .arg(gap[1])
                                 .arg(gap[2])
                                 .arg(lift[0])
                                 .arg(lift[1])
                                 .arg(lift[2])
                                 .arg(lift[3])
                                 .arg(read.join(u'|'))
                                 .toStdString());
                EXPECT_EQ(read, expected);
                if (codes == &mixed) {
                    EXPECT_EQ(missing_or_twice(read, plain_call(page)), QStringList());
                }
            }
        }
    }
}

// Pages of seventeen and eighteen mixed codes, two Code 128 11 pixels apart: at their size every
// code once in reading order; at half their size, where the gaps close up and the page is one
// region and a Code 128 is a pixel a module, each code at most once and every code read that the
// library's single call or zbarimg reads.
TEST(BarcodeDecode, ReadsAPageOfCodesInRowsAtItsSizeAndAtHalf)
{
    for (const char* extra : {static_cast<const char*>(nullptr), "EXTRA-128"}) {
        SCOPED_TRACE(extra ? "eighteen codes" : "seventeen codes");
        QStringList in_order;
        const QImage page = test::mixed_rows_page(&in_order, extra);
        ASSERT_FALSE(page.isNull());
        EXPECT_EQ(texts(decode_barcodes(page)), in_order);
        const QImage half = test::resized(page, 0.5);
        const QStringList read = texts(decode_barcodes(half));
        SCOPED_TRACE("at 50 %: " + read.join(u'|').toStdString());
        EXPECT_EQ(read.size(), QSet<QString>(read.begin(), read.end()).size());
        EXPECT_EQ(missing_or_twice(read, plain_call(half)), QStringList());
        QStringList zbar;
        for (const QString& line : test::zbar_reads(half))
            zbar << line.section(u':', 1);
        EXPECT_FALSE(zbar.isEmpty());
        for (const QString& text : in_order) {
            if (zbar.contains(text)) {
                EXPECT_TRUE(read.contains(text)) << "lacks " << text.toStdString();
            }
        }
        // What is read keeps the page's order.
        QStringList kept_order;
        for (const QString& text : in_order) {
            if (read.contains(text))
                kept_order << text;
        }
        EXPECT_EQ(read, kept_order);
    }
}

// Eighteen codes drawn by zxing-cpp's writer 12 pixels apart, closer than the margins that set
// regions apart: at its size every code once, in reading order, the two Data Matrix and two
// Aztec symbols among them; at half its size, each once, the matrix symbols all (dmtxread reads
// both Data Matrix symbols on the same pixels) and every linear code zbarimg reads there.
TEST(BarcodeDecode, ReadsACrowdedPageWithItsMatrixSymbolsAtItsSizeAndAtHalf)
{
    QStringList in_order;
    const QImage page = test::crowded_codes_page(&in_order);
    ASSERT_FALSE(page.isNull()) << "ZXingWriter";
    EXPECT_EQ(texts(decode_barcodes(page)), in_order);
    const QStringList read = texts(decode_barcodes(test::resized(page, 0.5)));
    EXPECT_EQ(read.size(), QSet<QString>(read.begin(), read.end()).size()) << read.join(u'|').toStdString();
    for (const char* text : {"https://example.org/crowded", "velqa matrix one", "velqa aztec one", "velqa pdf one",
                             "velqa matrix two", "96385074", "velqa aztec two", "second crowded qr", "A40156B",
                             "12345678", "velqa pdf two", "01234565", "5901234123457", "036000291452", "VELQA93"})
        EXPECT_TRUE(read.contains(QLatin1String(text))) << "lacks " << text << ": " << read.join(u'|').toStdString();
}

// Linear codes side by side whose bars differ in height: the reader's band across each lies at
// its own height, yet they are one row, read from left to right.
TEST(BarcodeDecode, NumbersARowOfLinearCodesFromLeftToRight)
{
    std::vector<QImage> pictures;
    QStringList left_to_right;
    for (const int height : {20, 50, 80, 35}) {
        const QString text = QStringLiteral("ROW-%1").arg(height);
        test::RenderedCode code = test::zint("CODE128", "");
        code.command.last() = text;
        code.command << QStringLiteral("--height=%1").arg(height);
        pictures.push_back(test::render(code));
        ASSERT_FALSE(pictures.back().isNull());
        left_to_right << text;
    }
    EXPECT_EQ(texts(decode_barcodes(test::lay_out(pictures, 4))), left_to_right);
}

// Marks closer than the gap form one region (the bars of one code with its widest spaces), marks
// farther apart stay separate, on light and on dark pages; a region is its marks grown by the
// margin and kept inside the picture.
TEST(CodeRegions, GroupMarksThatBlankMarginsSetApart)
{
    struct Case {
        const char* name;
        QColor page;
        QColor ink;
        std::vector<QRect> marks;
        std::vector<QRect> regions;
    };
    const QRect a(100, 100, 40, 60);
    const QRect b_near(140 + kRegionGap - 4, 100, 40, 60);
    const QRect b_far(140 + kRegionGap + 16, 100, 40, 60);
    const int m = kRegionMargin;
    const Case cases[] = {
        {"bars with spaces under the gap", Qt::white, Qt::black, {a, b_near}, {(a | b_near).adjusted(-m, -m, m, m)}},
        {"codes farther apart",
         Qt::white,
         Qt::black,
         {a, b_far},
         {a.adjusted(-m, -m, m, m), b_far.adjusted(-m, -m, m, m)}},
        {"light marks on a dark page", QColor(30, 30, 30), Qt::white, {a}, {a.adjusted(-m, -m, m, m)}},
        {"a mark at the picture's corner", Qt::white, Qt::black, {QRect(0, 0, 20, 20)}, {QRect(0, 0, 20 + m, 20 + m)}},
        {"specks smaller than any code", Qt::white, Qt::black, {QRect(50, 50, 3, 3)}, {}},
    };
    for (const Case& c : cases) {
        QImage picture(400, 300, QImage::Format_Grayscale8);
        picture.fill(c.page);
        QPainter painter(&picture);
        for (const QRect& mark : c.marks)
            painter.fillRect(mark, c.ink);
        painter.end();
        std::vector<QRect> regions = code_regions(picture);
        std::sort(regions.begin(), regions.end(), [](const QRect& x, const QRect& y) { return x.left() < y.left(); });
        EXPECT_EQ(regions, c.regions) << c.name;
    }
}

// The reader's thin band across bars grows along them up to their ends, not into the print
// under them, for bars upright and lying down.
TEST(LinearExtent, GrowsAlongTheBarsToTheirEnds)
{
    QImage upright(200, 100, QImage::Format_Grayscale8);
    upright.fill(Qt::white);
    QPainter painter(&upright);
    for (int x = 20; x < 180; x += 8)
        painter.fillRect(QRect(x, 20, 4 + (x / 8) % 2 * 2, 50), Qt::black);
    painter.fillRect(QRect(60, 76, 80, 10), Qt::black); // the digits under the bars
    painter.end();
    const QImage lying = upright.transformed(QTransform().rotate(90));
    const QRect upright_bars(20, 20, 160, 50);
    // Bars shrunk and enlarged smoothly: their ends are a line of half their darkness, and the
    // reader may give the band along it.
    QImage soft = upright.copy();
    for (int x = 0; x < soft.width(); ++x)
        soft.scanLine(19)[x] = uchar(255 - (255 - soft.scanLine(20)[x]) / 2);
    const QRect lying_bars = QTransform().rotate(90).mapRect(upright_bars).translated(lying.width(), 0);
    struct Case {
        const char* name;
        const QImage& grey;
        QRect band;
        QRect bars;
    };
    const Case cases[] = {
        {"upright", upright, QRect(20, 40, 160, 2), upright_bars},
        {"lying", lying, QRect(lying_bars.left() + 20, lying_bars.top(), 2, lying_bars.height()), lying_bars},
        {"along a soft end", soft, QRect(20, 19, 160, 1), QRect(20, 19, 160, 51)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(linear_code_extent(c.grey, c.band, c.grey.rect()), c.bars) << c.name;
}

TEST(BarcodeDecode, EmptyPageGivesNoCode)
{
    EXPECT_TRUE(decode_barcodes(page(QSize(200, 120), {})).empty());
}

TEST(BarcodeDecode, RefusesImagesTheReaderCannotTake)
{
    struct Case {
        QImage image;
        const char* message;
    };
    const Case cases[] = {
        {QImage(), "Can not construct an ImageView from a NULL pointer"},
        {QImage(70000, 2, QImage::Format_Grayscale8), "Maximum image width/height is 65535"},
        {QImage(2, 70000, QImage::Format_Grayscale8), "Maximum image width/height is 65535"},
    };
    for (const Case& c : cases) {
        try {
            decode_barcodes(c.image);
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(BarcodeOrder, GroupsRowsByTheirFirstCodesExtent)
{
    struct Case {
        const char* name;
        std::vector<BarcodeResult> codes;
        QStringList order;
    };
    const Case cases[] = {
        {"overlapping extents form one row, left first",
         {box("right", 200, 0, 100, 100), box("left", 0, 10, 100, 100)},
         {"left", "right"}},
        {"a top equal to the row's bottom starts a new row",
         {box("below", 0, 100, 50, 50), box("top", 300, 0, 100, 100)},
         {"top", "below"}},
        {"a code that shares little of a row's height starts the next one",
         {box("c", 0, 150, 50, 50), box("a", 400, 0, 50, 100), box("b", 200, 90, 50, 100)},
         {"a", "c", "b"}},
        // Three rows of a sheet, each code a little lower than the one on its left and a tall one
        // in the middle row reaching into the last: each row still reads on its own.
        {"staggered rows with a tall code stay apart",
         {box("r3c", 400, 420, 80, 60), box("r2a", 0, 200, 80, 60), box("r1b", 200, 10, 80, 60),
          box("r3a", 0, 400, 80, 60), box("r2c", 400, 220, 80, 190), box("r1a", 0, 0, 80, 60),
          box("r2b", 200, 210, 80, 60), box("r3b", 200, 410, 80, 60), box("r1c", 400, 20, 80, 60)},
         {"r1a", "r1b", "r1c", "r2a", "r2b", "r2c", "r3a", "r3b", "r3c"}},
        {"equal tops and lefts keep the library's order",
         {box("first", 0, 0, 10, 10), box("second", 0, 0, 10, 10)},
         {"first", "second"}},
        {"rows stay in their order",
         {box("r2", 0, 300, 10, 10), box("r1b", 50, 0, 10, 10), box("r1a", 0, 0, 10, 10)},
         {"r1a", "r1b", "r2"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(texts(order_barcodes(c.codes)), c.order) << c.name;
}

TEST(BarcodeLink, OnlyHttpAddressesWithAHost)
{
    struct Case {
        const char* text;
        const char* link; // null: no link
    };
    const Case cases[] = {
        {"  https://example.org/a?b=1 \n", "https://example.org/a?b=1"},
        {"HTTP://Example.org", "http://example.org"},
        {"example.org", nullptr},
        {"ftp://example.org/file", nullptr},
        {"mailto:someone@example.org", nullptr},
        {"http://", nullptr},
        {"http:///path", nullptr},
        {"https://exa mple.org", nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<QUrl> link = barcode_link({QString::fromLatin1(c.text), {}, {}});
        if (c.link)
            EXPECT_EQ(link.value_or(QUrl()).toString(), QLatin1String(c.link)) << c.text;
        else
            EXPECT_FALSE(link.has_value()) << c.text;
    }
}

} // namespace
