#include "clipboard_image.h"

#include <openssl/sha.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velqa::clipboard_store {
namespace {

constexpr std::uint64_t kDecoderLimit = 512ull * 1024 * 1024;
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitfields = 3;

std::uint32_t u32(ByteView b, std::size_t at)
{
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

std::uint16_t u16(ByteView b, std::size_t at)
{
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

void put_u16(std::vector<std::uint8_t>& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

bool fits_decoder(std::uint64_t width, std::uint64_t height)
{
    return width > 0 && height > 0 && width * height * 4 <= kDecoderLimit;
}

// The pixel sizes this reader decodes; anything else (0 for an embedded JPEG or PNG, 2, odd
// sizes a hostile owner offers) is refused before a stride or a shift is worked out from it.
bool is_decodable_bit_count(std::uint32_t bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

bool is_png(ByteView bytes)
{
    static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return bytes.size() >= 8 && std::memcmp(bytes.data(), signature, 8) == 0;
}

bool is_bmp_file(ByteView bytes)
{
    return bytes.size() >= 18 && bytes[0] == 'B' && bytes[1] == 'M';
}

std::optional<DecodedImage> decode_png(ByteView bytes)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        png_image_free(&image);
        return std::nullopt;
    }
    if (!fits_decoder(image.width, image.height)) {
        png_image_free(&image);
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGBA;
    DecodedImage out{image.width, image.height, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return out;
}

// The masks of a bitfield DIB's channel: its shift and width in bits.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    explicit Channel(std::uint32_t m) : mask(m)
    {
        if (!m) {
            return;
        }
        while (!((m >> shift) & 1)) {
            ++shift;
        }
        while (shift + bits < 32 && ((m >> (shift + bits)) & 1)) {
            ++bits;
        }
    }

    std::uint8_t of(std::uint32_t pixel, std::uint8_t absent) const
    {
        if (!mask) {
            return absent;
        }
        const std::uint32_t value = (pixel & mask) >> shift;
        const std::uint32_t top = (bits >= 32) ? 0xFFFFFFFFu : ((1u << bits) - 1);
        return static_cast<std::uint8_t>((static_cast<std::uint64_t>(value) * 255 + top / 2) / top);
    }
};

std::optional<DecodedImage> decode_dib(ByteView dib)
{
    if (dib.size() < 12) {
        return std::nullopt;
    }
    const std::uint32_t header = u32(dib, 0);
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint16_t bit_count = 0;
    std::uint32_t compression = kBiRgb;
    std::uint32_t colours_used = 0;
    std::size_t palette_entry = 4;
    if (header == 12) {
        width = u16(dib, 4);
        height = u16(dib, 6);
        bit_count = u16(dib, 10);
        palette_entry = 3;
    } else if (header >= 40 && dib.size() >= header) {
        width = static_cast<std::int32_t>(u32(dib, 4));
        height = static_cast<std::int32_t>(u32(dib, 8));
        bit_count = u16(dib, 14);
        compression = u32(dib, 16);
        colours_used = u32(dib, 32);
    } else {
        return std::nullopt;
    }
    const bool top_down = height < 0;
    height = std::llabs(height);
    if (!is_decodable_bit_count(bit_count) || width <= 0 || height <= 0 || !fits_decoder(width, height)) {
        return std::nullopt;
    }
    std::uint32_t masks[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
    std::size_t offset = header;
    if (compression == kBiBitfields) {
        if (bit_count != 16 && bit_count != 32) {
            return std::nullopt;
        }
        if (dib.size() < static_cast<std::size_t>(header) + 12) {
            return std::nullopt;
        }
        for (int k = 0; k < 3; ++k) {
            masks[k] = u32(dib, header + 4 * k);
        }
        masks[3] = header >= 56 ? u32(dib, 52) : 0;
        offset += 12;
    } else if (compression == kBiRgb && bit_count == 16) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    } else if (compression != kBiRgb) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> palette;
    if (bit_count <= 8) {
        const std::size_t count = colours_used ? colours_used : (1u << bit_count);
        if (count > 256 || dib.size() < offset + count * palette_entry) {
            return std::nullopt;
        }
        palette.assign(dib.begin() + offset, dib.begin() + offset + count * palette_entry);
        offset += count * palette_entry;
    }
    const std::uint64_t stride = ((static_cast<std::uint64_t>(width) * bit_count + 31) / 32) * 4;
    if (dib.size() < offset || (dib.size() - offset) / stride < static_cast<std::uint64_t>(height)) {
        return std::nullopt;
    }
    const Channel red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);
    DecodedImage out{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                     std::vector<std::uint8_t>(static_cast<std::size_t>(width * height * 4))};
    for (std::int64_t y = 0; y < height; ++y) {
        const std::size_t source_row = static_cast<std::size_t>(top_down ? y : height - 1 - y);
        const std::uint8_t* row = dib.data() + offset + source_row * stride;
        std::uint8_t* target = out.pixels.data() + static_cast<std::size_t>(y * width * 4);
        for (std::int64_t x = 0; x < width; ++x, target += 4) {
            if (bit_count <= 8) {
                const std::size_t bit = static_cast<std::size_t>(x) * bit_count;
                const unsigned index = (row[bit / 8] >> (8 - bit_count - bit % 8)) & ((1u << bit_count) - 1);
                if (index * palette_entry + 2 >= palette.size()) {
                    return std::nullopt;
                }
                target[0] = palette[index * palette_entry + 2];
                target[1] = palette[index * palette_entry + 1];
                target[2] = palette[index * palette_entry];
                target[3] = 255;
            } else if (bit_count == 24) {
                target[0] = row[x * 3 + 2];
                target[1] = row[x * 3 + 1];
                target[2] = row[x * 3];
                target[3] = 255;
            } else {
                const std::size_t bytes = bit_count / 8;
                std::uint32_t pixel = 0;
                for (std::size_t k = 0; k < bytes; ++k) {
                    pixel |= static_cast<std::uint32_t>(row[x * bytes + k]) << (8 * k);
                }
                target[0] = red.of(pixel, 0);
                target[1] = green.of(pixel, 0);
                target[2] = blue.of(pixel, 0);
                target[3] = alpha.of(pixel, 255);
            }
        }
    }
    return out;
}

// Some programs leave a V4/V5 bitfield DIB's masks only inside the header; the reader expects
// them behind it too.
std::vector<std::uint8_t> repaired_dib(ByteView dib)
{
    std::vector<std::uint8_t> block(dib.begin(), dib.end());
    if (dib.size() < 20) {
        return block;
    }
    const std::uint32_t header = u32(dib, 0);
    if ((header != 108 && header != 124) || dib.size() < header || u32(dib, 16) != kBiBitfields) {
        return block;
    }
    if (dib.size() >= header + 12 && std::memcmp(dib.data() + header, dib.data() + 40, 12) == 0) {
        return block;
    }
    std::vector<std::uint8_t> repaired(dib.begin(), dib.begin() + header);
    repaired.insert(repaired.end(), dib.begin() + 40, dib.begin() + 52);
    repaired.insert(repaired.end(), dib.begin() + header, dib.end());
    return repaired;
}

std::optional<DecodedImage> decode_encoded(ByteView bytes)
{
    if (is_png(bytes)) {
        return decode_png(bytes);
    }
    if (is_bmp_file(bytes)) {
        return decode_dib(bytes.substr(14));
    }
    return std::nullopt;
}

void write_to_vector(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void flush_nothing(png_structp) {}

void raise_png_error(png_structp png, png_const_charp message)
{
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    *error = message ? message : "PNG encoder failed";
    png_longjmp(png, 1);
}

void ignore_png_warning(png_structp, png_const_charp) {}

// One pass of the triangle filter along an axis of length source -> target.
struct Taps {
    std::size_t first = 0;
    std::vector<float> weights;
};

std::vector<Taps> triangle_taps(std::uint32_t source, std::uint32_t target)
{
    std::vector<Taps> taps(target);
    const float ratio = static_cast<float>(source) / static_cast<float>(target);
    const float support = std::max(ratio, 1.0f);
    for (std::uint32_t o = 0; o < target; ++o) {
        const float centre = (static_cast<float>(o) + 0.5f) * ratio;
        const auto clamp = [&](float v, std::int64_t lo, std::int64_t hi) {
            return static_cast<std::size_t>(std::clamp<std::int64_t>(static_cast<std::int64_t>(v), lo, hi));
        };
        const std::size_t first = clamp(std::floor(centre - support), 0, source - 1);
        const std::size_t last = std::max(first + 1, clamp(std::ceil(centre + support), 0, source));
        Taps& tap = taps[o];
        tap.first = first;
        float sum = 0;
        for (std::size_t i = first; i < last; ++i) {
            const float w = std::max(0.0f, 1.0f - std::fabs((static_cast<float>(i) - (centre - 0.5f)) / support));
            tap.weights.push_back(w);
            sum += w;
        }
        for (float& w : tap.weights) {
            w = sum > 0 ? w / sum : 0;
        }
    }
    return taps;
}

std::vector<std::uint8_t> resample(const DecodedImage& image, ImageSize size)
{
    const std::vector<Taps> rows = triangle_taps(image.height, size.height);
    std::vector<float> vertical(static_cast<std::size_t>(image.width) * size.height * 4);
    for (std::uint32_t y = 0; y < size.height; ++y) {
        for (std::uint32_t x = 0; x < image.width; ++x) {
            for (int c = 0; c < 4; ++c) {
                float value = 0;
                for (std::size_t k = 0; k < rows[y].weights.size(); ++k) {
                    const std::size_t sy = rows[y].first + k;
                    value += rows[y].weights[k] * image.pixels[(sy * image.width + x) * 4 + c];
                }
                vertical[(static_cast<std::size_t>(y) * image.width + x) * 4 + c] = value;
            }
        }
    }
    const std::vector<Taps> columns = triangle_taps(image.width, size.width);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(size.width) * size.height * 4);
    for (std::uint32_t y = 0; y < size.height; ++y) {
        for (std::uint32_t x = 0; x < size.width; ++x) {
            for (int c = 0; c < 4; ++c) {
                float value = 0;
                for (std::size_t k = 0; k < columns[x].weights.size(); ++k) {
                    const std::size_t sx = columns[x].first + k;
                    value += columns[x].weights[k] * vertical[(static_cast<std::size_t>(y) * image.width + sx) * 4 + c];
                }
                out[(static_cast<std::size_t>(y) * size.width + x) * 4 + c] =
                    static_cast<std::uint8_t>(std::round(std::clamp(value, 0.0f, 255.0f)));
            }
        }
    }
    return out;
}

} // namespace

std::optional<DecodedImage> decode_clipboard_image(std::optional<ByteView> png, std::optional<ByteView> first_dib,
                                                   std::optional<ByteView> second_dib)
{
    if (png) {
        if (auto image = decode_encoded(*png)) {
            return image;
        }
    }
    for (const auto& candidate : {first_dib, second_dib}) {
        if (!candidate) {
            continue;
        }
        const std::vector<std::uint8_t> block = repaired_dib(*candidate);
        if (auto image = decode_dib(ByteView(block.data(), block.size()))) {
            return image;
        }
    }
    return std::nullopt;
}

std::optional<ImageSize> encoded_image_size(ByteView bytes)
{
    if (is_png(bytes) && bytes.size() >= 24) {
        const auto be = [&](std::size_t at) {
            return static_cast<std::uint32_t>(bytes[at]) << 24 | static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
                   static_cast<std::uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
        };
        if (std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) {
            return std::nullopt;
        }
        return ImageSize{be(16), be(20)};
    }
    if (is_bmp_file(bytes)) {
        return dib_size(bytes.substr(14));
    }
    return std::nullopt;
}

std::optional<ImageSize> dib_size(ByteView bytes)
{
    if (bytes.size() < 4) {
        return std::nullopt;
    }
    ImageSize size;
    if (u32(bytes, 0) == 12) {
        if (bytes.size() < 8) {
            return std::nullopt;
        }
        size = {u16(bytes, 4), u16(bytes, 6)};
    } else {
        if (bytes.size() < 12) {
            return std::nullopt;
        }
        const auto width = static_cast<std::int32_t>(u32(bytes, 4));
        const auto height = static_cast<std::int64_t>(static_cast<std::int32_t>(u32(bytes, 8)));
        if (width < 1) {
            return std::nullopt;
        }
        size = {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(std::llabs(height))};
    }
    if (size.width < 1 || size.height == 0) {
        return std::nullopt;
    }
    return size;
}

PngResult encode_png(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height)
{
    PngResult result;
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &result.error, raise_png_error, ignore_png_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        result.error = "out of memory";
        return result;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        result.bytes.clear();
        return result;
    }
    png_set_write_fn(png, &result.bytes, write_to_vector, flush_nothing);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    png_write_info(png, info);
    for (std::uint32_t y = 0; y < height; ++y) {
        png_write_row(png, pixels + static_cast<std::size_t>(y) * width * 4);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return result;
}

std::string image_id_of(const std::vector<std::uint8_t>& png)
{
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(png.data(), png.size(), digest);
    static const char hex[] = "0123456789abcdef";
    std::string id;
    for (int k = 0; k < 8; ++k) {
        id.push_back(hex[digest[k] >> 4]);
        id.push_back(hex[digest[k] & 15]);
    }
    return id;
}

bool is_image_id(std::string_view text)
{
    return text.size() == 16 && std::all_of(text.begin(), text.end(),
                                            [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string base64(const std::uint8_t* data, std::size_t size)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((size + 2) / 3 * 4);
    for (std::size_t k = 0; k < size; k += 3) {
        const std::uint32_t n = static_cast<std::uint32_t>(data[k]) << 16 |
                                (k + 1 < size ? static_cast<std::uint32_t>(data[k + 1]) << 8 : 0) |
                                (k + 2 < size ? data[k + 2] : 0);
        out.push_back(alphabet[(n >> 18) & 63]);
        out.push_back(alphabet[(n >> 12) & 63]);
        out.push_back(k + 1 < size ? alphabet[(n >> 6) & 63] : '=');
        out.push_back(k + 2 < size ? alphabet[n & 63] : '=');
    }
    return out;
}

ImageSize thumbnail_size(std::uint32_t width, std::uint32_t height)
{
    if (width > height) {
        const auto h = static_cast<std::uint32_t>(static_cast<float>(height) * 64.0f / static_cast<float>(width));
        return {64, std::max<std::uint32_t>(h, 1)};
    }
    if (height == 0) {
        return {1, 64};
    }
    const auto w = static_cast<std::uint32_t>(static_cast<float>(width) * 64.0f / static_cast<float>(height));
    return {std::max<std::uint32_t>(w, 1), 64};
}

std::optional<std::string> make_thumbnail(const DecodedImage& image)
{
    const ImageSize size = thumbnail_size(image.width, image.height);
    std::vector<std::uint8_t> pixels;
    if (image.width == 0 || image.height == 0) {
        pixels.assign(static_cast<std::size_t>(size.width) * size.height * 4, 0);
    } else if (size.width == image.width && size.height == image.height) {
        pixels = image.pixels;
    } else {
        pixels = resample(image, size);
    }
    const PngResult png = encode_png(pixels.data(), size.width, size.height);
    if (png.bytes.empty()) {
        return std::nullopt;
    }
    return "data:image/png;base64," + base64(png.bytes.data(), png.bytes.size());
}

std::vector<std::uint8_t> build_dibv5(const DecodedImage& image)
{
    std::vector<std::uint8_t> out;
    out.reserve(124 + image.pixels.size());
    put_u32(out, 124);
    put_u32(out, image.width);
    put_u32(out, image.height);
    put_u16(out, 1);
    put_u16(out, 32);
    put_u32(out, kBiBitfields);
    put_u32(out, image.width * image.height * 4);
    for (int k = 0; k < 4; ++k) {
        put_u32(out, 0);
    }
    put_u32(out, 0x00FF0000);
    put_u32(out, 0x0000FF00);
    put_u32(out, 0x000000FF);
    put_u32(out, 0xFF000000);
    out.insert(out.end(), {'B', 'G', 'R', 's'});
    out.insert(out.end(), 48, 0);
    put_u32(out, 4);
    put_u32(out, 0);
    put_u32(out, 0);
    put_u32(out, 0);
    for (std::uint32_t y = image.height; y-- > 0;) {
        const std::uint8_t* row = image.pixels.data() + static_cast<std::size_t>(y) * image.width * 4;
        for (std::uint32_t x = 0; x < image.width; ++x) {
            out.insert(out.end(), {row[x * 4 + 2], row[x * 4 + 1], row[x * 4], row[x * 4 + 3]});
        }
    }
    return out;
}

std::vector<std::uint8_t> bmp_file_of_dib(ByteView dib)
{
    std::vector<std::uint8_t> out = {'B', 'M'};
    put_u32(out, static_cast<std::uint32_t>(14 + dib.size()));
    put_u32(out, 0);
    std::uint32_t offset = 14;
    if (dib.size() >= 40) {
        const std::uint32_t header = u32(dib, 0);
        const std::uint16_t bits = u16(dib, 14);
        const std::uint32_t compression = u32(dib, 16);
        const std::uint32_t used = u32(dib, 32);
        offset += header;
        if (compression == kBiBitfields && header == 40) {
            offset += 12;
        }
        if (is_decodable_bit_count(bits) && bits <= 8) {
            offset += 4 * (used ? used : (1u << bits));
        }
    }
    put_u32(out, offset);
    out.insert(out.end(), dib.begin(), dib.end());
    return out;
}

std::optional<std::vector<std::uint8_t>> dib_of_bmp_file(ByteView bmp)
{
    if (!is_bmp_file(bmp)) {
        return std::nullopt;
    }
    return std::vector<std::uint8_t>(bmp.begin() + 14, bmp.end());
}

} // namespace velqa::clipboard_store
