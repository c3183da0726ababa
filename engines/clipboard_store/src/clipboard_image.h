// Pictures of the clipboard: decoding "PNG" and DIB data into RGBA, encoding PNG, the image id
// (a hash of the PNG bytes), the thumbnail of the history list and the CF_DIBV5 block.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velqa::clipboard_store {

// RGBA, 8 bits a channel, rows from the top.
struct DecodedImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;
};

struct ImageSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

using ByteView = std::basic_string_view<std::uint8_t>;

// The first candidate that decodes: the encoded picture ("PNG" data, or any encoding the decoder
// recognises from its bytes), then each DIB (a BMP without its file header).
std::optional<DecodedImage> decode_clipboard_image(std::optional<ByteView> png, std::optional<ByteView> first_dib,
                                                   std::optional<ByteView> second_dib);
// The size an encoded picture's header gives, without decoding it.
std::optional<ImageSize> encoded_image_size(ByteView bytes);
// The size a DIB header gives (the height of a top-down DIB taken positive).
std::optional<ImageSize> dib_size(ByteView bytes);

// 8-bit RGBA PNG with fast compression and adaptive filters; the error text otherwise.
struct PngResult {
    std::vector<std::uint8_t> bytes;
    std::string error;
};
PngResult encode_png(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height);

// The first 16 lowercase hexadecimal digits of the SHA-256 of bytes.
std::string image_id_of(const std::vector<std::uint8_t>& png);
// True for the form image ids always have; anything else never becomes a file name.
bool is_image_id(std::string_view text);

std::string base64(const std::uint8_t* data, std::size_t size);
// "data:image/png;base64," and a PNG of at most 64 × 64 pixels.
std::optional<std::string> make_thumbnail(const DecodedImage& image);
// The thumbnail's size for a picture: 64 on the long side, at least 1 on the other.
ImageSize thumbnail_size(std::uint32_t width, std::uint32_t height);

// A 124-byte BITMAPV5HEADER and the pixels bottom-up as BGRA.
std::vector<std::uint8_t> build_dibv5(const DecodedImage& image);
// A DIB with a BMP file header in front, as image/bmp carries it, and back.
std::vector<std::uint8_t> bmp_file_of_dib(ByteView dib);
std::optional<std::vector<std::uint8_t>> dib_of_bmp_file(ByteView bmp);

} // namespace velqa::clipboard_store
