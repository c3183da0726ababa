/*
 * Builds one picture from the images of several items. Each item is first reduced to its bytes and
 * a size found without decoding; these sizes fix the canvas, so an oversized result is refused
 * before any pixel is allocated. The images are then decoded one at a time, copied into place, and
 * the canvas is encoded in two clipboard formats. Items without a usable image are left out and do
 * not fail the whole. A result with neither payload nor error means that no item had a source.
 */
#include "stitched_image.h"

#include "clipboard_formats.h"
#include "clipboard_image.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace velqa::clipboard_store {
namespace {

// Owns a copy of the bytes, so decoding needs neither the database nor the file. The size is the
// one known before decoding, and the layout uses it throughout.
struct StitchSource {
    bool encoded = true; // else DIB bytes
    std::vector<std::uint8_t> bytes;
    std::int64_t id = 0;
    ImageSize size;
};

ByteView view(const std::vector<std::uint8_t>& bytes)
{
    return ByteView(bytes.data(), bytes.size());
}

std::optional<std::vector<std::uint8_t>> read_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    // Stream buffer iterators copy raw bytes, where formatted reading would skip white space.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return std::nullopt;
    }
    return bytes;
}

// Tries PNG, then CF_DIBV5, then CF_DIB, then the stored file. The first one present decides: if
// its size cannot be read, the item gives no source and later choices are not tried. A format with
// empty data counts as absent.
std::optional<StitchSource> source_of(SharedDatabase& database, const ItemRecord& item,
                                      const std::filesystem::path& images)
{
    const std::vector<RawFormat> formats = formats_of(database, item.id);
    if (const RawFormat* png = find_format(formats, kPngFormat)) {
        const auto size = encoded_image_size(view(png->data));
        if (!size) {
            return std::nullopt;
        }
        return StitchSource{true, png->data, item.id, *size};
    }
    const RawFormat* dib = find_format(formats, "CF_DIBV5");
    if (!dib) {
        dib = find_format(formats, "CF_DIB");
    }
    if (dib) {
        const auto size = dib_size(view(dib->data));
        if (!size) {
            return std::nullopt;
        }
        return StitchSource{false, dib->data, item.id, *size};
    }
    const auto file = stored_image_file(images, item.image_id);
    if (!file) {
        return std::nullopt;
    }
    auto bytes = read_file(*file);
    if (!bytes) {
        return std::nullopt;
    }
    const auto size = encoded_image_size(view(*bytes));
    if (!size) {
        return std::nullopt;
    }
    return StitchSource{true, std::move(*bytes), item.id, *size};
}

} // namespace

// The pointer refers into the vector passed in, so it is valid only while that vector lives
// unchanged.
const RawFormat* find_format(const std::vector<RawFormat>& formats, std::string_view name)
{
    const auto found = std::find_if(formats.begin(), formats.end(),
                                    [&](const RawFormat& f) { return f.format_name == name && !f.data.empty(); });
    return found == formats.end() ? nullptr : &*found;
}

std::vector<RawFormat> formats_of(SharedDatabase& database, std::int64_t id)
{
    try {
        // The lock covers the load alone and is released on return, so decoding and encoding run
        // without holding up other users of the store.
        std::lock_guard lock(database.lock);
        return load_formats(*database.connection, id);
    } catch (const std::exception&) {
        return {};
    }
}

std::optional<std::filesystem::path> stored_image_file(const std::filesystem::path& images,
                                                       const std::optional<std::string>& image_id)
{
    // The id is checked before it becomes part of a path.
    if (!image_id || !is_image_id(*image_id)) {
        return std::nullopt;
    }
    std::filesystem::path file = images / (*image_id + ".png");
    std::error_code error;
    // symlink_status does not follow links, so a link gives none even when its target is a regular
    // file. The error overload makes a missing file a plain none and not an exception.
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(file, error))) {
        return std::nullopt;
    }
    return file;
}

StitchResult stitch_images(SharedDatabase& database, const std::vector<ItemRecord>& items,
                           const std::filesystem::path& images, bool vertical)
{
    StitchResult result;
    std::vector<StitchSource> sources;
    for (const ItemRecord& item : items) {
        if (auto source = source_of(database, item, images)) {
            sources.push_back(std::move(*source));
        }
    }
    if (sources.empty()) {
        return result;
    }
    // The sizes add up along the stacking direction and the largest counts across it. Images of
    // 300x200 and 100x50 need 400x200 side by side and 300x250 one below the other. 64-bit sums
    // keep many 32-bit sizes from wrapping.
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    for (const StitchSource& source : sources) {
        if (vertical) {
            width = std::max<std::uint64_t>(width, source.size.width);
            height += source.size.height;
        } else {
            width += source.size.width;
            height = std::max<std::uint64_t>(height, source.size.height);
        }
    }
    // The zero tests come first because the limit divides by height. Dividing avoids a product
    // that could overflow: at height 6000 the limit is 60000000 / 6000 = 10000, so width 10000
    // passes and 10001 is refused. Passing also means that both sides fit the 32-bit casts below.
    if (width == 0 || height == 0 || width > kMaxStitchedPixels / height) {
        result.error = StoreError("拼接后的图片太大", FailureKind::too_large);
        return result;
    }
    DecodedImage canvas{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), {}};
    canvas.pixels.resize(static_cast<std::size_t>(width * height * 4));
    // Starts as white with zero alpha, so gaps beside smaller images are transparent, and white to
    // a reader that ignores alpha.
    for (std::size_t k = 0; k < canvas.pixels.size(); k += 4) {
        canvas.pixels[k] = canvas.pixels[k + 1] = canvas.pixels[k + 2] = 255;
        canvas.pixels[k + 3] = 0;
    }
    std::uint64_t offset = 0;
    for (const StitchSource& source : sources) {
        // The argument's position tells the decoder which kind of bytes it gets: encoded image
        // first, DIB second.
        const std::optional<ByteView> bytes = view(source.bytes);
        auto image = source.encoded ? decode_clipboard_image(bytes, std::nullopt, std::nullopt)
                                    : decode_clipboard_image(std::nullopt, bytes, std::nullopt);
        const std::uint64_t x = vertical ? 0 : offset;
        const std::uint64_t y = vertical ? offset : 0;
        // Advances before the decode result is checked, so an image that fails leaves a
        // transparent gap and the later ones keep their planned places.
        offset += vertical ? source.size.height : source.size.width;
        if (!image) {
            continue;
        }
        result.ids.push_back(source.id);
        if (x >= width || y >= height) {
            continue;
        }
        // The decoded image may differ from the size used for the layout, so the copy is clipped
        // to the canvas. At x 300 on a canvas 400 wide, an image 120 wide gets 100 columns. The
        // check above keeps these subtractions from going below zero.
        const std::uint64_t columns = std::min<std::uint64_t>(image->width, width - x);
        const std::uint64_t rows = std::min<std::uint64_t>(image->height, height - y);
        for (std::uint64_t row = 0; row < rows; ++row) {
            const std::uint8_t* from = image->pixels.data() + row * image->width * 4;
            // Rows are packed at four bytes a pixel: on a canvas 400 wide, row 2 at x 300 starts
            // at byte (2 * 400 + 300) * 4 = 4400.
            std::uint8_t* to = canvas.pixels.data() + ((y + row) * width + x) * 4;
            std::copy(from, from + columns * 4, to);
        }
    }
    PngResult png = encode_png(canvas.pixels.data(), canvas.width, canvas.height);
    if (png.bytes.empty()) {
        // With no picture to offer, the result must not list items as drawn.
        result.ids.clear();
        result.error = StoreError("编码拼接图片失败: " + png.error);
        return result;
    }
    result.payload.push_back({register_format(kPngFormat), std::move(png.bytes)});
    result.payload.push_back({kCfDibV5, build_dibv5(canvas)});
    return result;
}

} // namespace velqa::clipboard_store
