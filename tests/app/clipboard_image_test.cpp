// The image that pinning the clipboard takes: one this very process has just copied (served as
// its own encoded bytes), the encoded formats one by one, and data that holds no image.
#include "app/clipboard_image.h"

#include "platform/clipboard.h"
#include "platform/integration.h"
#include "save/clipboard_payload.h"
#include "save/image_delivery.h"
#include "tests/support/wait_until.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

namespace velqa {
namespace {

QImage sample()
{
    QImage image(64, 40, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(x * 4, y * 6, 200, 255));
    return image;
}

bool same_pixels(const QImage& a, const QImage& b)
{
    return a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

TEST(ClipboardImage, AnImageThisProcessCopiedIsReadBack)
{
    const QImage image = sample();
    copy_image_to_clipboard(image);
    // Served by Qt's clipboard or, under X11, by the platform's owner.
    ASSERT_TRUE(test::wait_until(
        [] { return QGuiApplication::clipboard()->ownsClipboard() || platform::integration().clipboard()->owns(); }));
    const QImage read = clipboard_image();
    ASSERT_FALSE(read.isNull());
    EXPECT_TRUE(same_pixels(read, image));
}

TEST(ClipboardImage, EachEncodedFormatIsReadAndOtherDataIsNoImage)
{
    const QImage image = sample();
    const struct {
        const char* type;
        QByteArray bytes;
        bool image;
    } rows[] = {
        {"image/png", png_bytes(image), true},
        {"image/bmp", bmp_file_bytes(dibv5_bytes(image)), true},
        {"image/png", QByteArray("not a picture"), false},
        {"text/plain", QByteArray("words"), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        QMimeData mime;
        mime.setData(QString::fromLatin1(row.type), row.bytes);
        const QImage read = image_of_mime_data(&mime);
        EXPECT_EQ(!read.isNull(), row.image);
        if (row.image) {
            EXPECT_TRUE(same_pixels(read, image));
        }
    }
    EXPECT_TRUE(image_of_mime_data(nullptr).isNull());
}

} // namespace
} // namespace velqa
