// PDF pages: the layout of an image on its own page or on A4 pages, and the written documents
// as poppler reads them.
#include "save/image_writing.h"
#include "save/pdf_export.h"
#include "save_test_support.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace velqa {
namespace {

// Only the page is set; the resolution stays at its default of 300 dpi, which the sizes below rely
// on.
SaveOptions pdf_options(int page)
{
    SaveOptions options;
    options.pdf_page = page;
    return options;
}

TEST(PdfPageLayout, ImageSizedPageAtTheResolution)
{
    const auto pages = pdf_page_layout({3000, 2000}, pdf_options(0));
    ASSERT_EQ(pages.size(), 1u);
    // 3000 pixels at 300 dpi are 10 inches, and 10 * 72 points give 720; the height is 2000 / 300
    // * 72 = 480.
    EXPECT_DOUBLE_EQ(pages[0].page_width, 720);
    EXPECT_DOUBLE_EQ(pages[0].page_height, 480);
    EXPECT_DOUBLE_EQ(pages[0].width, 720);
    EXPECT_EQ(pages[0].row_count, 2000);
    SaveOptions low = pdf_options(0);
    low.dpi = 10; // never below 72
    // With the resolution raised to 72 dpi one pixel is one point, so 3000 pixels give 3000
    // points.
    EXPECT_DOUBLE_EQ(pdf_page_layout({3000, 2000}, low)[0].page_width, 3000);
    EXPECT_TRUE(pdf_page_layout({0, 10}, pdf_options(0)).empty());
    EXPECT_TRUE(pdf_page_layout({10, 0}, pdf_options(1)).empty());
}

TEST(PdfPageLayout, WideImageShrinksToTheA4WidthOnOneCentredPage)
{
    const auto pages = pdf_page_layout({2000, 1000}, pdf_options(1));
    ASSERT_EQ(pages.size(), 1u);
    // Points per pixel: 2000 pixels at 0.75 would be 1500 points, but A4 less its two margins
    // leaves 538.58, so the scale is 538.58 / 1500 * 0.75, about 0.269.
    const double scale = (595.2755905511812 - 56.69291338582678) / 1500 * 0.75;
    EXPECT_NEAR(pages[0].width, 538.58, 0.01);
    EXPECT_NEAR(pages[0].height, 1000 * scale, 1e-9);
    EXPECT_NEAR(pages[0].left, 28.35, 0.01);
    // Half of the free height is added to the margin: (785.20 - 269.29) / 2 + 28.35, about 286.30
    // points from the top.
    EXPECT_NEAR(pages[0].top, (841.8897637795277 - 56.69291338582678 - 1000 * scale) / 2 + 28.34645669291339, 1e-9);
    // A small image keeps 0.75 points per pixel and is centred both ways.
    const auto small = pdf_page_layout({100, 100}, pdf_options(2));
    ASSERT_EQ(small.size(), 1u);
    EXPECT_DOUBLE_EQ(small[0].width, 75);
    EXPECT_NEAR(small[0].left, (841.8897637795277 - 75) / 2, 1e-9);
    EXPECT_DOUBLE_EQ(small[0].page_width, 841.8897637795277);
}

// At 538.58 / 1000 points per pixel, the 785.20 points between the margins hold 1457.9 rows. Only
// whole rows go on a page, so each takes 1457, and 10000 - 6 * 1457 leaves 1258 for the seventh.
TEST(PdfPageLayout, TallImageRunsOverPagesFromTheTopMargin)
{
    const auto pages = pdf_page_layout({1000, 10000}, pdf_options(1));
    ASSERT_EQ(pages.size(), 7u);
    for (size_t k = 0; k < pages.size(); ++k) {
        EXPECT_EQ(pages[k].first_row, int(k) * 1457);
        EXPECT_EQ(pages[k].row_count, k < 6 ? 1457 : 1258);
        // The short last page starts at the top margin too; vertical centring is for images that
        // fit on one page.
        EXPECT_DOUBLE_EQ(pages[k].top, 28.34645669291339);
    }
}

TEST(OpaqueRows, TransparencyIsFlattenedOntoWhite)
{
    QImage image(4, 6, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    image.setPixel(1, 3, qRgba(255, 0, 0, 255));
    // Takes 3 rows from row 2 on, so the red pixel at row 3 of the image is at row 1 of the
    // result.
    const QImage rows = opaque_rows(image, 2, 3);
    EXPECT_EQ(rows.size(), QSize(4, 3));
    EXPECT_FALSE(rows.hasAlphaChannel());
    EXPECT_EQ(rows.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(rows.pixel(1, 1), qRgb(255, 0, 0));
    // Without a count the rows run to the end of the image: 6 - 4 = 2.
    EXPECT_EQ(opaque_rows(image, 4).height(), 2);
    QImage rgb(3, 3, QImage::Format_RGB888);
    rgb.fill(Qt::blue);
    // An image that is opaque already is still converted to RGB32, so callers get one pixel
    // format.
    EXPECT_EQ(opaque_rows(rgb, 0).format(), QImage::Format_RGB32);
}

class PdfFileTest : public ::testing::Test {
  protected:
    QString write(const QImage& image, int page, const QString& name)
    {
        const QString path = QDir(sandbox.path()).filePath(name);
        // The empty format lets the .pdf extension choose the writer. The check is an EXPECT
        // because a fatal ASSERT can't be used in a function that returns a value.
        EXPECT_TRUE(write_image_file(image, path, {}, pdf_options(page)));
        return path;
    }
    test::Sandbox sandbox;
};

TEST_F(PdfFileTest, ImageSizedDocumentHasOnePageOfThatSize)
{
    const QString path = write(test::noise_image(3000, 2000), 0, "big.pdf");
    const test::ToolRun info = test::run_tool("pdfinfo", {path});
    ASSERT_EQ(info.exit_code, 0) << info.output.toStdString();
    EXPECT_TRUE(QRegularExpression("Pages:\\s+1\\n").match(info.output).hasMatch()) << info.output.toStdString();
    EXPECT_TRUE(info.output.contains(QRegularExpression("Page size:\\s+720 x 480 pts"))) << info.output.toStdString();
    EXPECT_TRUE(info.output.contains(QRegularExpression("Creator:\\s+velqa\\n"))) << info.output.toStdString();
}

TEST_F(PdfFileTest, TallImageIsCutIntoPageStripsOfItsRows)
{
    const QString path = write(test::noise_image(1000, 10000), 1, "tall.pdf");
    const test::ToolRun info = test::run_tool("pdfinfo", {path});
    EXPECT_TRUE(QRegularExpression("Pages:\\s+7\\n").match(info.output).hasMatch()) << info.output.toStdString();
    const test::ToolRun list = test::run_tool("pdfimages", {"-list", path});
    ASSERT_EQ(list.exit_code, 0) << list.output.toStdString();
    QList<int> heights;
    // The first two lines of the list are its heading and a rule. Field 4, counted from 0, is the
    // height, and the empty last line has too few fields to be read.
    for (const QString& line : list.output.split('\n').mid(2)) {
        const QStringList fields = line.simplified().split(' ');
        if (fields.size() > 4)
            heights << fields[4].toInt();
    }
    EXPECT_EQ(heights, QList<int>({1457, 1457, 1457, 1457, 1457, 1457, 1258})) << list.output.toStdString();
}

TEST_F(PdfFileTest, TransparentPixelsRenderWhite)
{
    QImage image(200, 100, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int x = 100; x < 200; ++x)
        for (int y = 0; y < 100; ++y)
            image.setPixel(x, y, qRgba(0, 0, 255, 255));
    const QString path = write(image, 0, "clear.pdf");
    const QString prefix = QDir(sandbox.path()).filePath("page");
    // Rendering at 300 dpi, the resolution the page was laid out with, gives one output pixel per
    // image pixel. With -singlefile no page number is added to the name, so the file is the prefix
    // plus ".png".
    ASSERT_EQ(test::run_tool("pdftoppm", {"-png", "-r", "300", "-singlefile", path, prefix}).exit_code, 0);
    const QImage page(prefix + ".png");
    ASSERT_EQ(page.size(), QSize(200, 100));
    // Both samples lie 80 pixels from the edge between the halves at x = 100, so smoothing there
    // can't change their colours.
    EXPECT_EQ(QColor(page.pixel(20, 50)), QColor(Qt::white));
    EXPECT_EQ(QColor(page.pixel(180, 50)), QColor(Qt::blue));
}

} // namespace
} // namespace velqa
