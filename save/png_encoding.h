#pragma once
// PNG encoding of the opaque 32-bit images that captures are, straight through libpng: the same
// bytes Qt's PNG writer gives for them (RGB rows, its physical size chunk, libpng's own row
// filters and the given deflate level), without looking up the image-format plugins that a
// writer for a format name loads first. Any thread.

#include <QByteArray>
#include <QImage>

#include <optional>

namespace velqa {

// The encoded bytes, or nothing when the image has what only Qt's writer writes the way it does
// (another pixel format, text, an offset, a colour space) or libpng failed: the caller then
// encodes it with Qt. deflate_level is 0 to 9.
std::optional<QByteArray> encode_opaque_png(const QImage& image, int deflate_level);

} // namespace velqa
