// The clipboard's picture readers on any bytes an owner may offer: as "PNG" (or any encoding),
// as a DIB, as a BMP file, and the header-only size readers. A picture that decodes has the
// pixel count its size says, and goes on through the thumbnail and the DIBV5 block the engine
// builds from it.
#include "clipboard_image.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace velqa::clipboard_store;

namespace {

void check(const std::optional<DecodedImage>& image)
{
    if (!image) {
        return;
    }
    if (image->pixels.size() != static_cast<std::size_t>(image->width) * image->height * 4) {
        std::abort();
    }
    make_thumbnail(*image);
    const std::vector<std::uint8_t> dib = build_dibv5(*image);
    const auto again = decode_clipboard_image(std::nullopt, ByteView(dib.data(), dib.size()), std::nullopt);
    if (!again || again->pixels != image->pixels) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const ByteView bytes(data, size);
    encoded_image_size(bytes);
    dib_size(bytes);
    const std::vector<std::uint8_t> bmp = bmp_file_of_dib(bytes);
    if (size < 1 << 14) {
        // Only small pictures go the whole way: a thumbnail and a second decode of a large one
        // test nothing new and slow the run down.
        check(decode_clipboard_image(bytes, std::nullopt, std::nullopt));
        check(decode_clipboard_image(std::nullopt, bytes, std::nullopt));
        check(decode_clipboard_image(ByteView(bmp.data(), bmp.size()), std::nullopt, std::nullopt));
    } else {
        decode_clipboard_image(bytes, bytes, std::nullopt);
    }
    return 0;
}
