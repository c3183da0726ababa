// Encoding to files and memory: the encoder options reach the bytes, failed writes leave the
// earlier file and no leftovers, the quality search and the image written beside a capture.
#include "save/file_reservation.h"
#include "save/image_writing.h"
#include "save_test_support.h"
#include "tests/support/test_env.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QtEndian>

#include <gtest/gtest.h>

#include <random>

namespace velqa {
namespace {

// A file that can't be opened reads as empty, so the result alone doesn't tell a missing file from
// an empty one.
QByteArray read_file(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The first two bytes of the first IDAT chunk: the zlib header that names the deflate level.
QByteArray idat_zlib_header(const QByteArray& png)
{
    // The chunks start after the 8-byte PNG signature. Each has a 4-byte big-endian length, a
    // 4-byte type, its data and a 4-byte checksum.
    qsizetype at = 8;
    while (at + 8 <= png.size()) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        if (png.mid(at + 4, 4) == "IDAT")
            return png.mid(at + 8, 2).toHex();
        // The length counts the data only, so 12 more bytes cover the length, type and checksum
        // fields. The 13-byte IHDR chunk at 8 puts the next chunk at 8 + 12 + 13 = 33.
        at += 12 + qsizetype(length);
    }
    // Without an IDAT chunk the result is empty, which equals none of the expected headers and so
    // fails the comparison.
    return {};
}

// Each test gets its own fixture object and with it a new sandbox, so a listing of the folder
// shows only what that test wrote.
class ImageWritingTest : public ::testing::Test {
  protected:
    QString file(const QString& name) const { return QDir(sandbox.path()).filePath(name); }
    QStringList entries(const QString& folder) const
    {
        // Hidden files are listed too, so a temporary file left behind under a dotted name would
        // show up in the comparisons.
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    test::Sandbox sandbox;
    QImage picture = test::noise_image(64, 48);
};

TEST_F(ImageWritingTest, PngCompressionLevelsReachTheDeflateStream)
{
    // The top two bits of the second header byte hold the level class: 01 gives 0, 9c gives 2 and
    // da gives 3. The three settings therefore have to reach the compressor as different levels.
    const std::pair<int, const char*> levels[] = {{0, "7801"}, {1, "789c"}, {2, "78da"}};
    for (const auto& [level, header] : levels) {
        SaveOptions options;
        options.png_compression = level;
        const QString path = file(QStringLiteral("level%1.png").arg(level));
        // Large enough that the encoder keeps its full 32 KB window (the 78 of the header).
        ASSERT_TRUE(write_image_file(test::noise_image(256, 256), path, "png", options));
        EXPECT_EQ(idat_zlib_header(read_file(path)), header) << level;
        const test::ToolRun check = test::run_tool("pngcheck", {path});
        EXPECT_EQ(check.exit_code, 0) << check.output.toStdString();
    }
}

// The bytes Qt's own PNG writer gives for the image: what every saved PNG has always been.
QByteArray qt_png(const QImage& image, int compression_value)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // The value is on the scale of QImageWriter, not that of SaveOptions::png_compression; callers
    // translate it through their values table, where level 0 is 11, level 1 is 61 and level 2 is
    // 91.
    writer.setCompression(compression_value);
    return writer.write(image) ? bytes : QByteArray();
}

// Screen-like content of a random kind: flat areas with blocks, noise, or smooth gradients.
QImage random_picture(std::mt19937& random, QImage::Format format)
{
    // Sizes go down to a single pixel in either direction, so the edge cases of row filtering,
    // where there is no pixel to the left or row above, turn up too.
    const int width = std::uniform_int_distribution(1, 300)(random);
    const int height = std::uniform_int_distribution(1, 120)(random);
    QImage image(width, height, format);
    const int kind = std::uniform_int_distribution(0, 2)(random);
    std::uniform_int_distribution<int> byte(0, 255);
    image.fill(QColor(byte(random), byte(random), byte(random)));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Kind 0 reaches the last branch: blocks 17 pixels wide and 9 high, where one in five
            // along a row is painted and the others keep the fill colour. In kind 2 the divisions
            // by width and height stay below 255, since x and y stay below their sizes.
            if (kind == 1)
                image.setPixel(x, y, qRgba(byte(random), byte(random), byte(random), 255));
            else if (kind == 2)
                image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, (x + y) % 256));
            else if ((x / 17 + y / 9) % 5 == 0)
                image.setPixel(x, y, qRgb(x % 256, 40, y % 256));
        }
    return image;
}

TEST_F(ImageWritingTest, PngBytesAreQtsOwnForEveryLevelAndImage)
{
    // The seed is fixed, so the round named in a failure message gives the same picture on the
    // next run.
    std::mt19937 random(20261218);
    const int values[] = {11, 61, 91};
    // The conditions below use the moduli 3, 5, 7, 11 and 13, which share no factor, so level,
    // pixel format, resolution, text and offset meet in changing combinations. Round 4, for
    // example, is ARGB32 at level 1, and round 6 has a text at level 0.
    for (int round = 0; round < 60; ++round) {
        const int level = round % 3;
        // Mostly the captures' own format; the others and images with extras take Qt's writer.
        const QImage::Format format = round % 5 == 4 ? QImage::Format_ARGB32 : QImage::Format_RGB32;
        QImage image = random_picture(random, format);
        if (round % 7 == 3 || round % 7 == 5) {
            // One case sets both resolutions to zero, the other sets two that differ, so swapped
            // or merged axes would change the bytes.
            image.setDotsPerMeterX(round % 7 == 3 ? 0 : 5669);
            image.setDotsPerMeterY(round % 7 == 3 ? 0 : 2835);
        }
        if (round % 11 == 6)
            image.setText(QStringLiteral("Title"), QStringLiteral("a capture"));
        if (round % 13 == 8)
            image.setOffset(QPoint(3, -4));
        SaveOptions options;
        options.png_compression = level;
        SCOPED_TRACE(testing::Message() << "round " << round << ", " << image.width() << "x" << image.height());
        const QByteArray expected = qt_png(image, values[level]);
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(encode_image(image, "PNG", options), expected);
    }
}

// A screen of the sizes captures have: flat panels and bars, a gradient, a photo-like noisy
// patch and rows of small glyph-like marks, so that every filter wins somewhere.
QImage screen_picture(int width, int height, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(246, 246, 248));
    for (int y = 0; y < height; ++y) {
        // Writing through QRgb pointers relies on the 32-bit pixels of Format_RGB32; another
        // format chosen above would need different access.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // The first matching branch wins, so the bar covers the gradient and the noise. An
            // image of 32 rows or fewer, such as 4000x17, is one flat colour. The gradient divides
            // by width / 5 only where x is below it, so that divisor can't be zero there.
            if (y < 32)
                line[x] = qRgb(40, 44, 52);
            else if (x < width / 5)
                line[x] = qRgb(x * 255 / (width / 5), y * 255 / height, 128);
            else if (x > width * 3 / 4 && y > height / 2)
                line[x] = qRgb(byte(random), byte(random) / 2 + 64, byte(random) / 4 + 128);
            else if (y % 18 < 12 && (x / 7 + y / 18) % 3 != 0 && byte(random) < 90)
                line[x] = qRgb(20, 20, 20 + y % 40);
        }
    }
    return image;
}

TEST_F(ImageWritingTest, PngBytesOfScreenSizedCapturesAreQtsOwn)
{
    const QSize sizes[] = {{1920, 1080}, {1366, 768}, {37, 4000}, {4000, 17}, {801, 601}};
    const int values[] = {11, 61, 91};
    unsigned seed = 7;
    // The seed is raised before use, so it runs from 8 to 12. The even ones, for the first, third
    // and fifth size, also carry a resolution.
    for (const QSize size : sizes) {
        QImage image = screen_picture(size.width(), size.height(), ++seed);
        if (seed % 2 == 0) {
            image.setDotsPerMeterX(3780);
            image.setDotsPerMeterY(3780);
        }
        for (int level = 0; level < 3; ++level) {
            SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height() << ", level " << level);
            SaveOptions options;
            options.png_compression = level;
            const QByteArray expected = qt_png(image, values[level]);
            ASSERT_FALSE(expected.isEmpty());
            // Comparing inside EXPECT_TRUE reports a mismatch as false, where EXPECT_EQ would
            // print both large arrays.
            EXPECT_TRUE(encode_image(image, "PNG", options) == expected);
        }
    }
}

TEST_F(ImageWritingTest, FormatComesFromTheExtensionWhenNotGiven)
{
    const std::pair<const char*, const char*> cases[] = {
        {"a.jpg", "jpeg"}, {"b.BMP", "bmp"}, {"c.webp", "webp"}, {"d", "png"}, {"e.png", "png"}};
    for (const auto& [name, read_as] : cases) {
        ASSERT_TRUE(write_image_file(picture, file(name), {}, SaveOptions{})) << name;
        // The name "d" has no suffix to hint at a format, so the reader has to recognise the PNG
        // by its content.
        EXPECT_EQ(QImageReader(file(name)).format(), read_as) << name;
    }
    const QImage back(file("e.png"));
    // The loaded image may come back in another pixel format, and QImage compares formats as well,
    // so it is converted first.
    EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), picture);
}

TEST_F(ImageWritingTest, QualityChangesLossyOutputOnly)
{
    for (const char* format : {"jpg", "webp"}) {
        SaveOptions low;
        low.quality = 10;
        SaveOptions high;
        high.quality = 95;
        EXPECT_LT(encode_image(picture, format, low).size(), encode_image(picture, format, high).size()) << format;
    }
    SaveOptions low;
    low.quality = 1;
    // BMP has no quality, so the lowest setting must give the same bytes as the defaults.
    EXPECT_EQ(encode_image(picture, "bmp", low), encode_image(picture, "bmp", SaveOptions{}));
}

TEST_F(ImageWritingTest, WidestWebpIsAValidFile)
{
    const QString path = file("wide.webp");
    // This is the widest image that format_for_image_size still leaves as WebP, so the encoder has
    // to manage it. Two rows keep the test quick.
    ASSERT_TRUE(write_image_file(test::noise_image(16383, 2), path, "WEBP", SaveOptions{}));
    const test::ToolRun check = test::run_tool("webpinfo", {path});
    EXPECT_EQ(check.exit_code, 0) << check.output.toStdString();
    EXPECT_TRUE(check.output.contains("Width: 16383")) << check.output.toStdString();
}

TEST_F(ImageWritingTest, FailedWriteKeepsTheEarlierFileAndDropsAnEmptyReservation)
{
    const QString kept = file("kept.png");
    ASSERT_TRUE(write_image_file(picture, kept, {}, SaveOptions{}));
    const QByteArray before = read_file(kept);
    // The unknown format makes the encoding fail after the target already exists, so the earlier
    // bytes have to survive untouched.
    EXPECT_FALSE(write_image_file(picture, kept, "no-such-format", SaveOptions{}));
    EXPECT_EQ(read_file(kept), before);

    // The reserved path is taken before any image is written to it, so a failed write has to
    // remove it or an empty file would stay behind.
    const QString reserved = reserve_unique_file_path(file("reserved"), ".png");
    EXPECT_FALSE(write_image_file(picture, reserved, "no-such-format", SaveOptions{}));
    EXPECT_FALSE(QFile::exists(reserved));
    EXPECT_FALSE(write_image_file(QImage(), file("null.png"), {}, SaveOptions{}));
    // The listing covers all the failures above at once: no reservation, no null.png and no
    // temporary file remain.
    EXPECT_EQ(entries(sandbox.path()), QStringList{"kept.png"});
}

TEST_F(ImageWritingTest, FullOrReadOnlyDiskLeavesTheOldFileAndNoTemporaryFile)
{
    test::SmallDisk disk(file("disk"), 256);
    if (!disk.available())
        GTEST_SKIP() << "no right to mount a small file system here";
    const QString target = QDir(disk.folder()).filePath("shot.png");
    ASSERT_TRUE(write_image_file(picture, target, {}, SaveOptions{}));
    const QByteArray before = read_file(target);

    // With the filler in place the larger BMP has no room, so the write fails partway and not
    // because of its format.
    disk.fill("filler");
    EXPECT_FALSE(write_image_file(test::noise_image(400, 300), target, "bmp", SaveOptions{}));
    EXPECT_EQ(read_file(target), before);
    EXPECT_EQ(entries(disk.folder()), QStringList({"filler", "shot.png"}));

    // The filler has to go before the disk turns read-only, when it could no longer be deleted.
    // With space free again, only the read-only state can make the next write fail.
    QFile::remove(QDir(disk.folder()).filePath("filler"));
    ASSERT_TRUE(disk.make_read_only());
    EXPECT_FALSE(write_image_file(test::noise_image(40, 30), target, {}, SaveOptions{}));
    EXPECT_EQ(read_file(target), before);
    EXPECT_EQ(entries(disk.folder()), QStringList{"shot.png"});
}

TEST_F(ImageWritingTest, QualitySearchFindsTheBestFitAndItsBounds)
{
    const QImage photo = test::noise_image(200, 150);
    SaveOptions options;
    options.quality = 1;
    const QByteArray smallest = encode_image(photo, "jpg", options);
    options.quality = 100;
    const QByteArray largest = encode_image(photo, "jpg", options);

    // One byte less than the smallest encoding means that no quality fits. The search then still
    // returns quality 1 with its bytes, so a caller has to compare the size with the limit itself.
    QualityEncoding none_fits = encode_image_within_size(photo, "jpg", smallest.size() - 1, SaveOptions{});
    EXPECT_EQ(none_fits.quality, 1);
    EXPECT_EQ(none_fits.bytes, smallest);

    // A limit equal to the largest encoding counts as a fit, so the bound is inclusive.
    QualityEncoding all_fit = encode_image_within_size(photo, "jpg", largest.size(), SaveOptions{});
    EXPECT_EQ(all_fit.quality, 100);
    EXPECT_EQ(all_fit.bytes, largest);

    const qint64 budget = (smallest.size() + largest.size()) / 2;
    const QualityEncoding middle = encode_image_within_size(photo, "jpg", budget, SaveOptions{});
    // These two assertions make sure the budget lies between the extremes, and that quality + 1
    // below is still a valid setting.
    ASSERT_GT(middle.quality, 1);
    ASSERT_LT(middle.quality, 100);
    EXPECT_LE(middle.bytes.size(), budget);
    options.quality = middle.quality + 1;
    // The next quality up has to exceed the budget; together with the check above this shows that
    // the search stopped at the last step that fits.
    EXPECT_GT(encode_image(photo, "jpg", options).size(), budget);

    EXPECT_TRUE(encode_image_within_size(photo, "no-such-format", budget, SaveOptions{}).bytes.isEmpty());
}

// The label goes before the extension, and a taken name gets a number: shot_original.png, then
// shot_original_1.png. A name without an extension stays without one and is written as PNG. The
// leading dot of ".hidden" starts a name, not an extension. A null image, an empty path or a
// missing folder gives no path back.
TEST_F(ImageWritingTest, OriginalImageIsWrittenBesideTheSavedFile)
{
    const QString saved = file("shot.png");
    EXPECT_EQ(save_image_beside(picture, saved, "original", SaveOptions{}), file("shot_original.png"));
    EXPECT_EQ(save_image_beside(picture, saved, "original", SaveOptions{}), file("shot_original_1.png"));
    EXPECT_EQ(save_image_beside(picture, file("plain"), "original", SaveOptions{}), file("plain_original"));
    EXPECT_EQ(QImageReader(file("plain_original")).format(), "png");
    EXPECT_EQ(save_image_beside(picture, file(".hidden"), "original", SaveOptions{}), file(".hidden_original"));
    EXPECT_FALSE(save_image_beside(QImage(), saved, "original", SaveOptions{}));
    EXPECT_FALSE(save_image_beside(picture, {}, "original", SaveOptions{}));
    EXPECT_FALSE(save_image_beside(picture, file("missing/shot.png"), "original", SaveOptions{}));
}

TEST(ScaledForOutput, ScalesOnlyToADifferentNonEmptySize)
{
    const QImage picture = test::noise_image(40, 30);
    // The target size is taken as it is, without keeping the proportions: 40x30 becomes 80x10.
    EXPECT_EQ(scaled_for_output(picture, {80, 10}).size(), QSize(80, 10));
    EXPECT_EQ(scaled_for_output(picture, {40, 30}), picture);
    // A zero side means no scaling, so the picture comes back unchanged and not empty.
    EXPECT_EQ(scaled_for_output(picture, {0, 10}), picture);
    EXPECT_TRUE(scaled_for_output(QImage(), {10, 10}).isNull());
}

} // namespace
} // namespace velqa
