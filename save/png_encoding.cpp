#include "save/png_encoding.h"

#include <png.h>

#include <csetjmp>

namespace velqa {

namespace {

void append_bytes(png_structp png, png_bytep data, png_size_t size)
{
    static_cast<QByteArray*>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

void no_flush(png_structp) {}

void ignore_warning(png_structp, png_const_charp) {}

// The images whose bytes this encoder is known to write exactly as Qt's writer does.
bool written_plainly(const QImage& image)
{
    return !image.isNull() && image.format() == QImage::Format_RGB32 && image.textKeys().isEmpty() &&
           image.offset().isNull() && !image.colorSpace().isValid();
}

// libpng reports its errors by a long jump: no object with a destructor lives in this frame
// between the jump's set-up and the end of the writing.
bool write_rows(png_structp png, png_infop info, const QImage& image, int deflate_level, QByteArray* out)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, out, append_bytes, no_flush);
    png_set_compression_level(png, deflate_level);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width()), static_cast<png_uint_32>(image.height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    if (image.dotsPerMeterX() > 0 || image.dotsPerMeterY() > 0)
        png_set_pHYs(png, info, static_cast<png_uint_32>(image.dotsPerMeterX()),
                     static_cast<png_uint_32>(image.dotsPerMeterY()), PNG_RESOLUTION_METER);
    png_write_info(png, info);
    // Rows are 0xffRRGGBB words: in memory B, G, R, pad on this little-endian system.
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    png_set_bgr(png);
    for (int y = 0; y < image.height(); ++y)
        png_write_row(png, const_cast<png_bytep>(image.constScanLine(y)));
    png_write_end(png, info);
    return true;
}

} // namespace

std::optional<QByteArray> encode_opaque_png(const QImage& image, int deflate_level)
{
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the rows are handed over as B, G, R, pad");
    if (!written_plainly(image))
        return std::nullopt;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, ignore_warning);
    if (!png)
        return std::nullopt;
    png_infop info = png_create_info_struct(png);
    QByteArray out;
    const bool written = info && write_rows(png, info, image, deflate_level, &out);
    png_destroy_write_struct(&png, &info);
    if (!written)
        return std::nullopt;
    return out;
}

} // namespace velqa
