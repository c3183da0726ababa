// A pin's packed pixels: every format a pin may hold comes back with the same bytes and the same
// description, whatever its size against the bands it is packed in.
#include "pin/content/packed_image.h"

#include <QColorSpace>

#include <cstring>

#include <gtest/gtest.h>

namespace velqa {
namespace {

// Every byte of every row set, alpha and padding alike.
QImage noise(QSize size, QImage::Format format, quint32 seed)
{
    QImage image(size, format);
    quint32 state = seed;
    for (int y = 0; y < size.height(); ++y) {
        uchar* row = image.scanLine(y);
        for (qsizetype i = 0; i < image.bytesPerLine(); ++i) {
            state = state * 1664525u + 1013904223u;
            row[i] = static_cast<uchar>(state >> 24);
        }
    }
    return image;
}

void expect_same(const QImage& back, const QImage& image)
{
    ASSERT_EQ(back.size(), image.size());
    ASSERT_EQ(back.format(), image.format());
    ASSERT_EQ(back.bytesPerLine(), image.bytesPerLine());
    for (int y = 0; y < image.height(); ++y)
        ASSERT_EQ(std::memcmp(back.constScanLine(y), image.constScanLine(y), image.bytesPerLine()), 0) << "row " << y;
    EXPECT_EQ(back.colorTable(), image.colorTable());
    EXPECT_EQ(back.devicePixelRatio(), image.devicePixelRatio());
    EXPECT_EQ(back.colorSpace(), image.colorSpace());
    EXPECT_EQ(back.dotsPerMeterX(), image.dotsPerMeterX());
    EXPECT_EQ(back.offset(), image.offset());
    EXPECT_EQ(back.textKeys(), image.textKeys());
    EXPECT_EQ(back.text(QStringLiteral("Source")), image.text(QStringLiteral("Source")));
}

TEST(PackedImage, EveryFormatAndSizeUnpacksToTheSameBytes)
{
    struct Case {
        QImage::Format format;
        QSize size;
    };
    // Heights below, at and past one band of rows; widths that leave row padding in the
    // formats of fewer than four bytes a pixel.
    const Case cases[] = {
        {QImage::Format_RGB32, {1280, 720}},
        {QImage::Format_ARGB32, {333, 65}},
        {QImage::Format_ARGB32_Premultiplied, {1, 1}},
        {QImage::Format_RGBA8888, {64, 64}},
        {QImage::Format_RGB888, {101, 130}},
        {QImage::Format_Grayscale8, {7, 3}},
        {QImage::Format_RGBA64, {50, 129}},
        {QImage::Format_Mono, {13, 70}},
    };
    quint32 seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << ", " << c.size.width() << "x" << c.size.height());
        const QImage image = noise(c.size, c.format, seed++);
        const PackedImage packed = PackedImage::pack(image);
        ASSERT_FALSE(packed.is_null());
        EXPECT_EQ(packed.size(), c.size);
        expect_same(packed.unpack(), image);
        // Unpacked again from the same packed form: a pin goes through this at every repaint after rest.
        expect_same(packed.unpack(), image);
    }
}

TEST(PackedImage, KeepsTheDescriptionOfThePixels)
{
    QImage image = noise({90, 70}, QImage::Format_Indexed8, 7);
    QList<QRgb> table;
    for (int i = 0; i < 256; ++i)
        table.append(qRgba(i, 255 - i, i / 2, i));
    image.setColorTable(table);
    QImage coloured = noise({90, 70}, QImage::Format_RGB32, 8);
    coloured.setDevicePixelRatio(2);
    coloured.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    coloured.setDotsPerMeterX(5000);
    coloured.setDotsPerMeterY(6000);
    coloured.setOffset(QPoint(3, -4));
    coloured.setText(QStringLiteral("Source"), QStringLiteral("pinned"));
    for (const QImage& each : {image, coloured})
        expect_same(PackedImage::pack(each).unpack(), each);
}

TEST(PackedImage, NothingToPackIsNull)
{
    const PackedImage packed = PackedImage::pack(QImage());
    EXPECT_TRUE(packed.is_null());
    EXPECT_TRUE(packed.unpack().isNull());
    EXPECT_TRUE(PackedImage().unpack().isNull());
}

} // namespace
} // namespace velqa
