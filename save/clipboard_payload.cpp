#include "save/clipboard_payload.h"

#include "save/png_encoding.h"

#include <QBuffer>
#include <QUrl>
#include <QtEndian>

namespace velqa {

namespace {

constexpr quint32 DIBV5_HEADER_SIZE = 124;
constexpr quint32 BMP_FILE_HEADER_SIZE = 14;
constexpr quint32 BI_BITFIELDS = 3;
constexpr quint32 LCS_SRGB = 0x73524742;
constexpr quint32 LCS_GM_IMAGES = 4;
constexpr int PNG_QUALITY = 50;
// The deflate level Qt's PNG writer derives from that quality: (100 - quality) × 9 / 91.
constexpr int PNG_DEFLATE_LEVEL = (100 - PNG_QUALITY) * 9 / 91;
// The types that name the saved file, for file managers and chat programs.
const QString URI_LIST_TYPE = QStringLiteral("text/uri-list");
const QString COPIED_FILES_TYPE = QStringLiteral("x-special/gnome-copied-files");

void put32(char* at, quint32 value)
{
    qToLittleEndian<quint32>(value, at);
}

void put16(char* at, quint16 value)
{
    qToLittleEndian<quint16>(value, at);
}

} // namespace

QByteArray dibv5_bytes(const QImage& image)
{
    // A capture is already one 32-bit word per pixel: its rows are read as they are, with the
    // alpha byte made opaque the way the conversion would, rather than converted into a copy.
    const bool opaque_words = image.format() == QImage::Format_RGB32;
    const QImage argb = opaque_words ? image : image.convertToFormat(QImage::Format_ARGB32);
    const quint32 alpha = opaque_words ? 0xFF000000u : 0u;
    const int width = argb.width();
    const int height = argb.height();
    const qsizetype row_bytes = qsizetype(width) * 4;
    QByteArray out(DIBV5_HEADER_SIZE + row_bytes * height, '\0');
    char* h = out.data();
    put32(h + 0, DIBV5_HEADER_SIZE);
    put32(h + 4, static_cast<quint32>(width));
    put32(h + 8, static_cast<quint32>(height));
    put16(h + 12, 1);
    put16(h + 14, 32);
    put32(h + 16, BI_BITFIELDS);
    put32(h + 20, static_cast<quint32>(row_bytes * height));
    put32(h + 40, 0x00FF0000);
    put32(h + 44, 0x0000FF00);
    put32(h + 48, 0x000000FF);
    put32(h + 52, 0xFF000000);
    put32(h + 56, LCS_SRGB);
    put32(h + 108, LCS_GM_IMAGES);
    // Format_ARGB32 holds each pixel as one 32-bit word; written little-endian it is B, G, R, A.
    char* pixels = h + DIBV5_HEADER_SIZE;
    for (int y = 0; y < height; ++y) {
        const auto* src = reinterpret_cast<const quint32*>(argb.constScanLine(height - 1 - y));
        char* dst = pixels + row_bytes * y;
        for (int x = 0; x < width; ++x)
            put32(dst + 4 * x, src[x] | alpha);
    }
    return out;
}

QByteArray bmp_file_bytes(const QByteArray& dib)
{
    QByteArray out(BMP_FILE_HEADER_SIZE, '\0');
    char* h = out.data();
    h[0] = 'B';
    h[1] = 'M';
    put32(h + 2, static_cast<quint32>(BMP_FILE_HEADER_SIZE + dib.size()));
    put32(h + 10, BMP_FILE_HEADER_SIZE + DIBV5_HEADER_SIZE);
    out.append(dib);
    return out;
}

QByteArray png_bytes(const QImage& image)
{
    // Qt's writer's bytes, without the look-up of the image-format plugins its first use makes.
    if (std::optional<QByteArray> bytes = encode_opaque_png(image, PNG_DEFLATE_LEVEL))
        return *std::move(bytes);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", PNG_QUALITY);
    return bytes;
}

QList<ClipboardPayload> clipboard_payloads(const QImage& image, const QString& file_path)
{
    QList<ClipboardPayload> payloads;
    payloads.append({QStringLiteral("image/png"), png_bytes(image)});
    payloads.append({QStringLiteral("image/bmp"), bmp_file_bytes(dibv5_bytes(image))});
    if (file_path.isEmpty())
        return payloads;
    const QByteArray url = QUrl::fromLocalFile(file_path).toEncoded();
    payloads.append({URI_LIST_TYPE, url + "\r\n"});
    payloads.append({COPIED_FILES_TYPE, "copy\n" + url});
    return payloads;
}

QList<ClipboardPayload> without_file_reference(QList<ClipboardPayload> payloads)
{
    payloads.removeIf([](const ClipboardPayload& payload) {
        return payload.mime_type == URI_LIST_TYPE || payload.mime_type == COPIED_FILES_TYPE;
    });
    return payloads;
}

} // namespace velqa
